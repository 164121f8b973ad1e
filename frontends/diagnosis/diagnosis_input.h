// What the hypotheses and observations files leave behind, and the actions
// through which their parser fills it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/atom.h"
#include "frontends/frontend_predicates.h"

namespace zeb {

struct HYPOTHESIS {
    ATOM atom;
    int32_t penalty = 0;  // the bracketed weight after the item; 0 without one
};
using OBSERVATION = LITERAL;

// In reading order over all files; hypothesis number i is position i - 1.
extern std::vector<HYPOTHESIS> hypotheses;
extern std::vector<OBSERVATION> observations;
// Set for each file before it is parsed: whether its items are observations.
extern bool isObservationFile;

namespace diagnosis_reader {

// An atom of a hypotheses or observations file (registered, then made IDB).
ATOM makeFileAtom(const std::string& name, std::vector<TERM> terms);
// A NUMBER in argument position: an integer term.
TERM makeNumberTerm(const std::string& digits);
// One complete item; weightDigits is empty for an item without weight.
// A literal that the scanner found a stray character in is dropped.
void addItem(LITERAL literal, bool spoiled, const std::string& weightDigits);

// Scanner reports: each is an input error and is counted.
void reportStrayCharacter(const char* text);
void reportLongNumber(const char* digits);
// Whether a stray character was met since the last call (which clears it).
bool takeStrayCharacterFlag();

}  // namespace diagnosis_reader
}  // namespace zeb
