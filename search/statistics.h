// What the generator counted and timed, and listings of its data structures
// for debugging.
#pragma once

#include <ostream>

#include "core/timer.h"

namespace zeb {

class MODEL_GENERATOR;

std::ostream& printSearchStatistics(const MODEL_GENERATOR& g, std::ostream& s);
std::ostream& printTimingStatistics(const MODEL_GENERATOR& g, std::ostream& s);
// Seconds and microseconds as 3.000250; a negative part as "TIMING ERROR.".
std::ostream& printTime(std::ostream& s, const Timer& t);

void printUndefinedLiteralCounts(const MODEL_GENERATOR& g, std::ostream& s);
void printUndefinedConstraintLiteralCounts(const MODEL_GENERATOR& g, std::ostream& s);
// Runs the indexing and the initial propagation alone and prints the
// resulting true (and, for the well-founded form, undefined) atoms.
void printInitialInterpretation(MODEL_GENERATOR& g, bool wellFounded);

// The model checker's own statistics lines (written to standard error).
void printModelCheckStatistics();

}  // namespace zeb
