// Projection rewriting: local variables of rule bodies move into new predicates.
#pragma once

namespace zeb {

void projectAllRules();
void projectAllConstraints();
// Gives the internal predicates made by the projection their "pred%u" names.
void renameInternalPredicates();

}  // namespace zeb
