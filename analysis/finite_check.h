// Pieces of the finite-domain check that tests and debugging reach directly;
// the check itself is DEPGRAPH::finiteCheck.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string_view>

#include "core/aggregate_function.h"
#include "core/term.h"

namespace zeb {

// One occurrence of a variable inside a complex argument of an atom.
struct ARG_AND_NEST_LEVEL {
    uint64_t p_index = 0;
    uint64_t arg_index = 0;
    uint32_t nest_level = 0;  // 1: a direct argument of the function term or list
};

// Variable number to its occurrences, equal keys in insertion order.
using NESTING_MAP = std::multimap<uint32_t, ARG_AND_NEST_LEVEL>;

// Records every variable occurrence inside the complex term t (an argument
// at position arg of predicate pred) and returns the term's nesting depth:
// 1 for f(X) and [X|T], 2 for f(g(X)).
uint32_t collectNestingLevels(const TERM& t, NESTING_MAP& map, uint32_t level, uint64_t pred, uint64_t arg);

// Debug dumps.
void printNestingMap(std::ostream& os, const NESTING_MAP& map);
void printTermAtomPairs(std::ostream& os, const GROUND_SET_ELEMENT* first, const GROUND_SET_ELEMENT* last,
                        std::string_view separator);

}  // namespace zeb
