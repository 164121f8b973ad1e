// Plan listings over hand-made answer sets: states, actions, the step
// without action, costs with and without levels, secure mode's one listing
// per action set, and the counting of printed plans.
#include <gtest/gtest.h>

#include "core/store.h"
#include "core/settings.h"
#include "frontends/planning/plan_printing.h"
#include "frontends/planning/plan_records.h"
#include "search/model_generator.h"
#include "tests/search/ground_text.h"

namespace zeb {
namespace {

using namespace testing_ground;

// Prints plans from hand-made answer sets and compares the listings. The fixture registers the
// fluents f and g and the action a, parses a program only to obtain atom ids, and marks in three
// flag vectors which ids are fluents, actions and costs. A test then sets truth values and costs
// in the interpretation and calls printPlan, or onPlanFound where the search is involved. Planning
// mode 2 lists states and actions, mode 1 only the plan line. The tables, flags and printed action
// sets are global, so TearDown clears them.
class PlanPrinting : public ::testing::Test {
protected:
    void SetUp() override {
        resetPlanRecords();
        fluentTable.insert("f", 1, PRED_IDB);
        fluentTable.insert("g", 1, PRED_IDB);
        actionTable.insert("a", 2, PRED_IDB);
        planLength = 2;
        PLANNING_MODE = 2;
        // The program only names the atoms: f at every time, a(1) at time 0.
        GroundProgram p = parse("f(0). f(1). f(2). a(1,0). a(2,1). $costs_a(1,0,5). g(0).");
        // The ids follow the order of the text: 0 to 2 are f, 3 and 4 the actions, 5 the cost atom
        // and 6 is g(0).
        atoms_ = p.atoms;
        const uint32_t n = static_cast<uint32_t>(groundAtomCount);
        // The flag vectors are indexed by atom id and need one entry for each ground atom.
        fluentAtomFlags.assign(n, 0);
        actionAtomFlags.assign(n, 0);
        costAtomFlags.assign(n, 0);
        for (int i : {0, 1, 2, 6}) fluentAtomFlags[atoms_[i]] = 1;
        for (int i : {3, 4}) actionAtomFlags[atoms_[i]] = 1;
        costAtomFlags[atoms_[5]] = 1;
        I_ = INTERPRETATION(n, FALSE, COST_VECTOR());
        // Only f and a(1,0) hold at first. As a(2,1) is false, the step at time 1 has no action.
        for (int i : {0, 1, 2, 3}) I_.values[atoms_[i]] = TRUE;
    }
    void TearDown() override {
        resetPlanRecords();
        planLength = -1;
        PLANNING_MODE = 0;
        silentOutput = false;
        // Action sets left here would make a later secure-mode test skip its plan.
        printedPlanActions.clear();
    }
    static std::string printed(const PREDICATE_ATOM_SETS* facts, const INTERPRETATION* I, bool notFirst,
                               bool printCost, bool expectPrinted = true) {
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(printPlan(facts, I, notFirst, printCost), expectPrinted);
        return ::testing::internal::GetCapturedStdout();
    }

    std::vector<uint32_t> atoms_;
    INTERPRETATION I_;
};

// The last argument of an atom is its time and is not printed, so f(0) appears as f under STATE 0.
// Plan length 2 gives three states with two steps between them.
const char* const LISTING =
    "STATE 0: f\nACTIONS: a(1)\nSTATE 1: f\nACTIONS: (no action)\nSTATE 2: f\nPLAN: a(1); (no action)";

TEST_F(PlanPrinting, StatesActionsAndTheStepWithoutAction) {
    EXPECT_EQ(printed(nullptr, &I_, false, false), std::string(LISTING) + "\n");
    // A listing that is not the first is set off by an empty line, unless output is silent.
    EXPECT_EQ(printed(nullptr, &I_, true, false), "\n" + std::string(LISTING) + "\n");
    silentOutput = true;
    EXPECT_EQ(printed(nullptr, &I_, true, false), std::string(LISTING) + "\n");

    PREDICATE_ATOM_SETS facts;
    // g(0) is false in the interpretation, so it can only be printed because it is among the
    // facts.
    facts.insert(GROUND_ATOM_TABLE.atomOf(atoms_[6]));
    EXPECT_EQ(printed(&facts, &I_, false, false).substr(0, 16), "STATE 0: g, f\nAC")
        << "fluent facts come before the interpretation's fluents";
    EXPECT_EQ(printed(nullptr, nullptr, false, false),
              "STATE 0: \nACTIONS: (no action)\nSTATE 1: \nACTIONS: (no action)\nSTATE 2: \n"
              "PLAN: (no action); (no action)\n");
}

TEST_F(PlanPrinting, CostsOfActionsAndPlans) {
    costsUsed = true;
    // The cost atom repeats the action's arguments and time and ends with the cost, so
    // $costs_a(1,0,5) puts 5 behind a(1).
    I_.values[atoms_[5]] = TRUE;
    // Plan costs are in thousandths: 2500 prints as 2.500 and 2000 as plain 2. An empty cost
    // vector prints as 0.
    I_.cost = COST_VECTOR(1, 2500);
    EXPECT_EQ(printed(nullptr, &I_, false, true),
              "STATE 0: f\nACTIONS: a(1):5\nSTATE 1: f\nACTIONS: (no action)\nSTATE 2: f\n"
              "PLAN: a(1):5; (no action)  COST: 2.500\n");
    I_.cost = COST_VECTOR(1, 2000);
    std::string whole = printed(nullptr, &I_, false, true);
    EXPECT_EQ(whole.substr(whole.find("  COST")), "  COST: 2\n");
    I_.cost = COST_VECTOR();
    whole = printed(nullptr, &I_, false, true);
    EXPECT_EQ(whole.substr(whole.find("  COST")), "  COST: 0\n");

    // With levels the cost atom carries the level before the cost.
    costLevelsUsed = true;
    GroundProgram p = parse("$costs_a(1,0,3,7).");
    // Parsing added an atom with a new id, so the flags and the values have to grow before that id
    // is used as an index.
    costAtomFlags.resize(groundAtomCount, 0);
    fluentAtomFlags.resize(groundAtomCount, 0);
    actionAtomFlags.resize(groundAtomCount, 0);
    costAtomFlags[p.atoms[0]] = 1;
    I_.values.resize(groundAtomCount, FALSE);
    // The old cost atom has no level argument, so it is switched off and the new one takes its
    // place.
    I_.values[atoms_[5]] = FALSE;
    I_.values[p.atoms[0]] = TRUE;
    I_.cost = COST_VECTOR(2, 0);
    // Index 0 is level 1 and index 1 is level 2, so 50 prints as 0.050 at level 2. In the action's
    // cost, $costs_a(1,0,3,7) means cost 7 at level 3, printed with the cost first.
    I_.cost[0] = 2500;
    I_.cost[1] = 50;
    whole = printed(nullptr, &I_, false, true);
    EXPECT_NE(whole.find("ACTIONS: a(1):<7:3>\n"), std::string::npos) << whole;
    EXPECT_EQ(whole.substr(whole.find("PLAN")), "PLAN: a(1):<7:3>; (no action)  COST: <[2.500:1],[0.050:2]>\n");
}

TEST_F(PlanPrinting, SecureModePrintsEachActionSetOnce) {
    PLANNING_MODE = 1;
    EXPECT_EQ(printed(nullptr, &I_, false, false), "PLAN: a(1); (no action)\n");
    INTERPRETATION other = I_;
    other.values[atoms_[1]] = FALSE;  // only a fluent differs
    // The same action set was printed before, so nothing comes out, not even the separating empty
    // line, and printPlan returns false.
    EXPECT_EQ(printed(nullptr, &other, true, false, false), "");
    // With a(2,1) true the action set is new and the plan is printed.
    other.values[atoms_[4]] = TRUE;
    EXPECT_EQ(printed(nullptr, &other, true, false), "\nPLAN: a(1); a(2)\n");
}

TEST_F(PlanPrinting, PrintedPlansCountTowardsTheModelLimit) {
    std::vector<GROUND_RULE> rules;
    std::vector<GROUND_CONSTRAINT> constraints;
    std::vector<GROUND_WEAK_CONSTRAINT> weak;
    // The 2 is the limit on printed plans.
    MODEL_GENERATOR g(&rules, &constraints, &weak, nullptr, nullptr, nullptr, 2, nullptr, 0, onPlanFound, nullptr,
                      false, nullptr, false, false, false, false, 0, 0, {}, {});
    PLANNING_MODE = 1;
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(onPlanFound(&g, nullptr, &I_));
    EXPECT_TRUE(onPlanFound(&g, nullptr, &I_)) << "a skipped plan does not stop the search";
    // Only the first call printed something, so the skipped repetition does not use up the limit.
    EXPECT_EQ(g.answerSetsPrinted, 1u);
    I_.values[atoms_[4]] = TRUE;
    EXPECT_TRUE(onPlanFound(&g, nullptr, &I_));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "PLAN: a(1); (no action)\n\nPLAN: a(1); a(2)\n");
    EXPECT_EQ(g.answerSetsPrinted, 2u);
    // The second printed plan reaches the limit and stops the search, although onPlanFound still
    // returned true.
    EXPECT_EQ(g.searchState, 1);
    ::testing::internal::CaptureStdout();
    // Without an interpretation the plan rests on facts alone, and no other answer set could
    // change it.
    EXPECT_FALSE(onPlanFound(&g, nullptr, nullptr)) << "a plan of the facts alone ends the search";
    ::testing::internal::GetCapturedStdout();
}

}  // namespace
}  // namespace zeb
