// The planning translation: the core rules, constraints, weak constraints
// and facts that plan files become. Predicate names stay registered for the
// whole test binary, so each test uses names of its own (the translation
// refuses plan names that the background already uses).
#include <gtest/gtest.h>

#include <sstream>

#include "frontends/planning/plan_records.h"
#include "frontends/planning/planning.h"
#include "tests/frontends/planning_fixture.h"

namespace zeb {
namespace {

using testing_support::TextFile;

struct PlanTranslationTest : testing_support::PlanningTest {
    // Reads the plan text and translates it; returns standard error.
    std::string translate(const std::string& text) {
        TextFile file(text);
        currentLine = 1;
        ::testing::internal::CaptureStderr();
        parsePlanFile(file.get());
        EXPECT_EQ(parseErrorCount, 0);
        internalParserInvocation = true;
        translatePlanningProblem();
        return ::testing::internal::GetCapturedStderr();
    }

    static std::string program() {
        return rulesText() + "\n--\n" + constraintsText() + "\n--\n" + weakConstraintsText();
    }
};

TEST_F(PlanTranslationTest, ConditionsOfCausedStatementsInC) {
    FRONTEND_MODE = 6;
    EXPECT_EQ(translate("fluents: pta_f. pta_g.\nactions: pta_a.\n"
                        "always: caused pta_f if pta_g after pta_a.\n"
                        "  caused false if pta_f, pta_g.\n"
                        "goal: pta_f? (1)\n"),
              "");
    EXPECT_EQ(program(),
              "pta_f(0) v -pta_f(0) :- $time(0).\n"
              "pta_g(0) v -pta_g(0) :- $time(0).\n"
              "pta_a(V0) v -pta_a(V0) :- $actiontime(V0).\n"
              "pta_f(V0) :- pta_a(V1), $nexttime(V1,V0), not -pta_g(V0).\n"
              "$goal :- pta_f(1).\n"
              "--\n"
              // Without a head the condition is read as it is written.
              ":- pta_f(V0), pta_g(V0), $time(V0).\n"
              ":- not $goal.\n"
              "--\n");
    std::ostringstream facts;
    printAtomSets(facts, edbFacts);
    EXPECT_EQ(facts.str(), "$time(0) $time(1) $actiontime(0) $nexttime(0,1) ");
}

// p(ab) and pa(b) would give the same name to the variable Y of both typing
// literals if names were glued together; they must stay two variables.
TEST_F(PlanTranslationTest, TypingRenamesApartPerAtom) {
    EXPECT_EQ(translate("fluents: ptb_p(X) requires ptb_q(X,Y).\n  ptb_pa(X) requires ptb_q(X,Y).\n"
                        "always: caused ptb_p(ab) if not ptb_pa(b).\n"
                        "goal: ptb_p(ab)? (0)\n"),
              "");
    EXPECT_EQ(rulesText(),
              "ptb_p(ab,V0) :- ptb_q(ab,V1), ptb_q(b,V2), $time(V0), not ptb_pa(b,V0).\n"
              "$goal :- ptb_p(ab,0).");
}

TEST_F(PlanTranslationTest, NumberOfActionsCounted) {
    minActionsPerTime = 1;
    maxActionsPerTime = 2;
    EXPECT_EQ(translate("fluents: ptc_f.\nactions: ptc_move(X,Y) requires ptc_b(X), ptc_b(Y). ptc_wait.\n"
                        "always: executable ptc_wait.\ninitially: ptc_f.\ngoal: ptc_f? (0)\n"),
              "");
    const std::string rules = rulesText();
    EXPECT_NE(rules.find("$proj_action(ptc_move,V0,V1,V2) :- ptc_move(V0,V1,V2).\n"
                         "$proj_action(ptc_wait,0,0,V0) :- ptc_wait(V0).\n"),
              std::string::npos)
        << rules;
    // The reader puts the aggregate's conjunction into an aux predicate of
    // its own naming; the bounds and the counted tuple are ours.
    const std::string constraints = constraintsText();
    EXPECT_EQ(constraints.rfind(":- $actiontime(V0), not 1 <= #count{V1,V2,V3 : ", 0), 0u) << constraints;
    EXPECT_NE(constraints.find("(V0,V1,V2,V3)} <= 2.\n:- not $goal."), std::string::npos) << constraints;
}

TEST_F(PlanTranslationTest, AtMostOneActionPairwise) {
    maxActionsPerTime = 1;
    EXPECT_EQ(translate("fluents: ptd_f.\nactions: ptd_n(A,B). ptd_m(C). ptd_z.\ninitially: ptd_f.\n"
                        "goal: ptd_f? (0)\n"),
              "");
    EXPECT_EQ(constraintsText(),
              ":- ptd_n(V0,V1,V2), ptd_n(V3,V4,V2), !=(V0,V3).\n"
              ":- ptd_n(V0,V1,V2), ptd_n(V3,V4,V2), !=(V1,V4).\n"
              ":- ptd_n(V0,V1,V2), ptd_m(V3,V2).\n"
              ":- ptd_n(V0,V1,V2), ptd_z(V2).\n"
              ":- ptd_m(V0,V1), ptd_m(V2,V1), !=(V0,V2).\n"
              ":- ptd_m(V0,V1), ptd_z(V1).\n"
              ":- not $goal.");
}

TEST_F(PlanTranslationTest, CostsAsWeakConstraints) {
    EXPECT_EQ(translate("fluents: pte_f.\n"
                        "actions: pte_a costs 5. pte_b(X) requires pte_d(X) costs C:2 where pte_c(X,C).\n"
                        "  pte_e costs time.\n"
                        "initially: pte_f.\ngoal: pte_f? (0)\n"),
              "");
    // One declaration with a level gives every cost atom a level argument.
    EXPECT_EQ(weakConstraintsText(),
              ":~ $costs_pte_a(V0,1,5). [5:1]\n"
              ":~ $costs_pte_b(V0,V1,2,V2), <(0,V2). [V2:2]\n"
              ":~ $costs_pte_e(V0,1,V1), <(0,V1). [V1:1]");
    EXPECT_EQ(rulesText(),
              "$costs_pte_a(V0,1,5) :- pte_a(V0).\n"
              "$costs_pte_b(V0,V1,2,V2) :- pte_b(V0,V1), pte_d(V0), pte_c(V0,V2).\n"
              "$costs_pte_e(V0,1,V1) :- pte_e(V0), $nexttime(V0,V1).\n"
              "pte_f(0) :- $time(0).\n"
              "$goal :- pte_f(0).");
}

// The plan text of a nonexecutable action, over names starting with p.
std::string nonexecutableText(const std::string& p) {
    return "fluents: " + p + "f.\nactions: " + p + "a.\nalways: nonexecutable " + p + "a if " + p +
           "f.\ninitially: " + p + "f.\ngoal: " + p + "f? (1)\n";
}

TEST_F(PlanTranslationTest, AbsurdHeadsAreConstrained) {
    EXPECT_EQ(translate(nonexecutableText("ptf_")), "");
    EXPECT_EQ(constraintsText(), ":- $abs.\n:- not $goal.");
    EXPECT_EQ(programRules[0].head->front().name(), "$abs/0");
}

TEST_F(PlanTranslationTest, OptimisticPlansUsePlainConstraints) {
    PLANNING_MODE = 2;
    EXPECT_EQ(translate(nonexecutableText("pth_")), "");
    EXPECT_EQ(constraintsText(), ":- pth_f(V0), pth_a(V0), $nexttime(V0,V1).\n:- not $goal.");
}

TEST_F(PlanTranslationTest, GoalTermsAndLength) {
    planLength = 2;
    EXPECT_EQ(translate("fluents: ptg_f(X,Y).\nalways: caused ptg_f(1, \"q r\").\n"
                        "goal: ptg_f(X, _), -ptg_f(X, 7)? (5)\n"),
              "");
    EXPECT_EQ(planLength, 2);
    EXPECT_EQ(programRules.back().head->front().name(), "$goal/0");
    std::ostringstream goal;
    goal << programRules.back();
    EXPECT_EQ(goal.str(), "$goal :- ptg_f(V0,V1,2), -ptg_f(V0,7,2).");
}

}  // namespace
}  // namespace zeb
