// Interning of shared ground sets and aggregate functions, and instances of
// aggregate atoms under a substitution.
#include <gtest/gtest.h>

#include "builtins/aggregate_kinds.h"
#include "core/store.h"
#include "core/aggregate_tables.h"
#include "grounding/aggregate_instances.h"
#include "core/ground_program.h"

namespace zeb {
namespace {

// Returns the interned id of name(arg), filed as a PRED_IDB predicate. Tests keep these ids to
// build set elements and to recognise an atom again in a shared set.
uint32_t groundAtom(const char* name, int32_t arg) {
    return internGroundAtom(ATOM(name, {TERM::ofInteger(arg)}, PRED_IDB));
}

// A function of the kind over (value, atom) elements, with given bounds.
std::unique_ptr<AGGREGATEFUNCTION> function(int32_t kind, std::vector<std::pair<int32_t, uint32_t>> elements,
                                            int32_t lower = 0, int32_t upper = 0) {
    AGGREGATE_SPEC spec;
    spec.kind = kind;
    std::unique_ptr<AGGREGATEFUNCTION> f = makeAggregateFunction(spec);
    for (auto [v, id] : elements) {
        // The elements go straight into the function's own ground set, so count, a separate field,
        // has to be raised by hand for each one.
        f->groundSet->elements.push_back({TERM::ofInteger(v), id});
        ++f->groundSet->count;
    }
    f->lowerBound = lower;
    f->upperBound = upper;
    return f;
}

// Hands the function to a temporary aggregate atom, since interning works on the atom: it takes
// the function away, leaving a null pointer, and leaves the table index in sharedIndex.
uint32_t intern(std::unique_ptr<AGGREGATEFUNCTION> f) {
    AGGREGATE_ATOM a;
    a.function = std::move(f);
    internAggregateFunction(a);
    EXPECT_EQ(a.function, nullptr);
    return a.sharedIndex;
}

// f1 and f2 differ in kind alone and must get the same set id. The other two differ from f1 in one
// respect each: the order of the elements, or the value 3 in place of 2 beside the same atom b.
// Empty sets share an id whatever their kind.
TEST(AggregateTables, SetsAreInternedByElementsInOrder) {
    uint32_t a = groundAtom("tab_p", 1), b = groundAtom("tab_p", 2);
    std::unique_ptr<AGGREGATEFUNCTION> f1 = function(AGGR_COUNT, {{1, a}, {2, b}});
    std::unique_ptr<AGGREGATEFUNCTION> f2 = function(AGGR_SUM, {{1, a}, {2, b}});
    std::unique_ptr<AGGREGATEFUNCTION> reversed = function(AGGR_COUNT, {{2, b}, {1, a}});
    std::unique_ptr<AGGREGATEFUNCTION> otherValue = function(AGGR_SUM, {{1, a}, {3, b}});
    std::unique_ptr<AGGREGATEFUNCTION> empty1 = function(AGGR_COUNT, {}), empty2 = function(AGGR_MIN, {});
    for (auto* f : {f1.get(), f2.get(), reversed.get(), otherValue.get(), empty1.get(), empty2.get()}) {
        internGroundSet(*f);
        EXPECT_EQ(f->groundSet, nullptr);
    }
    EXPECT_EQ(f1->sharedSetId, f2->sharedSetId);
    EXPECT_NE(f1->sharedSetId, reversed->sharedSetId);
    EXPECT_NE(f1->sharedSetId, otherValue->sharedSetId);
    EXPECT_EQ(empty1->sharedSetId, empty2->sharedSetId);
    // The function's own set is gone by now, so the shared copy is read. Its first element is (2,
    // b), the order in which reversed was filled.
    EXPECT_EQ(AGGREGATEFUNCTION::sharedGroundSet(*reversed).elements[0].atomId, b);
}

TEST(AggregateTables, FunctionsShareAnEntryOnlyWithKindSetAndBounds) {
    uint32_t a = groundAtom("tab_q", 1), b = groundAtom("tab_q", 2);
    // The table belongs to the whole process and other tests may have filled it, so only growth
    // from this value is checked.
    uint32_t before = sharedAggregateCount;
    uint32_t count = intern(function(AGGR_COUNT, {{1, a}, {2, b}}, 0, 2));
    EXPECT_EQ(intern(function(AGGR_COUNT, {{1, a}, {2, b}}, 0, 2)), count);
    EXPECT_EQ(sharedAggregateCount, before + 1);
    EXPECT_NE(intern(function(AGGR_SUM, {{1, a}, {2, b}}, 0, 3)), count);
    // One more element already true: same undefined elements, other bounds.
    EXPECT_NE(intern(function(AGGR_COUNT, {{1, a}, {2, b}}, 1, 3)), count);
    // Four calls leave three new entries: #count with bounds 0 and 2, #sum with 0 and 3, and
    // #count with 1 and 3. The repeated first call adds none.
    EXPECT_EQ(sharedAggregateCount, before + 3);
    EXPECT_EQ(SHARED_AGGREGATE_TABLE.function(count)->kind, AGGR_COUNT);
}

// Grounds 2 < #count{X0 : tab_r(X1, X0)} < X2 with X1 = 7 and X2 = 5. Over integers the strict
// guards tighten by one, giving 3 <= #count <= 4.
TEST(AggregateTables, InstanceHasNonStrictIntegerGuards) {
    AGGREGATE_SPEC spec;
    spec.kind = AGGR_COUNT;
    spec.terms = {TERM::variable(0)};
    spec.conjunction.add(LITERAL(ATOM("tab_r", {TERM::variable(1), TERM::variable(0)}, PRED_IDB), false));
    ATOM atom;
    atom.predicate = static_cast<uint32_t>(PREDICATE_TABLE.insert("#count", 0, PRED_AGGREGATE).index);
    atom.aggregate = std::make_unique<AGGREGATE_ATOM>();
    AGGREGATE_ATOM& a = *atom.aggregate;
    a.function = makeAggregateFunction(spec);
    a.lowerGuard = TERM::ofInteger(2);
    a.lowerNonStrict = false;
    a.upperGuard = TERM::variable(2);
    a.upperNonStrict = false;

    // Entry 0 is left unset on purpose: variable 0 is the one being counted.
    SUBSTITUTION s(3);
    s[1] = TERM::ofInteger(7);
    s[2] = TERM::ofInteger(5);
    ATOM g = copyGroundAtom(atom, s);
    ASSERT_TRUE(g.aggregate);
    EXPECT_EQ(g.aggregate->lowerGuard.integerValue(), 3);
    EXPECT_EQ(g.aggregate->upperGuard.integerValue(), 4);
    EXPECT_TRUE(g.aggregate->lowerNonStrict && g.aggregate->upperNonStrict);
    const ATOM& inner = g.aggregate->function->conjunction[0].atom;
    EXPECT_EQ(inner.args[0].integerValue(), 7);
    EXPECT_TRUE(inner.args[1].isVariable());  // the aggregated variable stays free
}

}  // namespace
}  // namespace zeb
