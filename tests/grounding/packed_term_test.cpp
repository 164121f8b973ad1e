// Packed terms: one word per ground term of the atom store, equal exactly
// when the terms are, and read back as the same terms.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "core/store.h"
#include "grounding/atom_store.h"
#include "core/packed_term.h"

namespace zeb {
namespace {

std::vector<TERM> sampleTerms() {
    TERM wideInteger{TERM_INTEGER, -42, PACKED_INTEGER_INDEX_LIMIT + 5};
    TERM otherWideInteger{TERM_INTEGER, -42, PACKED_INTEGER_INDEX_LIMIT + 6};
    return {TERM::ofInteger(0),        TERM::ofInteger(-1),   TERM::ofInteger(INT_MAX), TERM::ofInteger(INT_MIN),
            TERM::constant(uint64_t{1} << 40),                makeConstant("a"),        makeConstant("b"),
            TERM::complex(3),          TERM::constant(PACKED_INDEX_LIMIT - 1),          TERM::constant(PACKED_INDEX_LIMIT),
            TERM::complex(~uint64_t{0}), wideInteger,         otherWideInteger};
}

// Every term, fitting or wide, reads back as itself (its integer value
// too), and two words are equal exactly when their terms are.
TEST(PackedTerm, RoundTripAndEqualityOfEveryKind) {
    const std::vector<TERM> terms = sampleTerms();
    for (const TERM& t : terms) {
        TERM back = unpackTerm(packTerm(t));
        EXPECT_EQ(back, t);
        EXPECT_EQ(back.type, t.type);
        if (t.isInteger()) {
            EXPECT_EQ(back.integerValue(), t.integerValue());
        }
        EXPECT_EQ(packTerm(t), packTerm(t)) << "a wide term keeps its entry";
    }
    for (size_t a = 0; a < terms.size(); ++a)
        for (size_t b = 0; b < terms.size(); ++b)
            EXPECT_EQ(packTerm(terms[a]) == packTerm(terms[b]), terms[a] == terms[b]) << a << " " << b;
}

// A store holds wide terms beside fitting ones: found, indexed and read back.
TEST(PackedTerm, StoreHoldsWideTerms) {
    PredicateStore store(2, false);
    const std::vector<TERM> terms = sampleTerms();
    for (size_t k = 0; k < terms.size(); ++k) {
        TERM t[] = {terms[k], terms[(k + 1) % terms.size()]};
        store.commitToI(store.findOrAdd(t), TRUTH_TRUE);
    }
    for (size_t k = 0; k < terms.size(); ++k) {
        TERM t[] = {terms[k], terms[(k + 1) % terms.size()]};
        uint32_t s = store.find(t);
        ASSERT_EQ(s, k);
        TERM back[2];
        store.unpack(s, back);
        EXPECT_EQ(back[0], t[0]);
        EXPECT_EQ(store.arg(s, 1), t[1]);
        const ArgumentMultimap& first = store.index().find(store, 0, PART_I_TRUE);
        EXPECT_EQ(first.first(terms[k]), s);
    }
    TERM absent[] = {terms.back(), terms.back()};
    EXPECT_EQ(store.find(absent), NO_SLOT);
}

}  // namespace
}  // namespace zeb
