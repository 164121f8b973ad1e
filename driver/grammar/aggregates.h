// Aggregate atoms in the reader: guards, the aggregate atom, and the checks
// and rewriting of the aggregate literals of a statement body.
#pragma once

#include <vector>

#include "core/aggregate_function.h"
#include "core/atom.h"

namespace zeb {

// A guard of an aggregate or a choice head, made non-strict where it is an
// integer.
struct GUARD {
    TERM term;
    bool nonStrict = true;
};

// Checks and normalises a guard; reports (counted) and gives the constant
// "#invalid_guard#" for a guard that is not allowed.
GUARD checkGuard(const TERM& term, bool nonStrict, bool isLower);
// The default guards: integer 0 below, 2147483647 above, both non-strict.
GUARD defaultLowerGuard();
GUARD defaultUpperGuard();
// The atom of an aggregate (kind 4) with its guards.
ATOM makeAggregateAtom(GUARD lower, GUARD upper, AGGREGATE_SPEC spec);
// Checks the aggregate literals of a rule, constraint or weak-constraint
// body and rewrites their conjunctions; reports are counted.
void checkAggregates(CONJUNCTION& body);

// Whether the first term is a variable of some literal (at any depth) and
// every later term a variable; true for no terms.
bool aggregateTermsOccurIn(const std::vector<TERM>& terms, const std::vector<LITERAL>& literals);
// The arguments of a literal (a builtin with output: its inputs) that hold a
// variable outside boundVariables (the variables a conjunction binds, see
// variablesBoundInBody), in argument order.
std::vector<TERM> unboundVariablesOf(const LITERAL& literal, const TERM_SET& boundVariables);

}  // namespace zeb
