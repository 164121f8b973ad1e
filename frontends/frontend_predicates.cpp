// Predicates of the front-ends.
#include "frontends/frontend_predicates.h"

#include "core/store.h"

namespace zeb {

// Reads the old kind before overwriting it, because it decides whether stored facts must move to
// programRules; clearing the set afterwards avoids holding them twice, and repeated calls change
// nothing.
void makeIDB(const ATOM& atom) {
    const int32_t kind = PREDICATE_TABLE.kind(atom.predicate);
    if (kind == PRED_IDB) return;
    PREDICATE_TABLE.setKind(atom.predicate, PRED_IDB);
    if (kind == PRED_UNKNOWN) return;
    ATOM_SET* facts = edbFacts.mutableSetOf(atom.predicate);
    if (!facts) return;
    for (const ATOM& fact : *facts) programRules.push_back(RULE::fromHead({fact}));
    facts->clear();
}

}  // namespace zeb
