// What the plan reader needs of the generated plan scanner.
#pragma once

#include <cstdio>

namespace zeb {

// Points the scanner at the start of a file.
void planScannerStart(std::FILE* in);
// The code of the token last handed to the parser; -1 before the first.
int planLastToken();
// Reads the rest of the input token by token (lexical errors are reported
// as usual) and returns the number of tokens read.
int planSkipRest();
// Reports a message of the plan scanner as an input error (not counted).
void planyyerror(const char* message);

}  // namespace zeb
