// Action costs as weak constraints, and the bounds on the number of actions
// per time point: a counting aggregate, or pairwise constraints when at most
// one action may happen.
#include <cctype>
#include <iostream>
#include <sstream>
#include <string>

#include "core/errors.h"
#include "driver/grammar/reader.h"
#include "core/settings.h"
#include "frontends/planning/plan_translation.h"

namespace zeb {

static bool startsUpper(std::string_view text) {
    return !text.empty() && std::isupper(static_cast<unsigned char>(text[0]));
}

[[noreturn]] static void failDeclaration(const PLAN_STATEMENT& declaration) {
    std::ostringstream shown;
    printPlanStatement(shown, declaration);
    std::cerr << "Error while translating declaration:\n   " << shown.str() << std::endl;
    terminate(1);
}

// For a costed action declaration: the cost atom $costs_<action>(args, T$,
// [level,] cost) holds for every executed instance, and a weak constraint
// charges its cost at its level. A cost or where part that uses `time`
// refers to the time point after the action.
static void translateCost(const PLAN_STATEMENT& declaration) {
    const std::string& text = *declaration.costs;
    const size_t colon = text.find(':');
    const std::string cost = text.substr(0, colon);
    const std::string level = colon == std::string::npos ? "1" : text.substr(colon + 1);

    PLAN_ATOM action = *declaration.head;
    addTimeArgument(action, "T$");
    PLAN_ATOM costAtom(false, prefixedName("$costs_", action.name), action.arguments);
    if (costLevelsUsed) addTimeArgument(costAtom, level);
    addTimeArgument(costAtom, cost);
    std::string costText;
    appendCoreAtom(costText, costAtom);

    std::string weak = ":~ " + costText;
    if (startsUpper(cost)) weak += ", 0 < " + cost;
    if (startsUpper(level)) weak += ", 0 < " + level;
    weak += ". [" + text + "]";
    if (!parseString(weak)) failDeclaration(declaration);

    std::string rule = costText + " :- ";
    appendCoreAtom(rule, action);
    if (!declaration.ifPart.empty()) {
        rule += ", ";
        appendCoreLiterals(rule, declaration.ifPart);
    }
    bool nextTime = text.find("T$1") != std::string::npos;
    if (!declaration.afterPart.empty()) {
        rule += ", ";
        appendCoreLiterals(rule, declaration.afterPart);
        for (const PLAN_LITERAL& l : declaration.afterPart)
            for (const std::string& a : l.atom.arguments)
                if (a == "T$1") nextTime = true;
    }
    if (nextTime) rule += ", $nexttime(T$,T$1)";
    rule += ".\n";
    if (!parseString(rule)) failDeclaration(declaration);
}

void translateActionCosts() {
    for (const PLAN_STATEMENT& d : planDeclarations)
        if (d.costs) translateCost(d);
}

// Declared actions in declaration order: core name and arity (arguments + 1).
struct DeclaredAction {
    std::string name;
    uint32_t arity;
};

static std::vector<DeclaredAction> declaredActions() {
    std::vector<DeclaredAction> actions;
    for (uint64_t i = 0; i < actionTable.size(); ++i)
        actions.push_back({corePredicateName(actionTable.name(i)), actionTable.arity(i)});
    return actions;
}

// Projects every action instance onto $proj_action(name, arguments padded
// with 0, time) and bounds the number of distinct instances per time point.
static void constrainNumberOfActions() {
    std::ostringstream text;
    for (const DeclaredAction& a : declaredActions()) {
        text << "$proj_action(" << a.name << ",";
        for (uint32_t j = 1; j <= maxActionArity; ++j) {
            if (j < a.arity)
                text << "X" << j << ",";
            else
                text << "0,";
        }
        text << "T) :- " << a.name << "(";
        for (uint32_t j = 1; j < a.arity; ++j) text << "X" << j << ",";
        text << "T).\n";
    }
    std::string elements;
    for (uint32_t j = 1; j <= maxActionArity; ++j) elements += ",X" + std::to_string(j);
    text << ":-$actiontime(T), not " << minActionsPerTime << " <= #count{A" << elements << ":$proj_action(A"
         << elements << ",T)}";
    if (maxActionsPerTime != 0) text << "<= " << maxActionsPerTime;
    text << ".\n";
    if (!parseString(text)) internalError("constrainNumberOfActions");
}

// At most one action instance per time point: two instances of one action
// must agree on every argument, and no two different actions may meet.
static void processNoConc() {
    const std::vector<DeclaredAction> actions = declaredActions();
    for (size_t i = 0; i < actions.size(); ++i) {
        const DeclaredAction& a = actions[i];
        const int k = static_cast<int>(a.arity);
        std::ostringstream p, q;
        p << a.name << "(";
        q << a.name << "(";
        for (int v = 2 * k - 2; v >= 2; v -= 2) p << "X" << v << ",";
        for (int v = 2 * k - 3; v >= 1; v -= 2) q << "X" << v << ",";
        p << "T)";
        q << "T)";
        std::ostringstream text;
        for (int w = 2 * k - 3; w >= 1; w -= 2)
            text << ":- " << p.str() << ", " << q.str() << ", X" << w + 1 << "!= X" << w << ".\n";
        for (size_t j = i + 1; j < actions.size(); ++j) {
            const DeclaredAction& b = actions[j];
            const int kb = static_cast<int>(b.arity);
            text << ":- " << p.str() << ", " << b.name << "(";
            for (int v = 2 * k + kb - 3; v >= 2 * k - 1; --v) text << "X" << v << ", ";
            text << "T).\n";
        }
        if (text.str().empty()) continue;
        if (!parseString(text)) internalError("processNoConc");
    }
}

void constrainActionsPerTime() {
    const uint32_t minimum = minActionsPerTime;
    const uint32_t maximum = maxActionsPerTime;
    if (minimum == 0 && maximum == 0) return;
    if (minimum == 0 && maximum == 1) {
        processNoConc();
        return;
    }
    if (minimum >= 1 && maximum >= 1 && maximum < minimum) {
        std::cerr << "-planminactions: Minimum number of actions must be less than or equal to maximum number of "
                     "actions per time."
                  << std::endl;
        terminate(1);
    }
    constrainNumberOfActions();
}

}  // namespace zeb
