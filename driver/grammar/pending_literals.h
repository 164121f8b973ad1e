// Builtin literals made from arithmetic inside terms wait here until the
// conjunction in which they were written is complete. Conjunctions nest
// (a rule body holds an aggregate whose conjunction holds arithmetic), so the
// waiting literals are kept in scopes: the statement's own scope is always
// open, and the grammar opens one for each aggregate and choice element.
#pragma once

#include <cstddef>

#include "core/atom.h"

namespace zeb {

void queuePendingLiteral(LITERAL literal);
// Literals waiting in all scopes.
size_t pendingLiteralCount();
void openPendingScope();
// Moves the literals of the innermost scope, in the order they were made,
// into the conjunction, and closes that scope unless it is the statement's.
void takePendingLiterals(CONJUNCTION& into);
// Closes the innermost nested scope; its literals join the enclosing one.
void mergePendingScope();
// Drops every waiting literal and nested scope (end of a statement, error
// recovery, a new input).
void resetPendingLiterals();

}  // namespace zeb
