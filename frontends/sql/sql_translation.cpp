// Translation of SELECT blocks into rules. Each block becomes one rule the
// moment it has been read:
//  1. the select items are resolved to bindings (the head arguments);
//  2. the WHERE condition merges the bindings that it equates;
//  3. the head is the current head name over the select bindings, the body
//     one atom per correlation that has a bound attribute;
//  4. the block's tables are emptied for the next block.
#include "frontends/sql/sql_translation.h"

#include <algorithm>
#include <iostream>
#include <unordered_set>

#include "core/store.h"
#include "core/errors.h"
#include "frontends/frontend_predicates.h"

namespace zeb {

std::map<std::string, std::vector<std::string>> relationSchemas;
std::multimap<std::string, std::string> attributeRelations;
std::map<std::string, std::string> correlationRelations;
std::multimap<std::string, std::string> activeCorrelations;
SSC_BindingMap attributeBindings;
std::vector<SSC_Binding*> selectBindings;
std::vector<std::string> headPredicateStack;
std::string firstQueryName;

namespace sql_translation {

static const char* const HEAD_PREFIX = "sql2dl__intern";
// Statement numbers run on over all files of a run, so that two files never
// share a head predicate.
static uint32_t nextStatementNumber = 0;
SSC_NameCounter variableCounter{"X", 0};
// Whether each correlation of the block was written as an alias.
static std::map<std::string, bool> correlationAliased;
// The attributes of each relation of relationSchemas, to be looked up.
static std::map<std::string, std::unordered_set<std::string>> schemaAttributes;

[[noreturn]] static void fail(int status) { exitProcess(status); }

static void printStatementLine() { std::cerr << "In statement ending at line " << currentLine << ":\n"; }
static void printAtLine() { std::cerr << "At line " << currentLine << ":\n"; }

static std::string headName(uint32_t number) { return HEAD_PREFIX + std::to_string(number); }

static void clearBlockTables() {
    activeCorrelations.clear();
    correlationRelations.clear();
    correlationAliased.clear();
    attributeBindings.clear();
    variableCounter.next = 0;
    selectBindings.clear();
}

void beginFile() {
    relationSchemas.clear();
    schemaAttributes.clear();
    attributeRelations.clear();
    clearBlockTables();
    headPredicateStack.clear();
    headPredicateStack.push_back(headName(nextStatementNumber));
    firstQueryName = headPredicateStack.back();
}

void endFile() {
    relationSchemas.clear();
    schemaAttributes.clear();
    attributeRelations.clear();
    clearBlockTables();
    headPredicateStack.clear();
}

void nextStatement() {
    ++nextStatementNumber;
    headPredicateStack.push_back(headName(nextStatementNumber));
}

void recordSchema(const std::string& relation, const std::vector<std::string>& attributes) {
    relationSchemas[relation] = attributes;
    schemaAttributes[relation] = std::unordered_set<std::string>(attributes.begin(), attributes.end());
    for (const std::string& a : attributes) attributeRelations.emplace(a, relation);
}

static bool isPredicateName(const std::string& name) {
    for (uint64_t p = 0; p < PREDICATE_TABLE.size(); ++p)
        if (PREDICATE_TABLE.shortName(p) == name) return true;
    return false;
}

void beginWithItem(const std::string& name, const std::vector<std::string>& columns) {
    // A WITH item that reused a name would silently add rules to an existing
    // relation instead of defining a new one.
    if (relationSchemas.count(name) || isPredicateName(name)) {
        printAtLine();
        std::cerr << "Error: WITH item " << name << " redefines an existing relation." << std::endl;
        fail(1);
    }
    recordSchema(name, columns);
    headPredicateStack.push_back(name);
}

void endWithItem() { headPredicateStack.pop_back(); }

void registerCorrelation(const std::string& correlation, const std::string& relation, bool aliased) {
    auto known = correlationAliased.find(correlation);
    if (known != correlationAliased.end()) {
        std::cerr << "At Selectlist on line " << currentLine << ":\n"
                  << "Error: Correlation " << correlation << " already exists.\n";
        const bool earlierAliased = known->second;
        if (!aliased && !earlierAliased)
            std::cerr << "       You probably have the same relation twice in your selectlist,\n"
                      << "       without defining aliases\n";
        else if (!aliased)
            std::cerr << "       You've used this unaliased relation as a correlation before.\n";
        else if (!earlierAliased)
            std::cerr << "       You've used this correlation as an unaliased relation before.\n";
        std::cerr << std::flush;
        fail(8);
    }
    correlationAliased[correlation] = aliased;
    correlationRelations[correlation] = relation;
    activeCorrelations.emplace(relation, correlation);
}

static std::vector<std::string> correlationsOf(const std::string& relation) {
    std::vector<std::string> result;
    auto [from, to] = activeCorrelations.equal_range(relation);
    for (auto it = from; it != to; ++it) result.push_back(it->second);
    return result;
}

static void printRelationLines(const std::string& relation, const std::vector<std::string>& correlations) {
    std::cerr << "       Relation:\n         " << relation << "\n       Correlation(s):\n";
    for (const std::string& c : correlations) std::cerr << "         " << c << "\n";
}

std::string resolveAttribute(const std::string& attribute) {
    // The relations that have the attribute, each once, in declaration order.
    std::vector<std::string> relations;
    auto [from, to] = attributeRelations.equal_range(attribute);
    for (auto it = from; it != to; ++it)
        if (std::find(relations.begin(), relations.end(), it->second) == relations.end())
            relations.push_back(it->second);
    if (relations.empty()) {
        std::cerr << "Error: reference to undefined attribute '" << attribute << "'" << std::endl;
        fail(1);
    }
    std::vector<std::string> active;
    for (const std::string& r : relations)
        if (activeCorrelations.count(r)) active.push_back(r);
    if (active.empty()) {
        printAtLine();
        std::cerr << "Error: Attribute '" << attribute << "' doesn't occur in any active relation" << std::endl;
        fail(2);
    }
    const std::string& first = active.front();
    const std::vector<std::string> firstCorrelations = correlationsOf(first);
    bool ambiguous = false;
    if (firstCorrelations.size() >= 2) {
        printStatementLine();
        std::cerr << "Error: Attribute '" << attribute << "' is ambiguous.\n"
                  << "       There are several Correlation names for a matching relation\n"
                  << "       You'll have to qualify the attribute.\n"
                  << "       Relation:\n         " << first << "\n       Correlations:\n";
        for (const std::string& c : firstCorrelations) std::cerr << "         " << c << "\n";
        ambiguous = true;
    }
    if (active.size() >= 2) {
        if (ambiguous) {
            std::cerr << "       There are even other relations having the same attribute:\n";
        } else {
            printStatementLine();
            std::cerr << "Error: Attribute '" << attribute << "' is ambiguous.\n"
                      << "       You'd better qualifiy it.\n"
                      << "       Candidate relations/correlations are:\n";
        }
        printRelationLines(first, {firstCorrelations.front()});
        for (size_t i = 1; i < active.size(); ++i) printRelationLines(active[i], correlationsOf(active[i]));
        std::cerr << std::flush;
        fail(ambiguous ? 1 : 2);
    }
    if (ambiguous) {
        std::cerr << std::flush;
        fail(1);
    }
    return firstCorrelations.front();
}

// The correlation of a column reference (resolved in place when it is
// empty), known to the block and having the attribute; its binding is found
// or made.
static SSC_Binding* bindColumn(std::string& correlation, const std::string& attribute) {
    if (correlation.empty()) correlation = resolveAttribute(attribute);
    auto relation = correlationRelations.find(correlation);
    if (relation == correlationRelations.end()) {
        printAtLine();
        std::cerr << "Error: Correlation " << correlation << " doesn't exist in the current context."
                  << std::endl;
        fail(9);
    }
    // A body atom carries only the attributes of its relation's schema: a
    // binding of any other attribute would leave its variable unbound.
    auto schema = schemaAttributes.find(relation->second);
    if (schema == schemaAttributes.end() || !schema->second.count(attribute)) {
        printAtLine();
        std::cerr << "Error: Relation " << relation->second << " (correlation " << correlation
                  << ") has no attribute '" << attribute << "'." << std::endl;
        fail(1);
    }
    if (SSC_Binding* found = attributeBindings.find(correlation, attribute)) return found;
    attributeBindings.bind(correlation, attribute, SSC_Binding::ofVariable(variableCounter.freshNumber()));
    SSC_Binding* made = attributeBindings.find(correlation, attribute);
    if (!made) {
        printStatementLine();
        std::cerr << "Internal Error: A Binding just registered for a scalar value wasn't found again." << std::endl;
        fail(5);
    }
    return made;
}

[[noreturn]] static void undefinedNodeType() {
    std::cerr << "In statement ending at line " << currentLine << ":\n"
              << "Internal Error: Undefined SSC_Tree Nodetype" << std::flush;
    fail(5);
}

[[noreturn]] static void refuseOperator() {
    printStatementLine();
    std::cerr << "Error: Operators other than = and AND are not supported yet." << std::endl;
    fail(4);
}

[[noreturn]] static void refuseComplexSelectItem() {
    printStatementLine();
    std::cerr << "Error: Complex select lists not supported yet." << std::endl;
    fail(4);
}

}  // namespace sql_translation

void SSC_RelSpec::resolveSelectItem() { selectBindings.push_back(sql_translation::bindColumn(correlation, attribute)); }

void SSC_Operator::resolveSelectItem() { sql_translation::refuseComplexSelectItem(); }

namespace sql_translation {

SSC_Binding* resolveScalar(const SSC_Tree& tree) {
    if (tree.empty()) undefinedNodeType();
    if (tree.node->kind == SSC_Node::REL_SPEC) {
        auto& column = static_cast<SSC_RelSpec&>(*tree.node);
        return bindColumn(column.correlation, column.attribute);
    }
    if (tree.node->kind != SSC_Node::OPERATOR) undefinedNodeType();
    const int32_t op = static_cast<const SSC_Operator&>(*tree.node).op;
    if (op == SSC_EQUAL || op == SSC_AND) {
        printStatementLine();
        std::cerr << "Error: Boolean operator encountered where scalar was expected." << std::endl;
        fail(6);
    }
    refuseOperator();
}

// The conditions of a WHERE part, from left to right: an AND chain is as
// deep as it is long, so its operands wait on a stack of their own, and its
// equations are merged in one batch.
void evaluateCondition(const SSC_Tree& tree) {
    SSC_MergeBatch equations(attributeBindings);
    std::vector<const SSC_Tree*> pending{&tree};
    while (!pending.empty()) {
        const SSC_Tree& t = *pending.back();
        pending.pop_back();
        if (t.empty()) undefinedNodeType();
        if (t.node->kind == SSC_Node::REL_SPEC) {
            printStatementLine();
            std::cerr << "Error: Scalar value encountered where boolean was expected." << std::endl;
            fail(7);
        }
        if (t.node->kind != SSC_Node::OPERATOR) undefinedNodeType();
        const int32_t op = static_cast<const SSC_Operator&>(*t.node).op;
        if (op == SSC_EQUAL) {
            SSC_Binding* left = resolveScalar(*t.left);
            SSC_Binding* right = resolveScalar(*t.right);
            equations.merge(*left, *right);
            continue;
        }
        if (op != SSC_AND) refuseOperator();
        pending.push_back(t.right.get());
        pending.push_back(t.left.get());
    }
    equations.finish();
}

static TERM termOf(const SSC_Binding& b) {
    return b.isVariable ? TERM::variable(b.variable) : makeConstant(b.constant);
}

std::vector<ATOM> buildHeadAtom(const std::vector<SSC_Binding*>& bindings, const std::string& head) {
    std::vector<TERM> args;
    for (const SSC_Binding* b : bindings) args.push_back(termOf(*b));
    const size_t arity = args.size();
    std::vector<ATOM> atoms;
    // A head over a predicate that the program files gave facts makes it
    // derived, as a rule in a program file would.
    atoms.emplace_back(predicateKey(head, arity), std::move(args), PRED_UNKNOWN);
    makeIDB(atoms.back());
    return atoms;
}

void buildBodyAtom(const std::string& correlation, CONJUNCTION& body) {
    const std::string& relation = correlationRelations[correlation];
    const SSC_BindingMap::Attributes& bound = attributeBindings.correlations().at(correlation);
    std::vector<TERM> args;
    auto schema = relationSchemas.find(relation);
    if (schema != relationSchemas.end())
        for (const std::string& attribute : schema->second) {
            auto b = bound.find(attribute);
            args.push_back(b != bound.end() ? termOf(b->second) : TERM::variable(variableCounter.freshNumber()));
        }
    const size_t arity = args.size();
    body.add(LITERAL(ATOM(predicateKey(relation, arity), std::move(args), PRED_UNKNOWN), false));
}

void translateSelectBlock(const std::string& head) {
    // A WITH item's blocks must deliver as many values as the item has
    // columns: the readers of the item see exactly those columns.
    auto columns = relationSchemas.find(head);
    if (columns != relationSchemas.end() && !columns->second.empty() &&
        columns->second.size() != selectBindings.size()) {
        printStatementLine();
        std::cerr << "Error: WITH item " << head << " has " << columns->second.size()
                  << " columns, but its query selects " << selectBindings.size() << "." << std::endl;
        fail(1);
    }
    std::vector<ATOM> headAtoms = buildHeadAtom(selectBindings, head);
    CONJUNCTION body;
    for (const auto& entry : attributeBindings.correlations()) buildBodyAtom(entry.first, body);
    programRules.emplace_back(std::move(headAtoms), std::move(body));
}

void endSelectBlock(SSC_SelectList& selectList, const SSC_Tree& where) {
    selectBindings.reserve(selectList.size());
    std::string correlation;
    for (const SSC_SelectList::Item& item : selectList.items()) {
        if (item.isExpression()) refuseComplexSelectItem();
        correlation = selectList.name(item.correlation);
        selectBindings.push_back(bindColumn(correlation, selectList.name(item.attribute)));
    }
    selectList.release();
    if (!where.empty()) evaluateCondition(where);
    translateSelectBlock(headPredicateStack.back());
    clearBlockTables();
}

void refuseUnsupported(const std::string& what) {
    printAtLine();
    std::cerr << "Error: " << what << std::endl;
    fail(4);
}

void refuseComparison() {
    std::cerr << "Comparison operators other than = are not supported yet" << std::endl;
    fail(4);
}

void warnAllQuantifier() { std::cerr << "Warning: ALL: Datalog doesn't support duplicates" << std::flush; }

}  // namespace sql_translation
}  // namespace zeb
