// Pieces of the planning translation that its steps share: the core-text
// form of plan atoms, the parsing of generated text, and the atoms that the
// translation builds directly.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/atom.h"
#include "frontends/planning/plan_records.h"

namespace zeb {

// The predicate name as core text. A prefix that the translation glued to a
// quoted name ("$exec_" and "a b" in quotes) moves inside the quotes, so that
// the result stays one name.
std::string corePredicateName(std::string_view name);
// "$exec_" (or another prefix) followed by name, as a plan name.
std::string prefixedName(std::string_view prefix, std::string_view name);
void appendCoreAtom(std::string& out, const PLAN_ATOM& atom);
void appendCoreLiterals(std::string& out, const std::vector<PLAN_LITERAL>& literals);

// The atoms that the translation builds directly, registered under the core
// reader's keys (name/arity).
ATOM makeNullaryIdbAtom(std::string_view name);
ATOM makeEdbAtom(std::string_view name, std::vector<TERM> arguments);

// Extends the statement's if part by the requires literals of the
// declarations of its typed atoms, so that the translated rule is safe.
void addTypingLiterals(PLAN_STATEMENT& statement);
// Writes the statement as one core rule or constraint and parses it; a text
// that does not parse ends the run. Returns whether the head is "$abs".
bool translateStatement(const PLAN_STATEMENT& statement);

// The cost rules and weak constraints of the costed declarations.
void translateActionCosts();
// The bound on the number of actions per time point, when one is set.
void constrainActionsPerTime();

}  // namespace zeb
