// Distinct-value statistics read from the atom store's indices.
#include "grounding/predicate_statistics.h"

#include "core/term.h"
#include "grounding/atom_store.h"

namespace zeb {

double PREDICATE_STATISTICS::value(uint32_t predicate, uint32_t position, bool recursive) {
    if (predicate >= cache_.size()) cache_.resize(predicate + 1);
    Entry& e = cache_[predicate];
    uint32_t arity = PREDICATE_TABLE.arity(predicate);
    if (position >= arity) return 0.0;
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
            size_t n = s->distinctInI(position);
            if (recursive) n += s->distinctInDelta(position);
            v = static_cast<double>(n);
        }
    }
    return v;
}

void PREDICATE_STATISTICS::invalidate(uint32_t predicate) {
    if (predicate < cache_.size()) cache_[predicate].values.clear();
}

}  // namespace zeb
