// What the reader needs of the generated scanner besides yylex.
#pragma once

#include <cstdio>
#include <string>

namespace zeb {

// Points the scanner at the start of a stream, in its initial state.
void scannerStartInput(std::FILE* in);
// Runs parse over an in-memory text with a scan buffer of its own and
// returns parse's status.
int scannerParseText(const std::string& text, int (*parse)());
// Frees the scanner's buffers.
void scannerReleaseBuffers();
// Reports a fatal scanner failure and ends the process with status 2.
[[noreturn]] void scannerFatalError(const char* message);

}  // namespace zeb
