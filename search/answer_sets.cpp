// Reporting an answer set: the best cost so far, the copy of the last answer
// set, whether it counts (its cost is known to be optimal), the callback.
#include "search/model_generator.h"

namespace zeb {

bool MODEL_GENERATOR::answerSetFound(INTERPRETATION& I) {
    if (!acceptEqualCost) costBound = I.cost;
    if (!lastModel) {
        lastModel = std::make_unique<INTERPRETATION>(I.size(), UNDEFINED, I.cost);
    }
    lastModel->values = I.values;
    lastModel->mustBeTrueCount = I.mustBeTrueCount;
    lastModel->cost = I.cost;

    bool counted = acceptEqualCost;
    if (!counted && I.cost == fixedCost) {
        // Nothing can be cheaper than the certain cost.
        acceptEqualCost = true;
        counted = true;
    }
    if (counted) ++answerSetsComputed;
    if (!modelCallback) return counted;
    if (!optimizeCost) {
        timers[9].start();
        bool goOn = modelCallback(this, callbackData, &I);
        timers[9].stop();
        if (!goOn) searchState = 1;
    } else if (counted || traceModels || boundedEnumeration) {
        timers[9].start();
        bool goOn = modelCallback(this, callbackData, lastModel.get());
        timers[9].stop();
        if (!goOn) searchState = 1;
    }
    return counted;
}

}  // namespace zeb
