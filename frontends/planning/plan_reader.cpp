// The semantics of the plan grammar: values, statement expansions and the
// checks of each statement form. In the action language C (-FPc) some forms
// are refused and others expand differently.
#include "frontends/planning/plan_reader.h"

#include <cctype>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "core/errors.h"
#include "driver/grammar/named_constants.h"
#include "core/settings.h"
#include "frontends/planning/plan_scan.h"

namespace zeb {

// Turns what the plan parser recognises into term strings and literals, and reduces the statement
// forms to calls of addCausationStatement with a head, an if part, an after part and a flag for
// total heads. Section markers, cost flags, action bounds and the goal are shared globals, so the
// parser must begin a section before handing over its contents. Violations go to reportPlanError,
// and no function here returns early because of one. Language C, selected by FRONTEND_MODE 6,
// changes some expansions and refuses other forms.
static bool languageC() { return FRONTEND_MODE == 6; }

static bool startsUpper(std::string_view text) {
    return !text.empty() && std::isupper(static_cast<unsigned char>(text[0]));
}

int planNumber(const std::string& digits) {
    const int value = static_cast<int>(std::strtoul(digits.c_str(), nullptr, 10));  // at most nine digits
    // The largest number is tracked even when it breaks the bound. A maxInt of -1 means no bound;
    // with maxInt 10, reading 12 is reported but 12 is still returned.
    if (value > largestIntegerRead) largestIntegerRead = value;
    if (maxInt != -1 && value > maxInt) reportPlanError("number outside of given integer range");
    return value;
}

int planMaxint() { return maxintOperand(); }

// T$1 is the variable for the time point after the action. translateCost searches for this exact
// text to decide whether to add $nexttime(T$,T$1), so the two must stay in step.
std::string planTimeTerm() {
    if (!timeKeywordAllowed) reportPlanError("Keyword 'time' not allowed here");
    return "T$1";
}

std::string planCostTerm(std::string identifier) {
    if (!startsUpper(identifier))
        reportPlanError("Action costs or cost levels should be 'time', a number, or a variable");
    return identifier;
}

// The text always has the form cost:level, which translateCost splits at the first colon. X alone
// becomes X:1, while X with level 2 becomes X:2 and also sets costLevelsUsed, which gives every
// cost atom a level argument.
std::string planCostSpec(const std::string& cost, const std::optional<std::string>& level) {
    costsUsed = true;
    if (!level) return cost + ":1";
    costLevelsUsed = true;
    return cost + ":" + *level;
}

PLAN_LITERAL planLiteral(PLAN_ATOM atom, bool naf) {
    if (naf && languageC()) reportPlanError("Negation as failure not allowed in Planning Language C");
    return PLAN_LITERAL{naf, std::move(atom)};
}

PLAN_ATOM planBuiltin(std::string name, std::vector<std::string> operands) {
    // Both spellings of inequality are stored as one, so later stages meet only "!=".
    if (name == "<>") name = "!=";
    return PLAN_ATOM(false, std::move(name), std::move(operands));
}

void beginDeclarationSection(int section) { declarationSection = section; }
void beginStatementSection(bool initially) { inInitiallySection = initially; }

void declarePlain(const PLAN_ATOM& atom, const std::vector<PLAN_LITERAL>& requiresPart) {
    declareActionOrFluent(atom, requiresPart, std::nullopt, {});
    if (!languageC()) return;
    // In C every fluent is total in the initial state and every action is
    // total at every time point.
    inInitiallySection = declarationSection == 1;
    // The declaration's requires part serves as the if part, and the final true makes the head
    // total, as in statementTotal.
    addCausationStatement(atom, requiresPart, {}, true);
}

void declareCosted(const PLAN_ATOM& atom, const std::vector<PLAN_LITERAL>& requiresPart, const std::string& costs,
                   const std::vector<PLAN_LITERAL>& wherePart) {
    if (languageC()) reportPlanError("Costs not allowed inPlanning Language C");
    declareActionOrFluent(atom, requiresPart, costs, wherePart);
}

void statementCaused(const std::optional<PLAN_ATOM>& head, const PlanConditions& c) {
    addCausationStatement(head, c.ifPart, c.afterPart, false);
}

void statementFact(const PLAN_ATOM& atom) { addCausationStatement(atom, {}, {}, false); }

static void reportNafLiterals(const std::vector<PLAN_LITERAL>& literals, std::string_view rule) {
    for (const PLAN_LITERAL& l : literals)
        if (l.naf) reportPlanError("Negation as failure not allowed for A in rule: " + std::string(rule));
}

void statementNonexecutable(const std::vector<PLAN_LITERAL>& actions, const PlanConditions& c) {
    if (!c.afterPart.empty()) reportPlanError("No after part allowed in nonexecutable statements");
    for (const PLAN_LITERAL& l : actions) {
        if (l.naf)
            reportPlanError("Negation as failure not allowed for A in rule: nonexecutable A if B");
        else if (!isAction(l.atom.name))
            reportPlanError("Only actions allowed for A in rule: nonexecutable A if B");
    }
    // A constraint on the state before the step and the step's actions.
    std::vector<PLAN_LITERAL> after = c.ifPart;
    after.insert(after.end(), actions.begin(), actions.end());
    // With no head this is a constraint: nonexecutable move(a) if blocked becomes an after part of
    // blocked, move(a) with an empty if part. A written after part has been reported and is not
    // passed on.
    addCausationStatement(std::nullopt, {}, after, false);
}

// Also a constraint without a head, but here the literals stay in the if part, so they concern the
// state reached and only the after part looks at the step before.
void statementForbidden(const std::vector<PLAN_LITERAL>& literals, const std::vector<PLAN_LITERAL>& after) {
    addCausationStatement(std::nullopt, literals, after, false);
}

void statementExecutable(const PLAN_ATOM& action, const PlanConditions& c) {
    if (languageC())
        reportPlanError("Executable not allowed in Frontend -FPc");
    else if (!isAction(action.name))
        reportPlanError("Only actions allowed for A in rule: executable A if B");
    if (!c.afterPart.empty()) reportPlanError("No after part allowed in executable statements");
    // Executability holds at every time point, also inside an initially section.
    const bool saved = inInitiallySection;
    // The section flag is shared by later statements, so it is restored once this one has been
    // added.
    inInitiallySection = false;
    addCausationStatement(action, c.ifPart, {}, true);
    inInitiallySection = saved;
}

// Flips true negation and adds negation as failure: on(a) gives not -on(a), and -on(a) gives not
// on(a).
static PLAN_LITERAL nafComplement(const PLAN_ATOM& atom) {
    PLAN_LITERAL l{true, atom};
    l.atom.trueNegated = !atom.trueNegated;
    return l;
}

void statementInertial(const std::vector<PLAN_LITERAL>& literals, const PlanConditions& c) {
    if (languageC() && (!c.ifPart.empty() || !c.afterPart.empty()))
        reportPlanError("inertial ... if... after ... not allowed in Frontend -FPc");
    reportNafLiterals(literals, "inertial A if B after C");
    for (const PLAN_LITERAL& l : literals) {
        // Both parts are copied afresh for each literal, so one literal's additions do not leak
        // into the next statement. inertial f becomes caused f if not -f after f, or in C caused f
        // if f after f.
        std::vector<PLAN_LITERAL> ifPart = c.ifPart;
        ifPart.push_back(languageC() ? l : nafComplement(l.atom));
        std::vector<PLAN_LITERAL> afterPart = c.afterPart;
        afterPart.push_back(l);
        addCausationStatement(l.atom, ifPart, afterPart, false);
    }
}

void statementTotal(const PLAN_ATOM& atom, const PlanConditions& c) {
    if (atom.trueNegated) reportPlanError("True negation not allowed for A in rule: total A if B after C");
    if (languageC())
        reportPlanError("Total not allowed in Frontend -FPc");
    else if (!isFluent(atom.name))
        reportPlanError("Only fluents allowed for A in rule: total A if B");
    addCausationStatement(atom, c.ifPart, c.afterPart, true);
}

void statementDefault(const std::vector<PLAN_LITERAL>& literals) {
    reportNafLiterals(literals, "default A");
    // Like inertia but without an after part, so f holds unless its complement does: caused f if
    // not -f, or in C caused f if f.
    for (const PLAN_LITERAL& l : literals)
        addCausationStatement(l.atom, {languageC() ? l : nafComplement(l.atom)}, {}, false);
}

void statementNoConcurrency() {
    // Bounds that are already set take precedence. A minimum of 0 with a maximum of 1 is the case
    // constrainActionsPerTime handles with pairwise constraints.
    if (minActionsPerTime == 0 && maxActionsPerTime == 0) maxActionsPerTime = 1;
}

void statementSecurePlan() {
    if (languageC())
        reportPlanError("Secure Planning not allowed in Frontend -FPc");
    else if ((PLANNING_MODE & 2) == 0)
        PLANNING_MODE |= 1;
}

static std::string goalText(const std::vector<PLAN_LITERAL>& literals, int length) {
    std::ostringstream os;
    printPlanLiterals(os, literals);
    os << "? (" << length << ")";
    return os.str();
}

void recordGoal(const std::vector<PLAN_LITERAL>& literals, std::optional<int> length) {
    if (planGoal) {
        // The warning shows the lengths in force: a planLength that is already set overrides the
        // written ones. With planLength -1, a goal of length 5 replacing one of length 3 shows 5
        // and 3; with planLength 4 both show 4.
        const int oldLength = planLength < 0 ? std::max(goalPlanLength, 0) : planLength;
        const int newLength = length ? (planLength < 0 ? *length : planLength) : std::max(planLength, 0);
        std::cerr << "Warning: goal: " << goalText(literals, newLength) << (length ? " replaces goal: " : " replaces goal:")
                  << goalText(*planGoal, oldLength) << std::endl;
    }
    if (literals.empty())
        planGoal.reset();
    else
        planGoal = literals;
    // A goal without a length resets goalPlanLength to -1, so the length of a replaced goal does
    // not linger. A written length is stored only while planLength is unset.
    if (!length)
        goalPlanLength = -1;
    else if (planLength < 0)
        goalPlanLength = *length;
}

void planSyntaxError() { parseError("syntax error"); }

void planyyerror(const char* message) { parseError(message); }

}  // namespace zeb
