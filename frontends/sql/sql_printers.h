// Printers of the SQL front-end: the answer rows of a file's first query,
// the rule of the current SELECT block in the front-end's own notation
// (variables as "X" and a number), and scanner messages with the current
// token.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "core/ground_program.h"

namespace zeb {

// One row per true atom of the first query's head predicate: every argument
// followed by a tab, integers and constants of at most seven characters by
// two, so short values line up at tab stops of eight.
void printQueryAnswer(const PREDICATE_ATOM_SETS& atomSets);

// The body atom of one correlation of the current block: four blanks, the
// relation and, when its schema lists attributes, their bindings.
void printBodyAtom(std::ostream& os, const std::string& correlation);
// The body of the current block's rule: " :-" and one body atom a line, or
// just "." for a block without correlations.
void printSelectRule(std::ostream& os);
// The head arguments of the current block between open and close; nothing
// when the block selects nothing.
void printSelectBindings(std::ostream& os, std::string_view separator, std::string_view open,
                         std::string_view close);
// A scanner message on standard output: line, message and current token.
void printSqlScanError(std::string_view message);

}  // namespace zeb
