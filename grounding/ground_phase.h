// The grounding phase of a non-ground program: the dependency graph over
// programRules, the finite-domain check and the grounder.
#pragma once

#include <vector>

#include "core/statement.h"

namespace zeb {

// Builds the dependency graph, runs the finite-domain check (with the magic
// sets fallback to rulesBeforeMagic when given) and grounds the program,
// writing the ground program to standard output. Returns the grounder's
// status byte; fatal errors end the process.
class COMPONENT_PLAN;
class DEPGRAPH;
// What the grounder reads of the dependency graph.
COMPONENT_PLAN planOf(const DEPGRAPH& graph);

int groundNonGroundProgram(bool instantiateOnly, std::vector<RULE>* rulesBeforeMagic);

}  // namespace zeb
