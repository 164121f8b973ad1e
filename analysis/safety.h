// Safety of rules, constraints, weak constraints, queries and aggregate
// conjunctions: every variable must be bound by a literal that can supply
// its values. The member tests CONJUNCTION::bindsVariable,
// CONJUNCTION::isSafe and RULE::isSafe are defined here too.
#pragma once

#include <vector>

#include "core/statement.h"

namespace zeb {

// Moves literals that are ready (their needed arguments bound by `bound`)
// from pending into bound until none is; true when pending ends empty.
bool closeBoundLiterals(std::vector<const LITERAL*>& pending, std::vector<const LITERAL*>& bound);
// Each of weight and level that is a variable is bound by the body.
bool areWeightAndLevelBound(const TERM& weight, const TERM& level, const CONJUNCTION& body);
// Removes the literal at position, keeping the order of the others.
void eraseLiteral(std::vector<LITERAL>& literals, size_t position);

}  // namespace zeb
