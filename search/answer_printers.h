// The callbacks that print answer sets and answer brave and cautious
// queries, and the printer of the named-constant table.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <unordered_map>

#include "core/term.h"
#include "search/interpretation.h"

namespace zeb {

class MODEL_GENERATOR;

// The union (brave) or intersection (cautious) of the answer sets reported
// so far: FALSE or TRUE per ground atom.
extern std::unique_ptr<INTERPRETATION> consequenceInterpretation;
// Cleared by the first printed answer set once it has run the exports.
extern bool exportsPending;

// data: null, or a PREDICATE_ATOM_SETS of further atoms to print first.
bool printAnswerSet(MODEL_GENERATOR* g, void* data, INTERPRETATION* I);
// A null generator is the reset call made before the search.
bool printBraveAnswer(MODEL_GENERATOR* g, void* data, INTERPRETATION* I);
bool printCautiousAnswer(MODEL_GENERATOR* g, void* data, INTERPRETATION* I);
// "name=value " per named constant, in name order.
std::ostream& printNamedConstants(std::ostream& s, const std::unordered_map<std::string, TERM>& table);

}  // namespace zeb
