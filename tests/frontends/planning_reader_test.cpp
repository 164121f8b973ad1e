// The plan reader: tokens, statement expansions into causation statements,
// declarations, the goal, and the counting of input errors.
#include <gtest/gtest.h>

#include <sstream>

#include "frontends/planning/plan_records.h"
#include "frontends/planning/planning.h"
#include "tests/frontends/planning_fixture.h"

namespace zeb {
namespace {

using testing_support::TextFile;

struct PlanReaderTest : testing_support::PlanningTest {
    // Reads text as one plan file; returns standard error.
    std::string read(const std::string& text) {
        TextFile file(text);
        currentLine = 1;
        ::testing::internal::CaptureStderr();
        parsePlanFile(file.get());
        return ::testing::internal::GetCapturedStderr();
    }

    // Every statement in plan syntax, one per line; "0: " marks a statement
    // of an initially section.
    static std::string statements() {
        std::ostringstream os;
        for (const PLAN_STATEMENT& s : planStatements) {
            if (s.initially) os << "0: ";
            printPlanStatement(os, s);
            os << "\n";
        }
        return os.str();
    }
};

struct Expansion {
    const char* name;
    int frontend;  // 7 for K, 6 for C
    const char* text;
    const char* statements;
};
void PrintTo(const Expansion& e, std::ostream* os) { *os << e.text; }

class PlanExpansions : public PlanReaderTest, public ::testing::WithParamInterface<Expansion> {};

TEST_P(PlanExpansions, StatementsMatch) {
    FRONTEND_MODE = GetParam().frontend;
    const std::string header = "fluents: f. g. h(X).\nactions: a. b.\n";
    EXPECT_EQ(read(header + GetParam().text), "");
    EXPECT_EQ(parseErrorCount, 0);
    const std::string declared =
        GetParam().frontend == 6 ? "0: total f.\n0: total g.\n0: total h(X).\nexecutable a.\nexecutable b.\n" : "";
    EXPECT_EQ(statements(), declared + GetParam().statements);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, PlanExpansions,
    ::testing::Values(
        Expansion{"caused_if_after", 7, "always: caused f if g after a.", "caused f if g after a.\n"},
        // A literal list may start with a comma, and may be empty.
        Expansion{"leading_comma_and_empty_list", 7, "always: caused f if , g. caused f if .", "caused f if g.\ncaused f.\n"},
        Expansion{"fact_and_false_head", 7, "always: f. caused false after a, g.", "caused f.\ncaused false after a,g.\n"},
        Expansion{"nonexecutable", 7, "always: nonexecutable a if b.", "caused false after b,a.\n"},
        Expansion{"forbidden", 7, "always: forbidden f, not g. forbidden f after a.",
                  "caused false if f,not g.\ncaused false if f after a.\n"},
        Expansion{"executable_in_initially", 7, "initially: executable a if f. f.", "executable a if f.\n0: caused f.\n"},
        Expansion{"inertial_k", 7, "always: inertial f, -h(X) if g after b.",
                  "caused f if g,not -f after b,f.\ncaused -h(X) if g,not h(X) after b,-h(X).\n"},
        Expansion{"inertial_c", 6, "always: inertial f, -g.", "caused f if f after f.\ncaused -g if -g after -g.\n"},
        Expansion{"default_k", 7, "always: default -f, g.", "caused -f if not f.\ncaused g if not -g.\n"},
        Expansion{"default_c", 6, "always: default -f.", "caused -f if -f.\n"},
        Expansion{"total", 7, "always: total h(X) if g after a.", "total h(X) if g after a.\n"},
        // Builtins in prefix form; "<>" is "!=", "False" is "false", "non" is "not".
        Expansion{"builtins", 7, "always: caused h(X) if h(Y), X <> Y, !=(X, 1), Z = X + Y, *(X, Y, Z), #succ(X, Y), #int(X).",
                  "caused h(X) if h(Y),!=(X,Y),!=(X,1),+(X,Y,Z),*(X,Y,Z),#succ(X,Y),#int(X).\n"},
        Expansion{"false_and_non", 7, "always: caused False if non f.", "caused false if not f.\n"}),
    [](const ::testing::TestParamInfo<Expansion>& info) { return std::string(info.param.name); });

TEST_F(PlanReaderTest, DeclarationsFillTheTables) {
    EXPECT_EQ(read("actions: p(X,Y) requires q(X). r.\nfluents: s(A) requires t(A)."), "");
    ASSERT_TRUE(actionTable.find("p").ok);
    EXPECT_EQ(actionTable.arity(actionTable.find("p").index), 3u);
    EXPECT_EQ(actionTable.arity(actionTable.find("r").index), 1u);
    EXPECT_EQ(fluentTable.arity(fluentTable.find("s").index), 2u);
    EXPECT_EQ(maxActionArity, 2u);
    ASSERT_EQ(planDeclarations.size(), 3u);
    std::ostringstream os;
    printPlanStatement(os, planDeclarations[0]);
    EXPECT_EQ(os.str(), "actions: p(X,Y) requires q(X).");
}

TEST_F(PlanReaderTest, CostTextsAndLevels) {
    EXPECT_EQ(read("actions: a costs 5. b(X) costs C:L where c(X, C, L). d costs time where e(time)."), "");
    ASSERT_EQ(planDeclarations.size(), 3u);
    EXPECT_EQ(*planDeclarations[0].costs, "5:1");
    EXPECT_EQ(*planDeclarations[1].costs, "C:L");
    EXPECT_EQ(*planDeclarations[2].costs, "T$1:1");
    EXPECT_EQ(planDeclarations[2].afterPart[0].atom.arguments[0], "T$1");
    EXPECT_TRUE(costsUsed);
    EXPECT_TRUE(costLevelsUsed);
}

TEST_F(PlanReaderTest, ReportsAreCountedWithTheirLines) {
    const std::string err = read(
        "actions: a costs x.\n"
        "fluents: f. g(a, b).\n"
        "always: caused f if g(time).\n"
        "  caused f if 1234567890 > 1.\n");
    EXPECT_EQ(err,
              "in: line 1: Action costs or cost levels should be 'time', a number, or a variable.\n"
              "in: line 2: Only variables allowed in action/fluent declaration.\n"
              "in: line 2: Only variables allowed in action/fluent declaration.\n"
              "in: line 3: Keyword 'time' not allowed here.\n"
              "in: line 4: numeric constant 1234567890 is too long.\n"
              "in: line 4: syntax error.\n");
    // Five reports, then the error production, the offending error token
    // and the three tokens after it ("> 1 .").
    EXPECT_EQ(parseErrorCount, 5 + 1 + 4);
}

TEST_F(PlanReaderTest, SyntaxErrorCountsTheRestOfTheFile) {
    // The error at the third token from the end counts four: the error
    // itself, the offending token and the two after it.
    EXPECT_EQ(read("fluents: f.\nalways: caused f f g."), "in: line 2: syntax error.\n");
    EXPECT_EQ(parseErrorCount, 4);
    // What was read before the error stays.
    EXPECT_TRUE(isFluent("f"));

    parseErrorCount = 0;
    EXPECT_EQ(read("always: caused f"), "in: line 1: syntax error.\n");
    EXPECT_EQ(parseErrorCount, 1);
}

TEST_F(PlanReaderTest, ScannerEdges) {
    // Ten characters are too long whatever their value; nine are a number.
    EXPECT_EQ(read("fluents: f(X) requires g(0000000001).\n"), "in: line 1: numeric constant 0000000001 is too long.\n"
                                                             "in: line 1: syntax error.\n");
    parseErrorCount = 0;
    resetPlanRecords();
    EXPECT_EQ(read("fluents: f(X) requires g(000000001).\n% last line without newline"), "");
    EXPECT_EQ(planDeclarations[0].ifPart[0].atom.arguments[0], "1");
    // A quoted name keeps its quotes, spans lines without counting them, and
    // "=<" is two tokens.
    EXPECT_EQ(read("fluents: \"a\nb\".\nalways: caused \"a\nb\" if X =< Y."), "in: line 2: syntax error.\n");
    EXPECT_TRUE(isFluent("\"a\nb\""));
    // "_x" is the anonymous token and a name.
    parseErrorCount = 0;
    EXPECT_EQ(read("fluents: g(_x)."), "in: line 1: syntax error.\n");
}

TEST_F(PlanReaderTest, KeywordsAreWholeAndCaseSensitive) {
    EXPECT_EQ(read("fluents: causedx. goals.\nalways: caused causedx if goals, FALSE, Time(X), True."), "");
    EXPECT_EQ(statements(), "caused causedx if goals,FALSE,Time(X),True.\n");
}

TEST_F(PlanReaderTest, CapitalisedNamesAreRefusedAtTheirDeclaration) {
    EXPECT_EQ(read("fluents: On.\nactions: Go(X). \"Quoted\". ok."),
              "in: line 1: Action/Fluent names must begin with a lower-case letter or a quote.\n"
              "in: line 2: Action/Fluent names must begin with a lower-case letter or a quote.\n");
    EXPECT_EQ(parseErrorCount, 2);
}

TEST_F(PlanReaderTest, LaterGoalReplacesEarlierOne) {
    EXPECT_EQ(read("fluents: f. g.\ngoal: f? (5)\n"), "");
    EXPECT_EQ(goalPlanLength, 5);
    EXPECT_EQ(read("goal: f, not g? (2)\n"), "Warning: goal: f,not g? (2) replaces goal: f? (5)\n");
    EXPECT_EQ(read("goal: g?\n"), "Warning: goal: g? (0) replaces goal:f,not g? (2)\n");
    EXPECT_EQ(goalPlanLength, -1);
    ASSERT_TRUE(planGoal);
    EXPECT_EQ(planGoal->size(), 1u);
    // An empty goal counts as none.
    EXPECT_EQ(read("goal: ?\n"), "Warning: goal: ? (0) replaces goal:g? (0)\n");
    EXPECT_FALSE(planGoal);
}

TEST_F(PlanReaderTest, GoalLengthUnderTheOption) {
    planLength = 3;
    EXPECT_EQ(read("fluents: f.\ngoal: f? (5)\ngoal: f? (7)\n"), "Warning: goal: f? (3) replaces goal: f? (3)\n");
    EXPECT_EQ(goalPlanLength, -1);
}

TEST_F(PlanReaderTest, ConcurrencyAndSecurePlans) {
    EXPECT_EQ(read("always: noConcurrency. securePlan."), "");
    EXPECT_EQ(maxActionsPerTime, 1u);
    EXPECT_EQ(PLANNING_MODE, 5);
    // An explicit bound wins; optimistic planning ignores securePlan.
    maxActionsPerTime = 0;
    minActionsPerTime = 2;
    PLANNING_MODE = 2;
    EXPECT_EQ(read("always: noConcurrency. securePlan."), "");
    EXPECT_EQ(maxActionsPerTime, 0u);
    EXPECT_EQ(PLANNING_MODE, 2);
}

}  // namespace
}  // namespace zeb
