// Reading one ".plan" file into the plan records.
#include "core/errors.h"
#include "frontends/planning/plan_scan.h"
#include "frontends/planning/planning.h"
#include "frontends/planning/plan_parser.hpp"

namespace zeb {

// After a syntax error the rest of the file is skipped: the error counts
// once, and so does every token from the offending one to the end of the
// file. What was recorded before the error stays.
void parsePlanFile(std::FILE* in) {
    planScannerStart(in);
    plan::PlanParser parser;
    if (parser.parse() == 0) return;
    ++parseErrorCount;
    if (planLastToken() != 0) ++parseErrorCount;
    parseErrorCount += planSkipRest();
}

}  // namespace zeb
