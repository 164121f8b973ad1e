// Entry points that the search calls and that are built with the support
// check, aggregate propagation, look-ahead and model checker. Until they are
// in place, reaching one ends the run with an internal error: none of them
// may answer without doing its work. The search runs without them with the
// plain literal order (-OH-), without model checks, and on programs without
// aggregates.
#include "driver/errors.h"
#include "search/lookahead.h"
#include "search/model_generator.h"
#include "search/pending_search.h"
#include "search/statistics.h"

namespace zeb {

void MODEL_GENERATOR::registerAggregateAtom(const GROUND_LITERAL& /*literal*/) {
    internalError("aggregate propagation");
}
bool MODEL_GENERATOR::aggregateFalse(uint32_t /*atom*/) { internalError("aggregate propagation"); }
bool MODEL_GENERATOR::aggregateMustBeTrue(uint32_t /*atom*/) { internalError("aggregate propagation"); }
bool MODEL_GENERATOR::updateAggregateElements(uint32_t /*atom*/, bool /*isTrue*/) {
    internalError("aggregate propagation");
}

}  // namespace zeb
