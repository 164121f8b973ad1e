// Basic rewriting of the non-ground program.
#pragma once

#include <vector>

#include "core/statement.h"

namespace zeb {

void basicRewriting(std::vector<RULE>& rules, std::vector<CONSTRAINT>& constraints,
                    std::vector<WEAK_CONSTRAINT>& weakConstraints, bool& builtinsUsed, bool& aggregatesUsed,
                    bool& negationUsed, bool wellFounded);

}  // namespace zeb
