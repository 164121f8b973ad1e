// Removal of rules that other rules subsume.
#pragma once

#include <vector>

#include "core/statement.h"

namespace zeb {

// False when the check fails (the run then ends with status 1).
bool removeSubsumedRules(std::vector<RULE>& rules, int mode);

}  // namespace zeb
