// The aggregate functions driven through the grounder's protocol: reset, true
// and undefined elements, finalize, then bounds, hasNoValue and the candidate
// values of an assignment.
#include <gtest/gtest.h>

#include <climits>

#include "builtins/aggregate_kinds.h"
#include "core/store.h"

namespace zeb {
namespace {

// Runs aggregate functions through a fixed sequence of calls and compares the bounds and candidate
// values they end up with. specOf supplies the spec, makeAggregateFunction turns it into an
// object, and ground feeds in the elements and finalizes, so bounds are read after ground returns.
// A parameterized table covers count, sum, times, max and min, running each case twice on one
// object to catch state left over from the first round. Separate tests cover the exit on
// non-integer values, clone, compare, and setTruth on a function that is already grounded.
struct Element {
    TERM value;
    // False means undefined here, not false: ground hands such an element to addUndefinedElement.
    bool isTrue;
};
Element T(int32_t v) { return {TERM::ofInteger(v), true}; }
Element U(int32_t v) { return {TERM::ofInteger(v), false}; }

AGGREGATE_SPEC specOf(int32_t kind) {
    AGGREGATE_SPEC spec;
    spec.kind = kind;
    spec.terms = {TERM::variable(0)};
    spec.conjunction.add(LITERAL(ATOM("aggr_p/1", {TERM::variable(0)}, PRED_UNKNOWN), false));
    return spec;
}

// What the grounder does when matching enters an aggregate literal.
void ground(AGGREGATEFUNCTION& f, const std::vector<Element>& elements) {
    f.reset();
    // A new set drops the undefined elements of the previous round, which would otherwise still be
    // counted in the second one.
    f.groundSet = std::make_unique<GROUND_SET>();
    uint32_t id = 0;
    for (const Element& e : elements) {
        if (e.isTrue) {
            f.addTrueElement(e.value);
        } else {
            // Ids number the undefined elements alone, from 0. The set's elements and count are
            // separate and must grow together; both are updated before the function hears of the
            // element.
            f.groundSet->elements.push_back({e.value, id++});
            ++f.groundSet->count;
            f.addUndefinedElement(e.value);
        }
    }
    f.finalize();
}

std::vector<int32_t> candidates(const AGGREGATEFUNCTION& f) {
    std::list<int32_t> out;
    // The list keeps the order of the walk, and the table compares that order too. For sum with 4
    // true and -2, 3 undefined it is 4, 4-2+3=5, 4-2=2, 4+3=7.
    f.enumerateValues(out, f.lowerBound);
    return {out.begin(), out.end()};
}

struct ProtocolCase {
    const char* name;
    int32_t kind;
    std::vector<Element> elements;
    int32_t lower, upper;
    bool noValue;
    std::vector<int32_t> values;  // enumerateValues from lowerBound; empty: not asked
};

class AggregateProtocol : public ::testing::TestWithParam<ProtocolCase> {};

TEST_P(AggregateProtocol, BoundsAndCandidates) {
    const ProtocolCase& c = GetParam();
    std::unique_ptr<AGGREGATEFUNCTION> f = makeAggregateFunction(specOf(c.kind));
    ASSERT_TRUE(f);
    // Grounding the same literal twice must give the same answers.
    for (int round = 0; round < 2; ++round) {
        ground(*f, c.elements);
        EXPECT_EQ(f->lowerBound, c.lower) << "round " << round;
        EXPECT_EQ(f->upperBound, c.upper) << "round " << round;
        EXPECT_EQ(f->hasNoValue(), c.noValue) << "round " << round;
        // The case times_saturates_negative gives no list: the other times cases list each integer
        // from lower to upper, and from MIN to 100000 that would be over two billion values.
        if (!c.values.empty()) {
            EXPECT_EQ(candidates(*f), c.values) << "round " << round;
        }
    }
}

// Besides marking saturation, these stand for a missing bound: max without a true element has MIN
// as its lower bound, and min with only undefined elements has MAX as its upper bound. With no
// elements, both have MIN twice and hasNoValue is true.
const int32_t MIN = INT32_MIN, MAX = INT32_MAX;

// Equal values count separately for count: three true and two undefined elements give 3 to 5. In
// sum_beyond_int_range the upper total 4e9 is capped at MAX and is missing from the candidates.
// Case names become test names, so they must be unique and use letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, AggregateProtocol,
    ::testing::Values(
        ProtocolCase{"count_empty", AGGR_COUNT, {}, 0, 0, false, {0}},
        ProtocolCase{"count_true_and_undefined", AGGR_COUNT, {T(1), T(1), T(2), U(3), U(3)}, 3, 5, false, {3, 4, 5}},
        ProtocolCase{"sum_empty", AGGR_SUM, {}, 0, 0, false, {0}},
        ProtocolCase{"sum_only_true", AGGR_SUM, {T(1), T(-4)}, -3, 1, false, {-3}},
        ProtocolCase{"sum_negative_undefined", AGGR_SUM, {T(4), U(-2), U(3)}, 2, 7, false, {4, 5, 2, 7}},
        ProtocolCase{"sum_repeated_subset_sums_once", AGGR_SUM, {U(1), U(1)}, 0, 2, false, {0, 2, 1}},
        // Partial sums met again are not expanded twice; the order is that
        // of the full subset walk.
        ProtocolCase{"sum_shared_partial_sums", AGGR_SUM, {U(1), U(2), U(1), U(2), U(3)}, 0, 9, false,
                     {0, 9, 6, 7, 4, 8, 5, 3, 2, 1}},
        // 2e9 + 2e9 - 2e9: the lower bound is exact although the running
        // total left the int range on the way.
        ProtocolCase{"sum_beyond_int_range", AGGR_SUM, {T(2000000000), T(2000000000), U(-2000000000)},
                     2000000000, MAX, false, {2000000000}},
        ProtocolCase{"times_true_and_undefined", AGGR_TIMES, {T(2), U(3)}, 2, 6, false, {2, 3, 4, 5, 6}},
        ProtocolCase{"times_first_undefined_zero", AGGR_TIMES, {U(0), U(2), T(3)}, 0, 6, false, {0, 1, 2, 3, 4, 5, 6}},
        ProtocolCase{"times_true_zero", AGGR_TIMES, {T(0), U(5)}, 0, 0, false, {0}},
        ProtocolCase{"times_saturates", AGGR_TIMES, {T(100000), T(100000)}, MAX, MAX, false, {MAX}},
        ProtocolCase{"times_saturates_negative", AGGR_TIMES, {T(-100000), T(100000)}, MIN, 100000, false, {}},
        ProtocolCase{"max_empty", AGGR_MAX, {}, MIN, MIN, true, {MIN}},
        ProtocolCase{"max_only_undefined", AGGR_MAX, {U(3), U(7), U(3)}, MIN, 7, false, {3, 7}},
        ProtocolCase{"max_true_and_undefined", AGGR_MAX, {T(5), U(9), U(2), U(5)}, 5, 9, false, {5, 9, 2}},
        ProtocolCase{"max_only_true", AGGR_MAX, {T(5), T(8)}, 8, 8, false, {8}},
        ProtocolCase{"min_empty", AGGR_MIN, {}, MIN, MIN, true, {MIN}},
        ProtocolCase{"min_one_undefined", AGGR_MIN, {U(4)}, 4, MAX, false, {4}},
        ProtocolCase{"min_true_and_undefined", AGGR_MIN, {T(3), U(5), U(1)}, 1, 3, false, {1, 5}},
        ProtocolCase{"min_only_true", AGGR_MIN, {T(3), T(2)}, 2, 2, false, {2}}),
    [](const ::testing::TestParamInfo<ProtocolCase>& info) { return std::string(info.param.name); });

TEST(AggregateFunction, NoClassForAnyAndAvg) {
    EXPECT_FALSE(makeAggregateFunction(specOf(AGGR_ANY)));
    EXPECT_FALSE(makeAggregateFunction(specOf(AGGR_AVG)));
    EXPECT_FALSE(makeAggregateFunction(specOf(7)));
}

TEST(AggregateFunction, NonIntegerValueEndsTheRun) {
    TERM symbol = makeConstant("aggr_a");
    for (int32_t kind : {AGGR_SUM, AGGR_MAX, AGGR_MIN, AGGR_TIMES}) {
        std::string name(aggregateKindName(kind));
        // Matched against the stderr of the child process that EXPECT_EXIT starts. The anchors at
        // both ends mean that nothing else may be printed.
        std::string message = "^Error: free variables inside the " + name +
                              " aggregate must only be instantiated with integer values.\n$";
        // The integer 1 comes first, so the run must end on the second element, on the undefined
        // path. The next check takes the true path.
        EXPECT_EXIT(ground(*makeAggregateFunction(specOf(kind)), {U(1), {symbol, false}}),
                    ::testing::ExitedWithCode(1), message);
        EXPECT_EXIT(ground(*makeAggregateFunction(specOf(kind)), {{symbol, true}}), ::testing::ExitedWithCode(1),
                    message);
    }
    auto count = makeAggregateFunction(specOf(AGGR_COUNT));
    // Count does not need integers: one true and one undefined symbol give the bounds 1 and 2.
    ground(*count, {{symbol, true}, {symbol, false}});
    EXPECT_EQ(count->lowerBound, 1);
    EXPECT_EQ(count->upperBound, 2);
}

TEST(AggregateFunction, CloneKeepsClassAndState) {
    auto sum = makeAggregateFunction(specOf(AGGR_SUM));
    ground(*sum, {T(4), U(-2), U(3)});
    auto sumCopy = sum->clone();
    auto* s = dynamic_cast<SUMFUNCTION*>(sumCopy.get());
    ASSERT_NE(s, nullptr);
    // After finalize the -2 is already part of lowerBound, 4-2=2, and this field is back at zero
    // in the copy as well.
    EXPECT_EQ(s->negativeUndefinedSum, 0);
    EXPECT_EQ(s->lowerBound, 2);
    EXPECT_EQ(s->upperBound, 7);
    ASSERT_TRUE(s->groundSet);
    EXPECT_EQ(s->groundSet->count, 2);

    auto max = makeAggregateFunction(specOf(AGGR_MAX));
    ground(*max, {T(5), U(9)});
    auto maxCopy = max->clone();
    ASSERT_NE(dynamic_cast<MAXFUNCTION*>(maxCopy.get()), nullptr);
    EXPECT_EQ(maxCopy->getMaxPossible(), 9);
    EXPECT_EQ(maxCopy->getMaxTrue(), 5);

    for (int32_t kind : {AGGR_COUNT, AGGR_MIN, AGGR_TIMES}) {
        auto f = makeAggregateFunction(specOf(kind));
        auto copy = f->clone();
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->kind, kind);
        EXPECT_EQ(f->compare(*copy), 0);
    }
}

TEST(AggregateFunction, CompareLooksAtConjunctionSetAndLowerBound) {
    auto a = makeAggregateFunction(specOf(AGGR_COUNT));
    auto b = makeAggregateFunction(specOf(AGGR_COUNT));
    EXPECT_EQ(a->compare(*b), 0);
    b->upperBound = 9;  // never compared
    EXPECT_EQ(a->compare(*b), 0);
    b->lowerBound = 1;
    EXPECT_NE(a->compare(*b), 0);
    // Undone so that the next difference comes from the ground set alone.
    b->lowerBound = 0;

    // Works without a call to ground, because a newly made function already owns a ground set.
    a->groundSet->elements.push_back({TERM::ofInteger(1), 3});
    a->groundSet->count = 1;
    EXPECT_NE(a->compare(*b), 0);
    b->groundSet->elements.push_back({TERM::ofInteger(1), 4});
    b->groundSet->count = 1;
    EXPECT_NE(a->compare(*b), 0) << "same value from another atom";
    b->groundSet->elements.back().atomId = 3;
    EXPECT_EQ(a->compare(*b), 0);

    AGGREGATE_SPEC other = specOf(AGGR_COUNT);
    other.conjunction.add(LITERAL(ATOM("aggr_q/0", {}, PRED_UNKNOWN), true));
    auto c = makeAggregateFunction(other);
    EXPECT_NE(makeAggregateFunction(specOf(AGGR_COUNT))->compare(*c), 0);
    AGGREGATE_SPEC empty;
    EXPECT_NE(makeAggregateFunction(empty)->compare(*c), 0);
}

// The search moves elements between true, false and undefined.
TEST(AggregateFunction, SetTruthMovesBounds) {
    auto count = makeAggregateFunction(specOf(AGGR_COUNT));
    ground(*count, {U(1), U(2)});
    count->setTruth(TERM::ofInteger(1), true);
    count->setTruth(TERM::ofInteger(2), false);
    EXPECT_EQ(count->lowerBound, 1);
    EXPECT_EQ(count->upperBound, 1);

    auto sum = makeAggregateFunction(specOf(AGGR_SUM));
    ground(*sum, {U(3), U(5)});
    // The bounds start at 0 and 8. Making 3 true lifts the lower one to 3, and making 5 false
    // takes the upper one down to 3.
    sum->setTruth(TERM::ofInteger(3), true);
    sum->setTruth(TERM::ofInteger(5), false);
    EXPECT_EQ(sum->lowerBound, 3);
    EXPECT_EQ(sum->upperBound, 3);

    auto times = makeAggregateFunction(specOf(AGGR_TIMES));
    ground(*times, {T(2), U(3), U(0)});
    EXPECT_EQ(times->lowerBound, 2);
    times->setTruth(TERM::ofInteger(3), false);
    // With 3 ruled out, the true 2 has only the undefined 0 beside it, which cannot raise the
    // product.
    EXPECT_EQ(times->upperBound, 2);
    times->setTruth(TERM::ofInteger(0), false);
    EXPECT_EQ(times->lowerBound, 2);

    auto min = makeAggregateFunction(specOf(AGGR_MIN));
    ground(*min, {U(4), U(6)});
    min->setTruth(TERM::ofInteger(6), true);
    EXPECT_EQ(min->upperBound, 6);
    // The undefined 4 could still become the minimum, so the lower bound stays below the true 6.
    EXPECT_EQ(min->lowerBound, 4);
}

}  // namespace
}  // namespace zeb
