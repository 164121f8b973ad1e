// Terms and atoms as the core-language reader builds them: variables and
// constants from identifiers, folded arithmetic, function terms, lists,
// builtin literals, truly negated atoms, and the substitution used when
// equalities are resolved.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "builtins/builtin_table.h"
#include "core/atom.h"

namespace zeb {

// A capitalised identifier is a variable of the statement being read; any
// other text (lower case, quoted, '$' identifiers, v) is a symbolic constant.
TERM termFromIdentifier(std::string_view text);
// An identifier read as a term: a named constant defined earlier, else
// termFromIdentifier.
TERM identifierTerm(std::string_view text);
// "_": a new variable number that no name refers to.
TERM anonymousVariable();
// A variable of the statement whose name is not yet taken in it.
TERM freshArithmeticVariable();

// The surface name of a builtin ("==", "#int", "+", ...).
std::string_view builtinSurfaceName(int32_t id);
// A new object of the builtin's class; null when no class exists.
std::unique_ptr<BUILTIN_TYPE> newBuiltin(int32_t id);
// Whether a binds tighter than b ("*", "/", "#mod" over the others).
bool bindsTighter(int32_t a, int32_t b);

// Folds `left op right` when both are integers and the result is a 32-bit
// integer; otherwise queues the builtin literal op(left, right, R) for the
// conjunction being read and returns the fresh variable R.
TERM arithmeticArgument(const TERM& left, int32_t op, const TERM& right);
// -t as the product -1 * t; a term that is neither a variable nor an integer
// is refused (counted) and gives nothing.
std::optional<TERM> negatedOperand(const TERM& t);
// op(t) inside an argument: "#abs" of an integer folds; anything else queues
// op(t, R) and stands for R.
TERM operatorTerm(int32_t op, const TERM& t);

TERM makeFunctionTerm(std::string_view functor, std::vector<TERM> args, bool ground);
// A list; [H|T] with a ground list T is stored flat.
TERM makeListTerm(std::vector<TERM> elements, bool ground, bool hasTail);
// The reader's function term: a capitalised functor is refused (counted)
// and the term is built all the same.
TERM readFunctionTerm(std::string_view functor, std::vector<TERM> args);
// [H | ident]: a capitalised ident is the tail variable; anything else is
// refused (counted) and gives the empty list as a placeholder.
TERM readListWithTailIdentifier(const TERM& head, std::string_view ident);
bool isGroundTermList(const std::vector<TERM>& terms);

// The atom of a builtin's predicate (kind 3) with the arguments; the object
// is entered in BUILTIN_TABLE when the predicate has none yet.
ATOM registerBuiltinAtom(std::unique_ptr<BUILTIN_TYPE> builtin, std::vector<TERM> args);
ATOM builtinAtom(int32_t id, std::vector<TERM> args);
// The table entry of a predicate; an empty entry is made when there is none.
const BUILTIN_TYPE* lookupBuiltin(uint64_t predicate);

// name is "p/2" or "-p/2"; the result is the atom of -p/2, whose predicate
// joins trueNegatedPredicates.
ATOM makeTrueNegationAtom(std::string_view name, std::vector<TERM> args);
// The reader's atom: ident(args) or, with trueNegated, -ident(args).
ATOM readAtom(std::string_view ident, std::vector<TERM> args, bool trueNegated);

// Replaces every occurrence of oldTerm (at any depth) by newTerm.
void substituteTerm(std::vector<TERM>& terms, const TERM& newTerm, const TERM& oldTerm);
// The same for one literal; for an aggregate literal its guards and the
// first literal of its conjunction (an assignment whose guard is no longer a
// variable becomes a comparison).
void substituteInLiteral(LITERAL& literal, const TERM& newTerm, const TERM& oldTerm);
// The same for every literal of a conjunction.
void substituteInConjunction(CONJUNCTION& conjunction, const TERM& newTerm, const TERM& oldTerm);
// The terms of a literal that substituteInLiteral rewrites.
void collectSubstitutableVariables(const LITERAL& literal, TERM_SET& out);
// The variables, at any depth, of the conjunction's positive ordinary atoms
// (and of its builtins without inputs): those it binds itself. A variable
// outside the set is unbound in the conjunction.
TERM_SET variablesBoundInBody(const CONJUNCTION& conjunction);

}  // namespace zeb
