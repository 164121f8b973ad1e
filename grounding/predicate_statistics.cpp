// Distinct-value statistics read from the atom store's indices.
#include "grounding/predicate_statistics.h"

#include "core/term.h"
#include "grounding/atom_store.h"

namespace zeb {

double PREDICATE_STATISTICS::value(uint32_t predicate, uint32_t position, bool recursive) {
    uint32_t arity = PREDICATE_TABLE.arity(predicate);
    if (position >= arity) return 0.0;
    if (predicate >= entryOf_.size()) entryOf_.resize(predicate + 1, 0);
    if (entryOf_[predicate] == 0) {
        entries_.emplace_back();
        entryOf_[predicate] = static_cast<uint32_t>(entries_.size());
    }
    Entry& e = entries_[entryOf_[predicate] - 1];
    if (e.values.size() != arity || e.recursive != recursive) {
        e.values.assign(arity, -1.0);
        e.recursive = recursive;
    }
    double& v = e.values[position];
    if (v < 0.0) {
        PredicateStore* s = store_.find(predicate);
        if (!s) {
            v = 0.0;
        } else {
            // A predicate read without recursion no longer changes: its
            // count is final, and its index is built only when a lookup
            // needs it.
            size_t n = recursive ? s->distinctInI(position) + s->distinctInDelta(position)
                                 : s->distinctInFixedI(position);
            v = static_cast<double>(n);
        }
    }
    return v;
}

void PREDICATE_STATISTICS::invalidate(uint32_t predicate) {
    if (predicate < entryOf_.size() && entryOf_[predicate] != 0) entries_[entryOf_[predicate] - 1].values.clear();
}

}  // namespace zeb
