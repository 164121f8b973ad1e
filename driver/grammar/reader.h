// The core-language reader: parses core-language text into the program store.
#pragma once

#include <cstdio>
#include <sstream>
#include <string>

namespace zeb {

// Parses one core-language input (a file, or standard input for "--") into
// the program store. Input errors are reported and counted; reading goes on.
// Returns false when the parser gave up before the end of the input (for
// instance "memory exhausted"); the driver then makes sure the input counts
// as erroneous, so a cut-short program is never grounded.
bool parseCoreInput(std::FILE* in);

// Parses core-language text that the system generates itself (front-ends).
// True when the text added no input error.
bool parseString(const std::string& text);
// The same for text collected in a stream, which is emptied afterwards so
// that the caller can collect the next text in it.
bool parseString(std::ostringstream& text);

}  // namespace zeb
