// The diagnosis front-end: hypotheses (.hyp) and observations (.obs) files.
#pragma once

#include <cstdio>

namespace zeb {

void parseDiagnosisFile(std::FILE* in, bool isObservationFile);
// Appends the diagnosis encoding to the program store.
void translateDiagnosis();

}  // namespace zeb
