// Test helper: empties the statements of the program store between tests.
#pragma once

#include "core/rule_runs.h"
#include "core/store.h"
#include "core/errors.h"

namespace zeb::testing_support {

// Rules, constraints, weak constraints, the query and the input facts go;
// the input-error count starts again from 0.
inline void clearProgramStatements() {
    programRules.clear();
    programRuleRuns.clear();
    programConstraints.clear();
    programWeakConstraints.clear();
    queryConjunction.reset();
    edbFacts.clear();
    parseErrorCount = 0;
}

}  // namespace zeb::testing_support
