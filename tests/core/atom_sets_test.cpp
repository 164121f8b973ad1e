// Sets of ground atoms per predicate with staged facts: whatever reads a set
// sees the staged facts in it, and the grounder's sorted view of them has the
// set's order and no duplicates.
#include <gtest/gtest.h>

#include <vector>

#include "core/store.h"
#include "core/ground_program.h"

namespace zeb {
namespace {

ATOM fact(const char* name, std::vector<TERM> args) {
    return ATOM(std::string(name) + "/" + std::to_string(args.size()), std::move(args), PRED_EDB);
}

std::vector<std::vector<TERM>> tuples(const PACKED_TERM* t, size_t count, uint32_t arity) {
    std::vector<std::vector<TERM>> out;
    for (size_t k = 0; k < count; ++k) {
        out.emplace_back();
        for (uint32_t i = 0; i < arity; ++i) out.back().push_back(unpackTerm(t[k * arity + i]));
    }
    return out;
}

TEST(AtomSets, StagedFactsSortedWithoutDuplicates) {
    PREDICATE_ATOM_SETS sets;
    TERM b = makeConstant("staged_b"), a = makeConstant("staged_a");  // b is interned first: b before a
    TERM one = TERM::ofInteger(1), two = TERM::ofInteger(2);
    for (auto args : std::vector<std::vector<TERM>>{{two, a}, {one, a}, {two, b}, {one, a}, {one, b}})
        sets.stage(fact("sp", args));
    uint32_t p = fact("sp", {one, a}).predicate;
    size_t count = 0;
    uint32_t arity = 0;
    const PACKED_TERM* t = sets.sortedStagedFacts(p, count, arity);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(arity, 2u);
    std::vector<std::vector<TERM>> expected = {{one, b}, {one, a}, {two, b}, {two, a}};
    EXPECT_EQ(tuples(t, count, arity), expected);

    // The set, once read, holds the same atoms in the same order.
    std::vector<std::vector<TERM>> inSet;
    for (const ATOM& x : *sets.setOf(p)) inSet.push_back(x.args);
    EXPECT_EQ(inSet, expected);
    EXPECT_EQ(sets.sortedStagedFacts(p, count, arity), nullptr) << "the set holds them now";
    EXPECT_EQ(sets.atomCount(), 4u);
}

// Every reader of the sets sees staged facts: contains, insert (which
// reports a staged fact as known), erase and the count.
TEST(AtomSets, ReadersSeeStagedFacts) {
    PREDICATE_ATOM_SETS sets;
    sets.stage(fact("sq", {TERM::ofInteger(3)}));
    sets.stage(fact("sq", {TERM::ofInteger(1)}));
    sets.stage(fact("sr", {}));
    EXPECT_TRUE(sets.contains(fact("sq", {TERM::ofInteger(3)})));
    EXPECT_FALSE(sets.insert(fact("sq", {TERM::ofInteger(1)})));
    EXPECT_TRUE(sets.contains(fact("sr", {})));
    sets.stage(fact("sq", {TERM::ofInteger(2)}));
    sets.erase(fact("sq", {TERM::ofInteger(3)}));
    EXPECT_EQ(sets.atomCount(), 3u);
    sets.clear();
    EXPECT_EQ(sets.atomCount(), 0u);
    EXPECT_FALSE(sets.contains(fact("sq", {TERM::ofInteger(2)})));
}

}  // namespace
}  // namespace zeb
