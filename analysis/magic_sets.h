// Magic-sets rewriting for programs with a query.
#pragma once

namespace zeb {

void applyMagicSets(bool aggregatesUsed, unsigned queryConstraintCount);

}  // namespace zeb
