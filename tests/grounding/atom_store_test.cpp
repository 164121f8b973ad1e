// The grounder's atom store: one slot per atom, truth per interpretation,
// argument indices kept in step with I.
#include <gtest/gtest.h>

#include "core/store.h"
#include "grounding/atom_store.h"

namespace zeb {
namespace {

std::vector<uint32_t> chain(const ArgumentMultimap& m, const TERM& key) {
    std::vector<uint32_t> out;
    for (uint32_t s = m.first(key); s != NO_SLOT; s = m.next(s)) out.push_back(s);
    return out;
}

// A multimap that starts at a high slot (a Delta of recent atoms) keeps its
// chains in insertion order, slots far apart included.
TEST(AtomStore, MultimapFromABaseSlot) {
    ArgumentMultimap m(1000000);
    TERM x = TERM::ofInteger(5), y = makeConstant("y");
    for (uint32_t s : {1000000u, 1000007u, 1000003u, 1200000u}) m.insert(s % 2 ? x : y, s);
    EXPECT_EQ(chain(m, x), (std::vector<uint32_t>{1000007u, 1000003u}));
    EXPECT_EQ(chain(m, y), (std::vector<uint32_t>{1000000u, 1200000u}));
    EXPECT_TRUE(chain(m, TERM::ofInteger(6)).empty());
    EXPECT_EQ(m.distinctKeys(), 2u);
}

// Through every growth of a table filled up to four fifths, each key keeps
// its chain in insertion order, and keys never inserted are not found.
TEST(AtomStore, MultimapChainsSurviveGrowth) {
    ArgumentMultimap m;
    const int keys = 52429;  // one past four fifths of 65536 buckets
    for (uint32_t s = 0; s < 2u * keys; ++s) m.insert(TERM::ofInteger(static_cast<int>(s) % keys), s);
    EXPECT_EQ(m.distinctKeys(), static_cast<size_t>(keys));
    for (int k : {0, 1, 4096, keys - 1})
        EXPECT_EQ(chain(m, TERM::ofInteger(k)), (std::vector<uint32_t>{uint32_t(k), uint32_t(k + keys)}));
    for (int k : {keys, keys + 1, 3 * keys}) EXPECT_TRUE(chain(m, TERM::ofInteger(k)).empty());
}

TEST(AtomStore, OneSlotPerAtomAndKeysByType) {
    PredicateStore store(2, false);
    // An integer and a constant with the same table index are different.
    TERM c = TERM::constant(TERM::ofInteger(7).value);
    TERM i = TERM::ofInteger(7);
    TERM a[] = {i, c}, b[] = {c, i};
    uint32_t sa = store.findOrAdd(a), sb = store.findOrAdd(b);
    EXPECT_NE(sa, sb);
    EXPECT_EQ(store.findOrAdd(a), sa);
    EXPECT_EQ(store.find(b), sb);
    TERM absent[] = {i, i};
    EXPECT_EQ(store.find(absent), NO_SLOT);
    for (uint32_t k = 0; k < 1000; ++k) {  // growth keeps every slot findable
        TERM t[] = {TERM::ofInteger(static_cast<int32_t>(k)), c};
        store.findOrAdd(t);
    }
    EXPECT_EQ(store.find(a), sa);
    EXPECT_EQ(store.find(b), sb);
    // Room made at once for many more keeps the atoms already there.
    store.reserve(5000);
    EXPECT_EQ(store.find(a), sa);
    TERM last[] = {TERM::ofInteger(999), c};
    EXPECT_EQ(store.find(last), 1000u);
    for (uint32_t k = 0; k < 5000; ++k) {
        TERM t[] = {c, TERM::ofInteger(static_cast<int32_t>(k))};
        store.findOrAdd(t);
    }
    EXPECT_EQ(store.find(b), sb);
    EXPECT_EQ(store.size(), 6000u) << "a and b were among the atoms added";
}

TEST(AtomStore, IndicesFollowCommitsAndDelta) {
    PredicateStore store(2, false);
    auto add = [&](int x, int y) {
        TERM t[] = {TERM::ofInteger(x), TERM::ofInteger(y)};
        return store.findOrAdd(t);
    };
    uint32_t s0 = add(1, 1), s1 = add(1, 2), s2 = add(2, 1);
    store.commitToI(s0, TRUTH_TRUE);
    store.commitToI(s2, TRUTH_UNDEFINED);
    const ArgumentMultimap& first = store.index().find(store, 0, PART_I_TRUE);
    EXPECT_EQ(chain(first, TERM::ofInteger(1)), std::vector<uint32_t>{s0});
    EXPECT_EQ(store.index().status(0), BUILT_ON_I);
    // A commit enters a built index; turning undefined into true does not
    // enter it twice.
    store.commitToI(s1, TRUTH_TRUE);
    store.commitToI(s2, TRUTH_TRUE);
    EXPECT_EQ(chain(first, TERM::ofInteger(1)), (std::vector<uint32_t>{s0, s1}));
    EXPECT_EQ(chain(first, TERM::ofInteger(2)), std::vector<uint32_t>{s2});
    EXPECT_EQ(store.distinctInI(1), 2u);
    // NF becomes Delta; its index holds Delta alone and is emptied with it.
    uint32_t s3 = add(3, 1);
    store.nfSlots().push_back(s3);
    store.setNF(s3, TRUTH_TRUE);
    store.nfBecomesDelta();
    EXPECT_EQ(store.inDelta(s3), TRUTH_TRUE);
    EXPECT_EQ(chain(store.index().find(store, 1, PART_DELTA_TRUE), TERM::ofInteger(1)), std::vector<uint32_t>{s3});
    EXPECT_EQ(store.index().status(1), BUILT_ON_I_AND_DELTA);
    store.commitToI(s3, TRUTH_TRUE);
    store.clearDelta();
    EXPECT_EQ(store.inDelta(s3), TRUTH_ABSENT);
    EXPECT_EQ(store.index().status(1), BUILT_ON_I);
    EXPECT_EQ(chain(first, TERM::ofInteger(3)), std::vector<uint32_t>{s3});
}

// Counting the values of a predicate whose atoms are final builds no index,
// and gives what an index would: atoms absent from I are not counted, and
// the count holds across the counter's growth and for the first interned
// integer.
TEST(AtomStore, FixedCountBuildsNoIndexAndMatchesIndexCount) {
    PredicateStore store(2, true);
    for (int x = 0; x < 3000; ++x) {
        TERM t[] = {TERM::ofInteger(x % 1000), TERM::ofInteger(x)};
        uint32_t s = store.findOrAdd(t);
        if (x % 7 != 3) store.commitToI(s, TRUTH_TRUE);
    }
    TERM absent[] = {TERM::ofInteger(5000), TERM::ofInteger(5000)};
    store.findOrAdd(absent);
    size_t first = store.distinctInFixedI(0), second = store.distinctInFixedI(1);
    EXPECT_EQ(store.index().status(0), NOT_BUILT);
    EXPECT_EQ(store.index().status(1), NOT_BUILT);
    EXPECT_EQ(first, 1000u);
    EXPECT_EQ(second, store.distinctInI(1));
    EXPECT_EQ(second, 3000u - 429u);  // 429 of the x in 0..2999 leave 3 modulo 7
}

// Once a predicate's atoms are final, a multimap built only for its count
// is freed; one that a lookup read stays.
TEST(AtomStore, ReleaseCountOnlyKeepsLookedUpIndices) {
    PredicateStore store(2, false);
    for (int x = 0; x < 10; ++x) {
        TERM t[] = {TERM::ofInteger(x), TERM::ofInteger(x / 2)};
        store.commitToI(store.findOrAdd(t), TRUTH_TRUE);
    }
    EXPECT_EQ(store.distinctInI(0), 10u);
    const ArgumentMultimap& looked = store.index().find(store, 1, PART_I_TRUE);
    EXPECT_EQ(looked.distinctKeys(), 5u);
    store.index().releaseCountOnly();
    EXPECT_EQ(store.index().status(0), NOT_BUILT);
    EXPECT_EQ(store.index().status(1), BUILT_ON_I);
    EXPECT_EQ(store.distinctInFixedI(0), 10u);
    EXPECT_EQ(store.distinctInFixedI(1), 5u);
}

// A propositional predicate keeps its one atom in slot 0, without a table;
// its truth, Delta and output number work as for any other store.
TEST(AtomStore, PropositionalStoreHoldsOneAtom) {
    PredicateStore store(0, false);
    EXPECT_EQ(store.find(nullptr), NO_SLOT);
    EXPECT_EQ(store.outputNumber(0), -1);
    EXPECT_EQ(store.findOrAdd(nullptr), 0u);
    EXPECT_EQ(store.findOrAdd(nullptr), 0u);
    EXPECT_EQ(store.find(nullptr), 0u);
    EXPECT_EQ(store.size(), 1u);
    store.nfSlots().push_back(0);
    store.setNF(0, TRUTH_UNDEFINED);
    store.nfBecomesDelta();
    EXPECT_EQ(store.inDelta(0), TRUTH_UNDEFINED);
    store.commitToI(0, TRUTH_UNDEFINED);
    store.clearDelta();
    EXPECT_TRUE(store.deltaSlots().empty());
    store.commitToI(0, TRUTH_TRUE);
    EXPECT_EQ(store.inI(0), TRUTH_TRUE);
    store.setOutputNumber(0, 17);
    store.markInterned(0);
    EXPECT_EQ(store.outputNumber(0), 17);
    EXPECT_TRUE(store.interned(0));
    EXPECT_EQ(store.inI(0), TRUTH_TRUE) << "the interned mark leaves the truth alone";
    store.releaseLookups(true);
    EXPECT_EQ(store.outputNumber(0), 17);
    store.releaseLookups();
    EXPECT_EQ(store.outputNumber(0), -1);
}

// The inline buffer hands over to the heap without losing elements, and
// release() goes back to the inline buffer.
TEST(AtomStore, InlineVectorSpillsAndReleases) {
    InlineVector<int32_t, 2> v;
    v.push_back(1);
    v.push_back(2);
    EXPECT_EQ(v.capacity(), 2u);
    v.push_back(3);
    v.resize(6, -1);
    v.resize(4, 9);  // never shrinks
    EXPECT_EQ(std::vector<int32_t>(v.begin(), v.end()), (std::vector<int32_t>{1, 2, 3, -1, -1, -1}));
    for (int32_t k = 0; k < 1000; ++k) v.push_back(k);
    EXPECT_EQ(v.size(), 1006u);
    EXPECT_EQ(v[1005], 999);
    v.release();
    EXPECT_TRUE(v.empty());
    EXPECT_EQ(v.capacity(), 2u);
    v.push_back(5);
    EXPECT_EQ(v[0], 5);
}

}  // namespace
}  // namespace zeb
