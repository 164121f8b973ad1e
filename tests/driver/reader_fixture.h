// Test helper: reads core-language text with the real reader into a cleared
// program store and renders the store as the listings show it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "core/print.h"
#include "core/store.h"
#include "core/errors.h"
#include "driver/grammar/named_constants.h"
#include "driver/grammar/reader.h"
#include "driver/grammar/statements.h"
#include "core/settings.h"
#include "tests/core/store_reset.h"

namespace zeb::testing {

// Empties the program store and the reader's run-long state. Predicates stay
// registered (the tables only grow) but lose their EDB/IDB kind.
inline void clearProgram() {
    testing_support::clearProgramStatements();
    namedConstantTable.clear();
    trueNegatedPredicates.clear();
    maxInt = -1;
    largestIntegerRead = -1;
    weightFormat = 0;
    groundOutputEndsWithMinusSix = false;
    for (uint64_t i = 0; i < PREDICATE_TABLE.size(); ++i)
        if (PREDICATE_TABLE.kind(i) == PRED_EDB || PREDICATE_TABLE.kind(i) == PRED_IDB)
            PREDICATE_TABLE.setKind(i, PRED_UNKNOWN);
}

struct ReadResult {
    std::string out;  // standard output while reading
    std::string err;  // standard error while reading
    int errors = 0;   // input errors counted
};

// Reads text as the input file "t.dl".
inline ReadResult readText(const std::string& text) {
    std::string copy = text;
    std::FILE* f = fmemopen(copy.data(), copy.size(), "r");
    int before = parseErrorCount;
    internalParserInvocation = false;
    currentInputPath = "t.dl";
    currentLine = 1;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    parseCoreInput(f);
    ReadResult r;
    r.err = ::testing::internal::GetCapturedStderr();
    r.out = ::testing::internal::GetCapturedStdout();
    r.errors = parseErrorCount - before;
    internalParserInvocation = true;
    std::fclose(f);
    return r;
}

// The facts, rules, constraints and weak constraints, one per line (facts on
// one line in braces), as the listings print them.
inline std::string listing() {
    std::ostringstream os;
    os << "{";
    printAtomSets(os, edbFacts);
    os << "}\n";
    for (const RULE& r : programRules) os << r << "\n";
    for (const CONSTRAINT& c : programConstraints) os << c << "\n";
    for (const WEAK_CONSTRAINT& w : programWeakConstraints) os << w << "\n";
    return os.str();
}

}  // namespace zeb::testing
