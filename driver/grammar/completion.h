// Completion of the statements the reader has read (or generated): equality
// elimination, safety, predicate kinds, and storing in the program store.
#pragma once

#include <vector>

#include "core/statement.h"

namespace zeb {

// Resolves equalities, checks safety ("Rule is not safe", counted) and stores
// the rule with the current object; marks head predicates IDB (moving their
// facts into the rules) or stores a fact in the fact sets.
void completeRule(RULE rule);
// completeRule for the fact predicate(args) with ground arguments, without
// building the rule where it is stored as a plain tuple.
void completeGroundFact(uint32_t predicate, const std::vector<TERM>& args);
// The same for an integrity constraint ("Constraint is not safe").
void completeConstraint(CONJUNCTION body);

// Removes every positive equality literal that a substitution resolves;
// false when one of them can never hold. Negated equalities are kept: they
// are tests, not bindings. The substitutions reach the head atoms and the
// given terms (a weak constraint's weight and level), when there are any.
bool eliminateEqualities(std::vector<ATOM>* head, CONJUNCTION& body, std::vector<TERM>* terms = nullptr);
// Resolves a == b by substitution in the head, the body and the terms; false
// when it can never hold.
bool eliminateEquality(std::vector<ATOM>* head, CONJUNCTION& body, const TERM& a, const TERM& b,
                       std::vector<TERM>* terms = nullptr);

}  // namespace zeb
