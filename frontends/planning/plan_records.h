// What the plan reader collects from ".plan" files until the translation:
// atoms and literals held as text, statements and declarations, the tables
// of declared actions and fluents, the goal and the front-end's settings.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/term.h"

namespace zeb {

// An atom of the plan language as text. A builtin is a PLAN_ATOM too: its
// name is the builtin's core name ("==", "#int", "+", ...) and its arguments
// are its operands, so the generated text shows it in prefix form.
struct PLAN_ATOM {
    bool trueNegated = false;
    std::string name;  // as written, without the sign; quoted names keep their quotes
    // Argument texts: variables, constants, quoted names, "_", integers, and
    // the time terms the translation appends. Empty: written without them.
    std::vector<std::string> arguments;

    PLAN_ATOM() = default;
    PLAN_ATOM(bool negated, std::string n, std::vector<std::string> args = {})
        : trueNegated(negated), name(std::move(n)), arguments(std::move(args)) {}
};

struct PLAN_LITERAL {
    bool naf = false;  // default-negated ("not" or "non")
    PLAN_ATOM atom;
};

// One causation statement or one action/fluent declaration. An empty list
// stands for an absent one.
struct PLAN_STATEMENT {
    bool initially = false;    // belongs to an initially section (time 0)
    bool total = false;        // head made total: the atom or its true negation
    bool declaration = false;  // an action or fluent declaration
    std::optional<std::string> costs;  // "cost:level" of a costed declaration
    std::optional<PLAN_ATOM> head;     // absent for "false" or no head
    std::vector<PLAN_LITERAL> ifPart;     // a declaration's requires part
    std::vector<PLAN_LITERAL> afterPart;  // a declaration's where part
};

// Declared action and fluent names (plain names), each registered with the
// number of declared arguments + 1 as arity and kind IDB.
extern PREDICATE_TABLE_TYPE actionTable;
extern PREDICATE_TABLE_TYPE fluentTable;
extern std::vector<PLAN_STATEMENT> planDeclarations;
extern std::vector<PLAN_STATEMENT> planStatements;
// The literals of the last goal read; absent when none (or an empty one).
extern std::optional<std::vector<PLAN_LITERAL>> planGoal;
extern int goalPlanLength;  // the last goal's length, -1 when none or -planlength= given
extern uint32_t maxActionArity;
extern bool costsUsed;
extern bool costLevelsUsed;
extern bool inInitiallySection;
extern int declarationSection;  // 0 after "actions", 1 after "fluents"
extern bool timeKeywordAllowed;
extern bool actionGraphCyclic;

// Empties every record and restores every setting of the front-end (the
// option settings excepted).
void resetPlanRecords();

void printPlanAtom(std::ostream& os, const PLAN_ATOM& atom);
void printPlanLiterals(std::ostream& os, const std::vector<PLAN_LITERAL>& literals);
void addTimeArgument(PLAN_ATOM& atom, std::string_view text);
std::vector<std::string> makeArgumentList(std::string t1, std::optional<std::string> t2 = std::nullopt,
                                          std::optional<std::string> t3 = std::nullopt);
std::string complementName(std::string_view name);
bool isFluent(std::string_view name);
bool isAction(std::string_view name);

// The parser's two ways of recording; both report (and count) what they
// find wrong, and record all the same.
void declareActionOrFluent(const PLAN_ATOM& atom, const std::vector<PLAN_LITERAL>& requiresPart,
                           const std::optional<std::string>& costs, const std::vector<PLAN_LITERAL>& wherePart);
void addCausationStatement(const std::optional<PLAN_ATOM>& head, const std::vector<PLAN_LITERAL>& ifPart,
                           const std::vector<PLAN_LITERAL>& afterPart, bool total);

// A statement or declaration in plan syntax, for messages.
void printPlanStatement(std::ostream& os, const PLAN_STATEMENT& statement);

// Reports an input error of the plan reader and counts it.
void reportPlanError(std::string_view message);

}  // namespace zeb
