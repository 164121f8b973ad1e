// Plans on standard output: the states and actions of an answer set of a
// translated planning problem, its headline with the security verdict and
// its cost; the model-found callback of planning with the interactive
// dialogue, and the candidate callback of secure batch mode.
#pragma once

#include <ostream>
#include <set>
#include <vector>

#include "core/cost_vector.h"
#include "frontends/planning/secure_check.h"
#include "core/ground_program.h"

namespace zeb {

class MODEL_GENERATOR;
struct INTERPRETATION;

// The executed-action sets of the plans printed in secure mode.
extern std::set<StateBitArray, BitArrayLess> printedPlanActions;

// Writes the plan of the fact sets (may be null) and the interpretation (may
// be null); false when a secure-mode plan with the same actions was printed
// before and this one is skipped.
bool printPlan(const PREDICATE_ATOM_SETS* facts, const INTERPRETATION* I, bool notFirst, bool printCost);
// The actions of one step, ", " between them, each with its cost from the
// matching cost atom (costs may be null).
void printStepActions(std::ostream& os, const std::vector<uint32_t>& actions, const std::vector<uint32_t>* costs);
// "<[w:1],[w:2],...>" with weights in thousandths written as units.
void printCostVector(std::ostream& os, const COST_VECTOR& cost);
// The atoms of one predicate in the fact sets; null when it has none.
const ATOM_SET* collectPredicateAtoms(const PREDICATE_ATOM_SETS& facts, uint32_t predicate);
void printGroundAggregateAtom(std::ostream& os, const ATOM& atom);

// Model-found callback: prints and counts the plan; interactive planning
// (-FP) then asks whether to check its security and whether to go on, and
// the answer (a line starting with "y") decides whether the search goes on.
// data is the fact sets.
bool onPlanFound(MODEL_GENERATOR* generator, void* data, INTERPRETATION* I);
// Candidate callback: in secure mode only secure plans pass.
bool acceptPlan(MODEL_GENERATOR* generator, void* data, INTERPRETATION* I);

}  // namespace zeb
