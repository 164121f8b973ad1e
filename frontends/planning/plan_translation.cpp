// The planning translation: the plan records, with the core program as
// background knowledge, become a time-stamped core program whose answer sets
// are the plans. Stages, in order:
//   1. background checks and the name checks;
//   2. the action graph (executability conditions between actions);
//   3. the cost rules and weak constraints (plan_action_counts.cpp);
//   4. the executability transformation when the action graph is cyclic;
//   5. typing and translation of every statement;
//   6. the bound on actions per time point (plan_action_counts.cpp);
//   7. the plan length and the time facts;
//   8. the goal;
//   9. the ground atoms $abs and $goal.
#include "frontends/planning/plan_translation.h"

#include <cctype>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "analysis/depgraph.h"
#include "core/store.h"
#include "core/errors.h"
#include "driver/grammar/named_constants.h"
#include "driver/grammar/reader.h"
#include "driver/grammar/terms.h"
#include "core/settings.h"
#include "frontends/planning/planning.h"

namespace zeb {

// Turns the recorded plan statements into core rules by two routes. Each statement is copied,
// given typing literals, written out as core text with time arguments and handed to parseString;
// the time facts and the goal are built directly as atoms and put into the program's lists. The
// stages share planStatements, which the executability step rewrites and extends before the
// statements are translated, and planLength, which has to be settled before the goal is built. An
// error found here ends the run.
static bool startsUpper(std::string_view text) {
    return !text.empty() && std::isupper(static_cast<unsigned char>(text[0]));
}

static constexpr std::string_view EXEC_PREFIX = "$exec_";

std::string corePredicateName(std::string_view name) {
    const size_t quote = name.find('"');
    if (quote == 0 || quote == std::string_view::npos) return std::string(name);
    // Only the opening quote is moved; the closing one comes along with the rest. In $exec_"a b"
    // the quote is at position 6, which gives "$exec_a b" within one pair of quotes.
    return "\"" + std::string(name.substr(0, quote)) + std::string(name.substr(quote + 1));
}

std::string prefixedName(std::string_view prefix, std::string_view name) {
    return std::string(prefix) + std::string(name);
}

void appendCoreAtom(std::string& out, const PLAN_ATOM& atom) {
    if (atom.trueNegated) out += '-';
    out += corePredicateName(atom.name);
    if (atom.arguments.empty()) return;
    out += '(';
    for (size_t i = 0; i < atom.arguments.size(); ++i) {
        if (i) out += ',';
        out += atom.arguments[i];
    }
    out += ')';
}

void appendCoreLiterals(std::string& out, const std::vector<PLAN_LITERAL>& literals) {
    for (size_t i = 0; i < literals.size(); ++i) {
        if (i) out += ", ";
        if (literals[i].naf) out += "not ";
        appendCoreAtom(out, literals[i].atom);
    }
}

static std::string keyOf(std::string_view name, size_t arity) {
    return std::string(name) + "/" + std::to_string(arity);
}

ATOM makeNullaryIdbAtom(std::string_view name) { return ATOM(keyOf(name, 0), {}, PRED_IDB); }

ATOM makeEdbAtom(std::string_view name, std::vector<TERM> arguments) {
    const size_t arity = arguments.size();
    return ATOM(keyOf(name, arity), std::move(arguments), PRED_EDB);
}

[[noreturn]] static void fail(std::string_view message) {
    std::cerr << message << std::endl;
    terminate(1);
}

// ------------------------------------------------------------ 1. checks

// The name part of a predicate key: the text before its last "/".
static std::string_view keyName(std::string_view key) {
    // The last slash is the separator, so a slash inside a quoted name stays part of the name.
    const size_t slash = key.rfind('/');
    return slash == std::string_view::npos ? key : key.substr(0, slash);
}

// The name parts of every predicate key registered so far.
static std::unordered_set<std::string_view> backgroundNames() {
    std::unordered_set<std::string_view> names;
    for (uint64_t p = 0; p < PREDICATE_TABLE.size(); ++p) names.insert(keyName(PREDICATE_TABLE.name(p)));
    return names;
}

static bool usedInBackground(const std::unordered_set<std::string_view>& background, std::string_view name) {
    return background.count(name) != 0 || background.count(complementName(name)) != 0;
}

static bool hasAggregate(const CONJUNCTION& body) {
    for (const LITERAL& l : body)
        if (l.atom.isAggregate() || l.atom.kind() == PRED_AGGREGATE) return true;
    return false;
}

// Has to run before the other stages, which add their own rules and constraints to the same lists;
// afterwards these could no longer be told from the background.
static void checkBackground() {
    if (!programWeakConstraints.empty()) fail("Background knowledge must not contain weak constraints.");
    for (const CONSTRAINT& c : programConstraints)
        if (hasAggregate(c.body)) fail("Background knowledge must not contain aggregates.");
    for (const RULE& r : programRules)
        if (r.body && hasAggregate(*r.body)) fail("Background knowledge must not contain aggregates.");
    {
        DEPGRAPH graph(programRules, {}, DG_PREDICATE_NODES | DG_WITH_NEGATION_AND_DISJUNCTION);
        graph.computeComponentFlags();
        for (unsigned c = 0; c < graph.componentCount(); ++c)
            if (graph.notStratified[c] || graph.disjunctive[c]) {
                std::cerr << "Warning: Background knowledge is either unstratified or includes disjunction."
                          << std::endl;
                break;
            }
    }
    // The plan tables hold what the plan files declared; the predicate table
    // holds only what the background registered.
    const std::unordered_set<std::string_view> background = backgroundNames();
    for (uint64_t f = 0; f < fluentTable.size(); ++f)
        if (usedInBackground(background, fluentTable.name(f)))
            fail("Predicate names used in the background knowledge can not be used as fluent names.");
    for (uint64_t a = 0; a < actionTable.size(); ++a)
        if (usedInBackground(background, actionTable.name(a)))
            fail("Predicate names used in the background knowledge can not be used as action names.");
}

// ------------------------------------------------------------ 2. action graph

static bool isActionHead(const PLAN_STATEMENT& s) { return s.head && isAction(s.head->name); }

// Builds scratch rules that never enter the program, one per positive action in the if part of a
// statement with an action head. "executable a if b" and "executable b if a" give $a :- $b and $b
// :- $a, a cycle. Arguments are left out, so the test is by action name alone.
static void buildActionGraph() {
    std::vector<RULE> edges;
    for (const PLAN_STATEMENT& s : planStatements) {
        if (!isActionHead(s)) continue;
        for (const PLAN_LITERAL& l : s.ifPart) {
            if (l.naf || !isAction(l.atom.name)) continue;
            std::vector<ATOM> head{makeNullaryIdbAtom("$" + s.head->name)};
            CONJUNCTION body;
            body.add(LITERAL(makeNullaryIdbAtom("$" + l.atom.name), false));
            edges.emplace_back(std::move(head), std::move(body));
        }
    }
    if (edges.empty()) return;
    DEPGRAPH graph(edges, {}, DG_PREDICATE_NODES);
    actionGraphCyclic = graph.isCyclic();
}

// ------------------------------------------------------------ 4. executability

// With cyclic executability conditions the actions are chosen freely and
// executability is derived: executing an action that is not executable is
// absurd.
static void transformExecutability() {
    // Example: "executable a(X) if b(X)" turns into "caused $exec_a(X) if b(X)", with "executable
    // a(X)" and "caused false after a(X), not $exec_a(X)" added. The new statements are collected
    // apart, since appending to planStatements inside the loop could invalidate s.
    std::vector<PLAN_STATEMENT> added;
    for (PLAN_STATEMENT& s : planStatements) {
        if (!isActionHead(s) || s.ifPart.empty()) continue;
        const PLAN_ATOM action = *s.head;
        PLAN_STATEMENT choice;
        choice.total = true;
        choice.head = action;
        PLAN_STATEMENT absurd;
        PLAN_ATOM exec(false, prefixedName(EXEC_PREFIX, action.name), action.arguments);
        absurd.afterPart = {PLAN_LITERAL{false, action}, PLAN_LITERAL{true, exec}};
        s.total = false;
        s.head = exec;
        added.push_back(std::move(choice));
        added.push_back(std::move(absurd));
    }
    for (PLAN_STATEMENT& s : added) planStatements.push_back(std::move(s));
}

// ------------------------------------------------------------ 5. statements

static bool hasExecPrefix(std::string_view name) { return name.starts_with(EXEC_PREFIX); }

// The first declaration of each declared name, by name; filled while the
// statements are translated (the declarations do not change meanwhile).
static std::unordered_map<std::string_view, const PLAN_STATEMENT*> declarationIndex;

// try_emplace keeps the first entry, so a repeated declaration is ignored, as in the linear search
// of declarationOf. Keys and pointers refer into planDeclarations, which must not grow until the
// index is cleared.
static void indexDeclarations() {
    declarationIndex.clear();
    for (const PLAN_STATEMENT& d : planDeclarations) declarationIndex.try_emplace(d.head->name, &d);
}

static const PLAN_STATEMENT* declarationOf(std::string_view name) {
    // An $exec_ atom has the arguments of its action, so it is typed by the action's declaration.
    if (hasExecPrefix(name)) name.remove_prefix(EXEC_PREFIX.size());
    if (declarationIndex.empty()) {
        for (const PLAN_STATEMENT& d : planDeclarations)
            if (d.head->name == name) return &d;
        return nullptr;
    }
    auto it = declarationIndex.find(name);
    return it == declarationIndex.end() ? nullptr : it->second;
}

// Typed atoms are those whose variables may lack a binding: the head and default-negated literals.
// In C a rule with a head also has its positive if literals typed, because translateStatement
// turns them into default-negated ones. They are collected as copies, since s.ifPart grows while
// they are worked through.
void addTypingLiterals(PLAN_STATEMENT& s) {
    const bool languageC = FRONTEND_MODE == 6;
    std::vector<PLAN_ATOM> typed;
    if (s.head) typed.push_back(*s.head);
    for (const PLAN_LITERAL& l : s.ifPart)
        if (isFluent(l.atom.name) && (l.naf || (s.head && languageC))) typed.push_back(l.atom);
    for (const PLAN_LITERAL& l : s.afterPart)
        if ((isAction(l.atom.name) || isFluent(l.atom.name)) && l.naf) typed.push_back(l.atom);

    // Variables of a requires list that the declared atom does not bind are
    // renamed apart per typed atom. The new names carry "$", which no plan
    // text can contain, so they never meet a variable of the statement.
    std::map<std::string, size_t> atomNumbers;
    for (const PLAN_ATOM& a : typed) {
        const PLAN_STATEMENT* declaration = declarationOf(a.name);
        if (!declaration) continue;
        std::string atomText;
        // The sign is dropped from the key, so p(X) and -p(X) get the same number and with it the
        // same renamed variables; the first distinct atom gets 0.
        appendCoreAtom(atomText, PLAN_ATOM(false, a.name, a.arguments));
        const size_t number = atomNumbers.try_emplace(atomText, atomNumbers.size()).first->second;
        const std::vector<std::string>& declared = declaration->head->arguments;
        for (const PLAN_LITERAL& r : declaration->ifPart) {
            PLAN_LITERAL typing = r;
            // Example: with on(B,L) declared as requiring loc(L,K), the typed atom on(a,X)
            // numbered 0 yields loc(X,V$K$0). Constants and "_" stay as written.
            for (std::string& argument : typing.atom.arguments) {
                bool replaced = false;
                for (size_t i = 0; i < a.arguments.size() && i < declared.size(); ++i)
                    if (argument == declared[i]) {
                        argument = a.arguments[i];
                        replaced = true;
                        // Stops at the first match, as the new text may equal a later declared
                        // name: for p(X,Y) used as p(Y,X), going on would turn X into Y and then
                        // back into X.
                        break;
                    }
                if (!replaced && startsUpper(argument))
                    argument = "V$" + argument + "$" + std::to_string(number);
            }
            s.ifPart.push_back(std::move(typing));
        }
    }
}

static PLAN_ATOM complementOf(PLAN_ATOM atom) {
    atom.trueNegated = !atom.trueNegated;
    return atom;
}

bool translateStatement(const PLAN_STATEMENT& s) {
    const bool languageC = FRONTEND_MODE == 6;
    // Time of the head and the if part; after literals are at T$, the point before. In K, "caused
    // p(X) after m(X)" becomes p(X,T$1) :- m(X,T$), $nexttime(T$,T$1), requires literals aside.
    const std::string t = s.initially ? "0" : "T$1";
    std::string head;
    bool actionLike = false;
    if (s.head) {
        actionLike = isAction(s.head->name) || hasExecPrefix(s.head->name);
        PLAN_ATOM h = *s.head;
        addTimeArgument(h, t);
        appendCoreAtom(head, h);
        // The complement is taken from h after the time was added, so both sides carry it:
        // p(X,T$1) v -p(X,T$1).
        if (s.total) {
            head += " v ";
            appendCoreAtom(head, complementOf(h));
        }
    }

    std::vector<PLAN_LITERAL> ifLiterals = s.ifPart;
    for (PLAN_LITERAL& l : ifLiterals) {
        const bool action = isAction(l.atom.name);
        // Also applies to a statement without a head, where actionLike stays false; only heads
        // that are actions or $exec_ atoms may depend on actions at the same time point.
        if (action && !actionLike) fail("Actions must not be used in the if-part of causation rules.");
        if (!action && !isFluent(l.atom.name)) continue;
        if (languageC && s.head) {
            // In C a condition holds unless its complement is caused.
            l.naf = !l.naf;
            // So p becomes not -p, and not p becomes -p.
            l.atom.trueNegated = !l.atom.trueNegated;
        }
        addTimeArgument(l.atom, t);
    }
    std::vector<PLAN_LITERAL> afterLiterals = s.afterPart;
    // The $exec_ test is needed for the constraints that transformExecutability adds, whose after
    // part holds such an atom.
    for (PLAN_LITERAL& l : afterLiterals)
        if (isAction(l.atom.name) || isFluent(l.atom.name) || hasExecPrefix(l.atom.name))
            addTimeArgument(l.atom, "T$");

    std::string body;
    appendCoreLiterals(body, ifLiterals);
    if (!afterLiterals.empty()) {
        if (!body.empty()) body += ", ";
        appendCoreLiterals(body, afterLiterals);
    }
    // The added time atom binds T$1, and T$ as well when there is an after part. Without it
    // "executable a" would have a time variable in its head that nothing binds.
    if (s.head || !ifLiterals.empty() || !afterLiterals.empty()) {
        if (!body.empty()) body += ", ";
        if (!afterLiterals.empty())
            body += "$nexttime(T$," + t + ")";
        else if (actionLike)
            body += "$actiontime(" + t + ")";  // actions happen before the last time point
        else
            body += "$time(" + t + ")";
    }

    bool absurd = false;
    // A statement that only forbids a transition gets the head $abs, so that the secure check has
    // an atom to look for. When PLANNING_MODE has the bit of value 2 set, the head stays empty and
    // the text is an ordinary constraint.
    if (!s.head && s.ifPart.empty() && (PLANNING_MODE & 2) == 0) {
        head = "$abs";
        absurd = true;
    }
    if (!parseString(head + " :- " + body + ".")) {
        std::ostringstream shown;
        printPlanStatement(shown, s);
        std::cerr << "Error while translating rule:\n   " << shown.str() << std::endl;
        terminate(1);
    }
    return absurd;
}

// ------------------------------------------------------------ 7. time

static void addTimeFacts() {
    // A length given with the goal takes precedence over the value planLength already has.
    if (goalPlanLength >= 0) {
        planLength = goalPlanLength;
    } else if (planLength < 0) {
        planLength = 0;
        std::cerr << "Warning: No plan length given. Plan length defaults to zero." << std::endl;
    }
    if (largestIntegerRead < planLength) largestIntegerRead = planLength;
    if (maxInt != -1 && maxInt < planLength) std::cerr << "Warning: #maxint is smaller than plan length." << std::endl;
    for (int i = 0; i <= planLength; ++i) {
        edbFacts.insert(makeEdbAtom("$time", {TERM::ofInteger(i)}));
        // The last point has no successor and allows no action. Length 2 gives $time 0 to 2,
        // $actiontime 0 and 1, $nexttime (0,1) and (1,2); length 0 gives only $time(0).
        if (i == planLength) break;
        edbFacts.insert(makeEdbAtom("$actiontime", {TERM::ofInteger(i)}));
        edbFacts.insert(makeEdbAtom("$nexttime", {TERM::ofInteger(i), TERM::ofInteger(i + 1)}));
    }
}

// ------------------------------------------------------------ 8. goal

static TERM goalTerm(const std::string& text, std::map<std::string, uint32_t>& variables, uint32_t& next) {
    // Each "_" takes a new number while a named variable keeps its first one: in p(X,_), q(_,X)
    // they are 0, 1, 2 and 0.
    if (text == "_") return TERM::variable(next++);
    if (startsUpper(text)) {
        auto [it, inserted] = variables.try_emplace(text, next);
        if (inserted) ++next;
        return TERM::variable(it->second);
    }
    if (std::isdigit(static_cast<unsigned char>(text[0])))
        return TERM::ofInteger(static_cast<int32_t>(std::strtoul(text.c_str(), nullptr, 10)));
    return makeConstant(text);
}

static void translateGoal() {
    if (!planGoal) fail("No goal query has been specified.");
    // Every goal literal gets the plan length as its last argument below, and background
    // predicates have no place for a time.
    for (const PLAN_LITERAL& l : *planGoal)
        if (!isFluent(l.atom.name)) fail("Only fluent literals allowed in planning goal queries.");

    const ATOM goal = makeNullaryIdbAtom("$goal");
    CONJUNCTION notGoal;
    // The constraint :- not $goal rejects answer sets that miss the goal. buildPlanProgram
    // recognises it by $goal being its first literal.
    notGoal.add(LITERAL(goal, true));
    programConstraints.emplace_back(std::move(notGoal), false);

    std::map<std::string, uint32_t> variables;
    uint32_t next = 0;
    CONJUNCTION body;
    for (const PLAN_LITERAL& l : *planGoal) {
        std::vector<TERM> args;
        for (const std::string& a : l.atom.arguments) args.push_back(goalTerm(a, variables, next));
        args.push_back(TERM::ofInteger(planLength));
        const std::string key = keyOf(l.atom.name, args.size());
        ATOM atom = l.atom.trueNegated ? makeTrueNegationAtom(key, std::move(args)) : ATOM(key, std::move(args), PRED_IDB);
        body.add(LITERAL(std::move(atom), l.naf));
    }
    // This rule bypasses parseString, so its safety is tested here; "not p(X)" alone fails, as
    // nothing binds X.
    if (!body.isSafe()) {
        std::cerr << "Goal query is not safe:\n   ";
        std::ostringstream shown;
        printPlanLiterals(shown, *planGoal);
        std::cerr << shown.str() << "? (" << planLength << ")" << std::endl;
        terminate(1);
    }
    // For the goal p(a) and length 3 this is $goal :- p(a,3).
    programRules.emplace_back(std::vector<ATOM>{goal}, std::move(body));
}

// ------------------------------------------------------------ entry points

void translatePlanningProblem() {
    checkBackground();
    buildActionGraph();
    translateActionCosts();
    // Comes after the graph is built, as the rewritten heads no longer count as actions, and
    // before the loop, which has to translate the added statements too.
    if (actionGraphCyclic) transformExecutability();
    indexDeclarations();
    bool absurdHeads = false;
    for (size_t i = 0; i < planStatements.size(); ++i) {
        // Works on a copy, so the typing literals never reach planStatements.
        PLAN_STATEMENT s = planStatements[i];
        addTypingLiterals(s);
        if (translateStatement(s)) absurdHeads = true;
    }
    declarationIndex.clear();
    // The ground program on its own must respect what "$abs" stands for:
    // an absurd transition is no plan.
    if (absurdHeads && !parseString(":- $abs.")) internalError("translatePlanningProblem");
    constrainActionsPerTime();
    addTimeFacts();
    translateGoal();
    // Gives $abs an entry in the ground atom table even when no rule has it as head.
    internGroundAtom(makeNullaryIdbAtom("$abs"));
    internGroundAtom(makeNullaryIdbAtom("$goal"));
}

}  // namespace zeb
