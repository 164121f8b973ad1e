// Plain facts: the statement ident(a1, ..., an). or ident. on one line, each
// argument a number or a lower-case identifier. Most of a large input is
// such facts, so the scanner reads one as a single token when it stands at
// the start of a statement, and the reader stores it without building the
// token values, atom and rule objects of the general path. The result is the
// same as that of the general path in every respect: the terms interned in
// the same order, the same checks and messages, the same store.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/term.h"

namespace zeb {

// Whether the scanner may read a plain fact as one token at its next token.
// The grammar sets it where the parser stands at the start of a top-level
// statement with no lookahead read and no error being recovered from; the
// scanner clears it when it is asked for a token.
extern bool plainFactMayFollow;

// The text of a plain fact split into its words, as views into the text it
// was taken from. The scanner's text stays in place until it reads its next
// token, and the grammar completes the fact before that: "statement: FACT"
// is reduced without a lookahead.
class PLAIN_FACT {
public:
    // Takes the text of a match of the scanner's plain-fact pattern. False
    // when a word of it is not what it looks like: "not" and "non" are
    // keywords, and a number of more than nine digits is refused by the
    // scanner; such text is to be read token by token.
    bool take(const char* text, size_t length);

    std::string_view predicate() const { return predicate_; }
    const std::vector<std::string_view>& arguments() const { return arguments_; }

private:
    std::string_view predicate_;
    std::vector<std::string_view> arguments_;
};

// The fact taken last by the scanner.
extern PLAIN_FACT plainFact;

// Completes the fact as the general path completes ident(args). and ident.:
// the arguments become terms in order (named constants replaced, numbers
// checked against the integer bound), the predicate is registered, and the
// fact is stored.
void completePlainFact(const PLAIN_FACT& fact);

// Forgets what a previous input left: the flag and the predicate looked up
// last.
void resetPlainFacts();

}  // namespace zeb
