// The semantics of the plan grammar: every value the parser builds and every
// statement form it expands, with the checks that report counted input
// errors. The grammar file only calls these.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/planning/plan_records.h"

namespace zeb {

// The if part and the after part of a statement; each empty when absent.
struct PlanConditions {
    std::vector<PLAN_LITERAL> ifPart;
    std::vector<PLAN_LITERAL> afterPart;
};

// Terms and integers.
int planNumber(const std::string& digits);
int planMaxint();
std::string planTimeTerm();
std::string planCostTerm(std::string identifier);
std::string planCostSpec(const std::string& cost, const std::optional<std::string>& level);

// Literals and builtins.
PLAN_LITERAL planLiteral(PLAN_ATOM atom, bool naf);
PLAN_ATOM planBuiltin(std::string name, std::vector<std::string> operands);

// Sections and declarations.
void beginDeclarationSection(int section);
void beginStatementSection(bool initially);
void declarePlain(const PLAN_ATOM& atom, const std::vector<PLAN_LITERAL>& requiresPart);
void declareCosted(const PLAN_ATOM& atom, const std::vector<PLAN_LITERAL>& requiresPart, const std::string& costs,
                   const std::vector<PLAN_LITERAL>& wherePart);

// Statements.
void statementCaused(const std::optional<PLAN_ATOM>& head, const PlanConditions& conditions);
void statementFact(const PLAN_ATOM& atom);
void statementNonexecutable(const std::vector<PLAN_LITERAL>& actions, const PlanConditions& conditions);
void statementForbidden(const std::vector<PLAN_LITERAL>& literals, const std::vector<PLAN_LITERAL>& after);
void statementExecutable(const PLAN_ATOM& action, const PlanConditions& conditions);
void statementInertial(const std::vector<PLAN_LITERAL>& literals, const PlanConditions& conditions);
void statementTotal(const PLAN_ATOM& atom, const PlanConditions& conditions);
void statementDefault(const std::vector<PLAN_LITERAL>& literals);
void statementNoConcurrency();
void statementSecurePlan();

// The goal; length is absent when none was written.
void recordGoal(const std::vector<PLAN_LITERAL>& literals, std::optional<int> length);

// The parser's "syntax error": reported at once; the error and the rest of
// the file are counted by the caller of the parser.
void planSyntaxError();

}  // namespace zeb
