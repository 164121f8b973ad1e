// The SQL printers: answer rows with their tab alignment, the rule of the
// current block in the front-end's notation, and scanner messages.
#include <gtest/gtest.h>

#include <sstream>

#include "core/print.h"
#include "core/store.h"
#include "core/errors.h"
#include "frontends/sql/sql_printers.h"
#include "frontends/sql/sql_translation.h"

// Text of the SQL scanner's current token. It is declared at global scope, outside zeb, so that
// the scan error test can point it at a buffer of its own.
extern char* sqlyytext;

namespace zeb {
namespace {

// The printers work from global tables, so both SetUp and TearDown clear them. Restarting the
// variable counter at 0 keeps names such as X1 predictable whichever test ran before.
struct SqlPrinters : ::testing::Test {
    void SetUp() override {
        firstQueryName = "sql2dl__intern0";
        relationSchemas.clear();
        correlationRelations.clear();
        attributeBindings.clear();
        selectBindings.clear();
        sql_translation::variableCounter.next = 0;
    }
    void TearDown() override { SetUp(); }
};

std::string rowsOf(const PREDICATE_ATOM_SETS& sets) {
    ::testing::internal::CaptureStdout();
    printQueryAnswer(sets);
    return ::testing::internal::GetCapturedStdout();
}

// A value shorter than eight characters is followed by two tabs, a longer one by a single tab:
// "sevench" has seven and gets two, "eightchr" has eight and gets one.
TEST_F(SqlPrinters, AnswerRowsAlignShortValuesAtTabStops) {
    PREDICATE_ATOM_SETS sets;
    sets.insert(ATOM("sql2dl__intern0/2", {TERM::ofInteger(7), makeConstant("bigname123")}, PRED_IDB));
    sets.insert(ATOM("sql2dl__intern0/2", {makeConstant("sevench"), makeConstant("eightchr")}, PRED_IDB));
    sets.insert(ATOM("sql2dl__intern1/2", {makeConstant("other"), makeConstant("query")}, PRED_IDB));
    sets.insert(ATOM("emp/1", {makeConstant("ann")}, PRED_IDB));
    std::string rows = rowsOf(sets);
    // The rows are searched for one by one, so their order is left open; the total size below then
    // rules out any further output.
    EXPECT_NE(rows.find("7\t\tbigname123\t\n"), std::string::npos) << rows;
    EXPECT_NE(rows.find("sevench\t\teightchr\t\n"), std::string::npos) << rows;
    EXPECT_EQ(rows.size(), std::string("7\t\tbigname123\t\nsevench\t\teightchr\t\n").size()) << "other predicates";
}

TEST_F(SqlPrinters, PropositionalAndNonGroundAnswers) {
    PREDICATE_ATOM_SETS sets;
    sets.insert(ATOM("sql2dl__intern0/0", {}, PRED_IDB));
    EXPECT_EQ(rowsOf(sets), "\n");

    PREDICATE_ATOM_SETS open;
    TERM f = makeComplexTerm(COMPLEX_FUNCTION, FUNCTOR_TABLE.insert("f").index, {TERM::ofInteger(1)});
    // "f(1)" is as short as the integers but gets one tab, being a complex term.
    open.insert(ATOM("sql2dl__intern0/3", {TERM::variable(2), f, TERM::ofInteger(-12)}, PRED_IDB));
    std::ostringstream variable;
    variable << TERM::variable(2);
    EXPECT_EQ(rowsOf(open), variable.str() + "\tf(1)\t-12\t\t\n") << "only integers and constants get two tabs";
}

TEST_F(SqlPrinters, RuleOfTheCurrentBlock) {
    std::ostringstream empty;
    // With empty tables the rule shrinks to its closing full stop, and the select bindings omit
    // even their brackets.
    printSelectRule(empty);
    printSelectBindings(empty, ", ", "(", ")");
    EXPECT_EQ(empty.str(), ".\n") << "no correlation, no select binding";

    relationSchemas["emp"] = {"name", "dept"};
    relationSchemas["flag"] = {};
    correlationRelations["e"] = "emp";
    correlationRelations["f"] = "flag";
    correlationRelations["g"] = "emp";
    // X0 is taken by the binding of e.name below, so fresh names start at X1: e.dept becomes X1
    // and g.name X2, which leaves X3.
    sql_translation::variableCounter.next = 1;
    attributeBindings.bind("e", "name", SSC_Binding::ofVariable(0));
    // The schema of flag has no attributes, so this binding never shows and the atom is printed
    // without arguments.
    attributeBindings.bind("f", "x", SSC_Binding{0, "yes", false});
    attributeBindings.bind("g", "dept", SSC_Binding{0, "it", false});
    selectBindings.push_back(attributeBindings.find("e", "name"));
    selectBindings.push_back(attributeBindings.find("g", "dept"));

    std::ostringstream rule;
    printSelectBindings(rule, ", ", "head(", ")");
    printSelectRule(rule);
    EXPECT_EQ(rule.str(), "head(X0, it) :-\n    emp(X0, X1),\n    flag,\n    emp(X2, it).\n")
        << "each unbound attribute uses up the next variable";
    EXPECT_EQ(sql_translation::variableCounter.freshName(), "X3");
}

TEST_F(SqlPrinters, ScanErrorNamesLineAndToken) {
    char token[] = "@@";
    // A writable array, because sqlyytext is a plain char pointer. The old pointer is put back at
    // the end, since this array dies with the test.
    char* saved = sqlyytext;
    sqlyytext = token;
    currentLine = 4;
    ::testing::internal::CaptureStdout();
    printSqlScanError("syntax error");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "4: syntax error at @@\n");
    sqlyytext = saved;
}

}  // namespace
}  // namespace zeb
