// Undoing a branch of the search and charging weak-constraint costs.
#include "search/interpretation.h"

namespace zeb {

// Takes back one choice by popping both trails down to their markers, newest entry first, so that
// an atom written twice ends at its oldest value.
void INTERPRETATION::undoToMarker() {
    while (!trail.empty()) {
        TrailEntry e = trail.back();
        trail.pop_back();
        if (e.atom < 0) {
            mustBeTrueCount = static_cast<uint32_t>(e.oldValue);
            break;
        }
        values[static_cast<uint32_t>(e.atom)] = static_cast<uint8_t>(e.oldValue);
    }
    if (cost.levels() == 0) return;
    while (!costTrail.empty()) {
        CostTrailEntry e = costTrail.back();
        costTrail.pop_back();
        if (e.level < 0) break;
        cost.values[static_cast<uint32_t>(e.level) - 1] = e.oldValue;
    }
}

void INTERPRETATION::addWeakConstraintCost(const GROUND_WEAK_CONSTRAINT& w) {
    uint32_t level = static_cast<uint32_t>(w.level.integer);
    // The old cost has to be logged before the add; level 1 is slot 0 of the cost values.
    if (trailEnabled) costTrail.push_back({static_cast<int32_t>(level), cost.values[level - 1]});
    cost.add(level, w.weight.integer);
}

}  // namespace zeb
