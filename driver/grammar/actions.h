// The grammar's actions that are more than a call: argument lists with
// arithmetic, builtin atoms in their written forms, bounds of choice heads
// and aggregates, and the completion of rule statements.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "core/aggregate_function.h"
#include "core/statement.h"
#include "driver/grammar/choice.h"

namespace zeb {

// -t (a refused operand gives nothing).
std::optional<TERM> negated(const TERM& t);
// a op b, or nothing when an operand is missing.
std::optional<TERM> arithmetic(const std::optional<TERM>& a, int32_t op, const std::optional<TERM>& b);
// t1 op1 t2 op2 t3, the tighter operator first, else from the left.
TERM arithmeticChain(const TERM& t1, int32_t op1, const TERM& t2, int32_t op2, const TERM& t3);
void appendArgument(std::vector<TERM>& args, const std::optional<TERM>& t);

// X = a op b: the builtin op(a, b, X); a missing operand stands as written.
ATOM assignmentAtom(const TERM& x, const std::optional<TERM>& a, const TERM& writtenA, int32_t op,
                    const std::optional<TERM>& b, const TERM& writtenB);
// "#maxint" = a op b.
ATOM maxintAssignmentAtom(const TERM& a, int32_t op, const TERM& b);
// "#int"(t) and "#rand"(t).
ATOM intAtom(const TERM& t);
ATOM randAtom(const TERM& t);
// A list builtin whose last argument must be a constant or a variable.
ATOM listBuiltinAtom(int32_t id, std::vector<TERM> args);

// One bound of a choice head; notEqual marks the "!=" forms.
enum class Relation { LT, LE, GT, GE, EQ, NE };
// { E } rel t
void boundChoiceAfter(CHOICE_HEAD& head, Relation rel, const TERM& t);
// t rel { E }
void boundChoiceBefore(CHOICE_HEAD& head, const TERM& t, Relation rel);

// An aggregate atom with written guards; a relation names how the guard is
// written relative to the aggregate (t rel A, or A rel t).
ATOM aggregateBefore(const TERM& t, Relation rel, AGGREGATE_SPEC spec);
ATOM aggregateAfter(AGGREGATE_SPEC spec, Relation rel, const TERM& t);
ATOM aggregateBetween(const TERM& low, bool lowNonStrict, AGGREGATE_SPEC spec, const TERM& high, bool highNonStrict);

// The waiting literals of the statement join the body of its first rule.
void attachPendingLiterals(std::vector<RULE>& rules);
// Completes the rules of a statement; a strict rule is stored with the
// default object and notes that strict rules are used.
void completeRuleStatement(std::vector<RULE> rules, bool strict);
// The rule of a disjunctive head with an optional body.
std::vector<RULE> makeRule(std::vector<ATOM> head, std::optional<CONJUNCTION> body);
// A choice rule; its body is the written one, or else its waiting literals.
void makeChoiceRule(CHOICE_HEAD head, std::optional<CONJUNCTION> body);
// Adds a choice element: its condition receives the literals made in the
// element; an element without condition leaves them to the statement.
void addChoiceElement(CHOICE_HEAD& head, ATOM atom, std::optional<CONJUNCTION> condition, bool first);

// The predicate name of a range head: ident with "/1".
std::string rangePredicateName(std::string_view ident);

}  // namespace zeb
