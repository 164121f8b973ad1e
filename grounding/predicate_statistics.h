// Per predicate and argument position, the number of distinct values the
// predicate's atoms have there: the body ordering's cost estimates and the
// index choice read them.
#pragma once

#include <cstdint>
#include <vector>

namespace zeb {

class ATOM_STORE;

// The counts come from the atom store's argument indices, which are kept in
// step with I as atoms are committed, so they are never recomputed from
// scratch. A predicate's values are cached until `invalidate`; a value read
// while stale is taken afresh from the store.
class PREDICATE_STATISTICS {
public:
    explicit PREDICATE_STATISTICS(ATOM_STORE& store) : store_(store) {}

    // Distinct values at `position` in I, plus those in Delta when
    // `recursive` is set.
    double value(uint32_t predicate, uint32_t position, bool recursive);
    void invalidate(uint32_t predicate);
    void resetAll() { cache_.clear(); }

private:
    struct Entry {
        std::vector<double> values;  // -1: not computed
        bool recursive = false;
    };
    ATOM_STORE& store_;
    std::vector<Entry> cache_;
};

}  // namespace zeb
