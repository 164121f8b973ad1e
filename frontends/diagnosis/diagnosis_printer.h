// The printer of diagnoses: an answer set of a diagnosis program shown as
// the hypotheses whose _sol atoms are true in it.
#pragma once

namespace zeb {

class MODEL_GENERATOR;
struct INTERPRETATION;

// A model-found callback of the search. "Diagnosis:" and, for each true
// _sol(k), a blank and hypothesis k as written in the hypotheses files:
// first those of data (a PREDICATE_ATOM_SETS of true atoms, may be null),
// then those of the interpretation (may be null). A _sol atom that names no
// hypothesis (no argument, neither a decimal constant nor an integer, or out
// of 1 to the number of hypotheses) is skipped. Counts the printed diagnosis
// in the generator (may be null), stopping its search at its model limit.
// Always true.
bool printDiagnosis(MODEL_GENERATOR* generator, void* data, INTERPRETATION* interpretation);

}  // namespace zeb
