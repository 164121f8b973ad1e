// The secure-plan check on the ground program: the set-up after grounding
// (which ground atoms are fluents, actions and costs, the constraint against
// $abs, whether the domain's step rules can be trusted) and the check of one
// plan by a nested search, with its result cache.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "core/ground_program.h"

namespace zeb {

struct INTERPRETATION;

// One byte per ground atom id; byte i is 1 when atom i is an action that the
// plan executes.
using StateBitArray = std::vector<uint8_t>;
// Lexicographic over the bytes (all arrays of a run have one length).
struct BitArrayLess {
    bool operator()(const StateBitArray& a, const StateBitArray& b) const { return a < b; }
};

// Per ground atom id (the table's count when the preparation ran): 1 when
// the atom's predicate is a fluent (either polarity), an action, or a cost
// predicate ("$costs_..." while costs are used).
extern std::vector<uint8_t> fluentAtomFlags;
extern std::vector<uint8_t> actionAtomFlags;
extern std::vector<uint8_t> costAtomFlags;

// Results of the secure check per executed-action set, newest first in
// `order`; map and deque hold separate copies of each key.
struct PlanCache {
    std::map<StateBitArray, bool, BitArrayLess> results;
    std::deque<StateBitArray> order;
};
// One cache per check method.
extern std::array<PlanCache, 2> planCaches;
void destroyPlanCaches();

// Per step t (0 .. planLength-1): the ground rules with a body whose first
// head atom is a fluent at time t+1, and per such rule the positions of the
// later rules of the step that contradict it.
extern std::vector<std::vector<GROUND_RULE>> stepRules;
extern std::vector<std::vector<std::vector<size_t>>> stepConflicts;

StateBitArray newStateBitArray();
StateBitArray copyStateBitArray(const StateBitArray& array);
// Sets byte i for each action atom i that is true in the interpretation.
void markTrueActions(const INTERPRETATION& I, StateBitArray& array);

// The time of a ground atom: the integer value of its last argument; -1 when
// it has none.
int64_t atomTime(uint32_t atom);

// Whether the plan that the interpretation's true actions form is secure:
// method 0 turns violated state constraints into absurd transitions, method
// 1 keeps them as constraints that an absurd transition excuses.
bool checkPlanSecure(const INTERPRETATION& I, int method);

// Whether every selection of the rules of step `step` from `position` on, in
// which a chosen rule excludes the later rules that contradict it, is
// stratified. `chosen` holds positions of chosen rules, `excluded` one mark
// per position; both are restored before the call returns.
bool enumeratePlanStates(size_t position, size_t step, std::vector<size_t>& chosen,
                         std::vector<uint8_t>& excluded);

}  // namespace zeb
