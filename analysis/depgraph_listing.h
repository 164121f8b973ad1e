// The --depgraph listing of the non-ground and ground dependency graphs.
#pragma once

#include <string>

#include "analysis/components.h"

namespace zeb {

// Builds the two non-ground graphs of programRules and programConstraints
// and the two ground graphs of groundRules and groundConstraints, and writes
// their listings to standard output.
void printDepGraphs();

// The adjacency matrix: per node a line with, for every node, how often it
// is a successor, each number followed by a blank.
void printAdjacencyLists(std::string& out, const ADJACENCY& adjacency);

}  // namespace zeb
