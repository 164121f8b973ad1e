// Answer rows of the first SQL query and the front-end's own notation of the
// rule of the current SELECT block.
#include "frontends/sql/sql_printers.h"

#include <iostream>

#include "core/print.h"
#include "core/errors.h"
#include "frontends/sql/sql_translation.h"

// Turns the SQL front-end's shared tables into text. The answer printer needs only firstQueryName,
// which endFile leaves set, so it still works once a file's other tables are emptied. The rule
// printers walk from the correlations through their relation and schema to the bindings, so they
// must run before the block's tables are cleared.
extern char* sqlyytext;

namespace zeb {

// Integers and constants of at most seven characters end before the next
// tab stop of eight, so they get a second tab.
static bool isShortValue(const TERM& t) {
    // A seven-character constant reaches column 8 with one tab and 16 with the second; an
    // eight-character one reaches 16 with a single tab.
    return t.isInteger() || (t.isConstant() && CONSTANT_TABLE[t.value].size() <= 7);
}

void printQueryAnswer(const PREDICATE_ATOM_SETS& atomSets) {
    std::string row;
    for (size_t p = 0; p < atomSets.predicateCount(); ++p) {
        const ATOM_SET* set = atomSets.setOf(static_cast<uint32_t>(p));
        // The head name carries no arity, so it is compared with the short name, not the
        // predicate's key.
        if (set->empty() || PREDICATE_TABLE.shortName(p) != firstQueryName) continue;
        for (const ATOM& atom : *set) {
            row.clear();
            for (const TERM& t : atom.args) {
                appendTerm(row, t);
                if (isShortValue(t)) row += '\t';
                row += '\t';
            }
            row += '\n';
            std::cout << row << std::flush;
        }
    }
}

static void printBindingValue(std::ostream& os, const SSC_Binding& b) {
    if (b.isVariable)
        os << 'X' << b.variable;
    else
        os << b.constant;
}

void SSC_BindingMap::printBinding(std::ostream& os, const std::string& correlation, const std::string& attribute) {
    if (const SSC_Binding* b = find(correlation, attribute))
        printBindingValue(os, *b);
    else
        os << sql_translation::variableCounter.freshName();
}

void printBodyAtom(std::ostream& os, const std::string& correlation) {
    // The correlation must be registered, as operator[] would insert an empty relation for an
    // unknown one.
    const std::string& relation = correlationRelations[correlation];
    os << "    " << relation;
    auto schema = relationSchemas.find(relation);
    if (schema == relationSchemas.end() || schema->second.empty()) return;
    os << '(';
    for (size_t i = 0; i < schema->second.size(); ++i) {
        if (i) os << ", ";
        attributeBindings.printBinding(os, correlation, schema->second[i]);
    }
    os << ')';
}

void printSelectRule(std::ostream& os) {
    // Holds just correlations with a bound attribute; a relation that no column reference touches
    // yields no body atom.
    const auto& correlations = attributeBindings.correlations();
    if (correlations.empty()) {
        os << ".\n";
        return;
    }
    os << " :-\n";
    bool first = true;
    for (const auto& entry : correlations) {
        if (!first) os << ",\n";
        printBodyAtom(os, entry.first);
        first = false;
    }
    os << ".\n";
}

void printSelectBindings(std::ostream& os, std::string_view separator, std::string_view open,
                         std::string_view close) {
    if (selectBindings.empty()) return;
    os << open;
    for (size_t i = 0; i < selectBindings.size(); ++i) {
        if (i) os << separator;
        printBindingValue(os, *selectBindings[i]);
    }
    os << close;
}

void printSqlScanError(std::string_view message) {
    // Streaming a null char pointer is undefined, hence the empty text before a token exists.
    std::cout << currentLine << ": " << message << " at " << (sqlyytext ? sqlyytext : "") << '\n' << std::flush;
}

}  // namespace zeb
