// A ground term of the atom store as one 64-bit word, half a TERM, so that
// the stores' argument tuples take half the memory.
#pragma once

#include <cstdint>

#include "core/term.h"

namespace zeb {

// The type in the low three bits; above them an integer's table index (29
// bits) with its value in the high half, or the table index of any other
// term. Equal words are equal terms and equal terms give equal words. A term
// whose index does not fit (never met in practice) gets the tag WIDE_TERM
// and the number of its entry in a side table of such terms.
using PACKED_TERM = uint64_t;

inline constexpr uint64_t WIDE_TERM = 7;
inline constexpr uint64_t PACKED_INTEGER_INDEX_LIMIT = uint64_t{1} << 29;
inline constexpr uint64_t PACKED_INDEX_LIMIT = uint64_t{1} << 61;
static_assert(TERM_COMPLEX < WIDE_TERM, "every term type has a tag below the wide tag");

// The word of a term that does not fit, entered in the side table once.
PACKED_TERM packWideTerm(const TERM& t);
// The term of a side table entry.
TERM wideTerm(uint64_t entry);

inline PACKED_TERM packTerm(const TERM& t) {
    if (t.type == TERM_INTEGER) {
        if (t.value < PACKED_INTEGER_INDEX_LIMIT)
            return (static_cast<uint64_t>(static_cast<uint32_t>(t.integer)) << 32) | (t.value << 3) | TERM_INTEGER;
    } else if (t.value < PACKED_INDEX_LIMIT && t.type >= 0 && static_cast<uint64_t>(t.type) < WIDE_TERM) {
        return (t.value << 3) | static_cast<uint64_t>(t.type);
    }
    return packWideTerm(t);
}

inline TERM unpackTerm(PACKED_TERM w) {
    TERM t;
    t.type = static_cast<int32_t>(w & 7);
    if (t.type == TERM_INTEGER) {
        t.integer = static_cast<int32_t>(w >> 32);
        t.value = (w >> 3) & (PACKED_INTEGER_INDEX_LIMIT - 1);
    } else if ((w & 7) == WIDE_TERM) {
        return wideTerm(w >> 3);
    } else {
        t.value = w >> 3;
    }
    return t;
}

// TERM::compare's order on packed terms.
inline int comparePacked(PACKED_TERM a, PACKED_TERM b) {
    return a == b ? 0 : TERM::compare(unpackTerm(a), unpackTerm(b));
}

}  // namespace zeb
