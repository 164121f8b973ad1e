// The encoding of aggregate body literals in the ground output.
#include "grounding/output_builder.h"

namespace zeb {

// Aggregate literals get no encoding yet: the body receives nothing for
// them and no record is stored.
void PrinterOutputBuilder::addAggregateLiteral(bool, const ATOM&) {}

}  // namespace zeb
