// Removal of rules that other rules subsume.
#pragma once

#include <vector>

#include "core/statement.h"

namespace zeb {

// Removes from the rules at index start and above every rule that a later
// rule of that range subsumes; a removed rule's place is filled by the last
// rule. Always true.
bool removeSubsumedRules(std::vector<RULE>& rules, int start);
// Whether some rule of the vector subsumes r; rules that r subsumes are
// erased from the vector on the way.
bool isSubsumedByRuleVector(const RULE& r, std::vector<RULE>& rules);
// Whether r1 subsumes r2 (greedy matcher, no backtracking).
bool ruleSubsumesRule(const RULE& r1, const RULE& r2);

}  // namespace zeb
