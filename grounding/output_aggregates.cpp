// The encoding of aggregate body literals in the ground output.
#include "grounding/output_builder.h"

#include "driver/errors.h"

namespace zeb {

// Aggregate literals have no encoding in the output yet. Leaving one out of
// a body would make the rule unconditional, so the run stops instead.
void PrinterOutputBuilder::addAggregateLiteral(bool, const ATOM&) { internalError("aggregate output"); }

}  // namespace zeb
