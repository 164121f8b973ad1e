// Option settings: plain globals that the command line and the reader set.
#pragma once

#include <cstdint>

namespace zeb {

// The upper integer bound ("#maxint", option -N=); -1 while unset.
extern int32_t maxInt;
// Limits that let grounding stay finite (-maxnesting=, -maxlist=); 0: no limit.
extern uint32_t maxNesting;
extern uint32_t maxListLength;
// Basic rewriting (-ORb) and its deletion of rules with undefined positive
// literals (-ORdr).
extern bool basicRewritingOn;
extern bool deleteFalseRulesOn;

}  // namespace zeb
