// Basic rewriting of the non-ground program.
#pragma once

#include <vector>

#include "core/statement.h"

namespace zeb {

void basicRewriting(std::vector<RULE>& rules, std::vector<CONSTRAINT>& constraints,
                    std::vector<WEAK_CONSTRAINT>& weakConstraints, bool& builtinsUsed, bool& aggregatesUsed,
                    bool& negationUsed, bool wellFounded);

// Whether basic rewriting could delete the statement or change it: it has a
// literal of an undefined predicate, or (a rule) a head atom that its body
// denies. Erring towards true is safe: the options that turn parts of the
// rewriting off are not consulted.
bool mayChangeInBasicRewriting(const RULE& rule);
bool mayChangeInBasicRewriting(const CONSTRAINT& constraint);

}  // namespace zeb
