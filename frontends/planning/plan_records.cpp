// The plan records: the tables and lists the plan reader fills, the two
// recording functions with their checks, and the plan-syntax printers.
#include "frontends/planning/plan_records.h"

#include <cctype>

#include "core/errors.h"

namespace zeb {

// Keeps what the plan reader has recorded in shared globals and checks each record as it comes in.
// A declaration enters its name in one of the two tables and its full text in planDeclarations; a
// causation statement goes to planStatements. Because statements are tested against the fluent
// table at the moment they are recorded, a fluent has to be declared before a statement causes it.
// The printers choose their keywords by looking names up in the same tables.
PREDICATE_TABLE_TYPE actionTable;
PREDICATE_TABLE_TYPE fluentTable;
std::vector<PLAN_STATEMENT> planDeclarations;
std::vector<PLAN_STATEMENT> planStatements;
std::optional<std::vector<PLAN_LITERAL>> planGoal;
int goalPlanLength = -1;
uint32_t maxActionArity = 0;
bool costsUsed = false;
bool costLevelsUsed = false;
bool inInitiallySection = false;
int declarationSection = 0;
bool timeKeywordAllowed = false;
bool actionGraphCyclic = false;

void resetPlanRecords() {
    actionTable = PREDICATE_TABLE_TYPE();
    fluentTable = PREDICATE_TABLE_TYPE();
    planDeclarations.clear();
    planStatements.clear();
    planGoal.reset();
    goalPlanLength = -1;
    maxActionArity = 0;
    costsUsed = costLevelsUsed = false;
    inInitiallySection = false;
    declarationSection = 0;
    timeKeywordAllowed = false;
    actionGraphCyclic = false;
}

// Returns to the caller after counting, so one declaration with two faults raises parseErrorCount
// by two.
void reportPlanError(std::string_view message) {
    parseError(message);
    ++parseErrorCount;
}

static bool startsUpper(std::string_view text) {
    // The cast matters: std::isupper is undefined for a negative char, which a non-ASCII byte can
    // be. Empty text counts as not upper-case.
    return !text.empty() && std::isupper(static_cast<unsigned char>(text[0]));
}

void printPlanAtom(std::ostream& os, const PLAN_ATOM& atom) {
    if (atom.trueNegated) os << '-';
    os << atom.name;
    if (atom.arguments.empty()) return;
    os << '(';
    for (size_t i = 0; i < atom.arguments.size(); ++i) os << (i ? "," : "") << atom.arguments[i];
    os << ')';
}

void printPlanLiterals(std::ostream& os, const std::vector<PLAN_LITERAL>& literals) {
    for (size_t i = 0; i < literals.size(); ++i) {
        if (i) os << ',';
        if (literals[i].naf) os << "not ";
        printPlanAtom(os, literals[i].atom);
    }
}

// The time goes last, after the declared arguments: on(a,b) with T$1 becomes on(a,b,T$1). atomTime
// in the secure check reads it back from that position.
void addTimeArgument(PLAN_ATOM& atom, std::string_view text) { atom.arguments.emplace_back(text); }

std::vector<std::string> makeArgumentList(std::string t1, std::optional<std::string> t2,
                                          std::optional<std::string> t3) {
    std::vector<std::string> list{std::move(t1)};
    if (t2) list.push_back(std::move(*t2));
    if (t3) list.push_back(std::move(*t3));
    return list;
}

std::string complementName(std::string_view name) { return "-" + std::string(name); }

// Looks up the bare name, so a use with another number of arguments still counts as a fluent; the
// sign is kept apart in PLAN_ATOM::trueNegated.
bool isFluent(std::string_view name) { return fluentTable.find(name).ok; }
bool isAction(std::string_view name) { return actionTable.find(name).ok; }

void declareActionOrFluent(const PLAN_ATOM& atom, const std::vector<PLAN_LITERAL>& requiresPart,
                           const std::optional<std::string>& costs, const std::vector<PLAN_LITERAL>& wherePart) {
    if (costs && declarationSection == 1) reportPlanError("Costs not allowed for fluents");
    // Whatever lacks a leading capital is reported here, "_" and integers included, because
    // addTypingLiterals later matches these names against the requires part.
    for (const std::string& argument : atom.arguments)
        if (!startsUpper(argument)) reportPlanError("Only variables allowed in action/fluent declaration");
    // A capitalised name would be read as a variable in the generated rules.
    if (startsUpper(atom.name)) reportPlanError("Action/Fluent names must begin with a lower-case letter or a quote");
    // Has to run before the insertion below, or a name would be found in use by its own
    // declaration. Both tables are searched, so a name shared by a fluent and an action is
    // reported as well.
    if (isFluent(atom.name) || isAction(atom.name)) reportPlanError("Action/Fluent name already in use");
    const uint32_t declared = static_cast<uint32_t>(atom.arguments.size());
    if (declarationSection == 1) {
        // One more than declared, for the time argument that the translation appends: on(B,L) is
        // entered with arity 3.
        fluentTable.insert(atom.name, declared + 1, PRED_IDB);
    } else {
        actionTable.insert(atom.name, declared + 1, PRED_IDB);
        if (declared > maxActionArity) maxActionArity = declared;
    }
    PLAN_STATEMENT record;
    record.declaration = true;
    record.total = true;
    record.head = atom;
    record.ifPart = requiresPart;
    record.afterPart = wherePart;
    record.costs = costs;
    planDeclarations.push_back(std::move(record));
}

void addCausationStatement(const std::optional<PLAN_ATOM>& head, const std::vector<PLAN_LITERAL>& ifPart,
                           const std::vector<PLAN_LITERAL>& afterPart, bool total) {
    if (!head && ifPart.empty() && afterPart.empty()) reportPlanError("Empty rules not allowed");
    if (!afterPart.empty() && inInitiallySection) reportPlanError("No dynamic rules allowed in initial section");
    // A total head is exempt because an executable statement arrives with total set and an action
    // as its head.
    if (head && !total && !isFluent(head->name)) reportPlanError("Only fluents can be caused");
    PLAN_STATEMENT record;
    record.initially = inInitiallySection;
    record.total = total;
    record.head = head;
    record.ifPart = ifPart;
    record.afterPart = afterPart;
    planStatements.push_back(std::move(record));
}

void printPlanStatement(std::ostream& os, const PLAN_STATEMENT& s) {
    if (s.head) {
        if (s.declaration)
            os << (isFluent(s.head->name) ? "fluents: " : "actions: ");
        else if (!s.total)
            os << "caused ";
        else
            os << (isFluent(s.head->name) ? "total " : "executable ");
        printPlanAtom(os, *s.head);
    } else {
        os << "caused false";
    }
    if (!s.ifPart.empty()) {
        os << (s.declaration ? " requires " : " if ");
        printPlanLiterals(os, s.ifPart);
    }
    if (s.declaration && s.costs) {
        // Without cost levels the text is cut at the colon, so "3:1" prints as "3"; a text with no
        // colon is printed whole, since find then returns npos.
        os << " costs " << (costLevelsUsed ? *s.costs : s.costs->substr(0, s.costs->find(':')));
        if (!s.afterPart.empty()) {
            os << " where ";
            printPlanLiterals(os, s.afterPart);
        }
    } else if (!s.afterPart.empty()) {
        os << (s.declaration ? " where " : " after ");
        printPlanLiterals(os, s.afterPart);
    }
    os << '.';
}

}  // namespace zeb
