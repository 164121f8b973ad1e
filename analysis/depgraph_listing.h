// The --depgraph listing of the non-ground and ground dependency graphs.
#pragma once

namespace zeb {

void printDepGraphs();

}  // namespace zeb
