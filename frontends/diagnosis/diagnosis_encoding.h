// The pieces of the diagnosis encoding that translateDiagnosis puts together.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "core/statement.h"
#include "frontends/diagnosis/diagnosis_input.h"

namespace zeb {

// An atom of a predicate that the encoding derives (IDB), registered under
// the reader's key for its name and arity.
ATOM makeIdbAtom(std::string_view name, std::vector<TERM> terms);
// The constant that stands for hypothesis (or copy) number i.
TERM hypothesisNumber(size_t i);

// h_i :- _sol(i).  for every hypothesis i.
void addHypothesisRules(std::vector<RULE>& rules, const std::vector<HYPOTHESIS>& hyps);
// _sol(i) v _notsol(i).  for every hypothesis i.
void addHypothesisGuesses(std::vector<RULE>& rules, const std::vector<HYPOTHESIS>& hyps);
// _sol(1) v ... v _sol(n).  Refuses an empty hypothesis list.
void addSingleErrorGuess(std::vector<RULE>& rules, const std::vector<HYPOTHESIS>& hyps);

// Where the run of observations that starts at i ends: the observations
// after it of its predicate, when that has arguments, and of its sign. The
// statements made for the observations of a run differ only in those
// arguments; the program store keeps them as one run.
size_t observationRunEnd(const std::vector<OBSERVATION>& obs, size_t i);

// The subset-minimality check over the first theoryRules rules and the first
// theoryConstraints constraints (the theory as read).
void addSubsetMinimalityCheck(std::vector<RULE>& rules, size_t theoryRules, const std::vector<HYPOTHESIS>& hyps,
                              const std::vector<OBSERVATION>& obs, std::vector<CONSTRAINT>& constraints,
                              size_t theoryConstraints);
// The observation part of the Reiter variant of the check.
void addReiterObservationRules(std::vector<RULE>& rules, const std::vector<OBSERVATION>& obs);

}  // namespace zeb
