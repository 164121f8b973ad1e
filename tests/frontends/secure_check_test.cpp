// The secure-plan check over a small ground domain: flags and the $abs
// constraint of the preparation, the verdicts of the nested search, and the
// result cache (hits, -plancache=0, trimming of the oldest entries).
#include <gtest/gtest.h>

#include "core/store.h"
#include "core/settings.h"
#include "frontends/planning/plan_records.h"
#include "frontends/planning/planning.h"
#include "frontends/planning/secure_check.h"
#include "tests/search/ground_text.h"

namespace zeb {
namespace {

using namespace testing_ground;

// One step: the action a may be executed; the coin c lies heads or tails at
// time 0 and a sets it heads; the goal is heads at time 1.
const char* const DOMAIN =
    "a(0) | -a(0). c(0) | -c(0). c(1) :- a(0). c(1) :- c(0), not -c(1). -c(1) :- -c(0), not c(1), not a(0)."
    "$goal :- c(1). :- not $goal.";

class SecureCheck : public ::testing::Test {
protected:
    void SetUp() override {
        resetPlanRecords();
        fluentTable.insert("c", 1, PRED_IDB);
        actionTable.insert("a", 1, PRED_IDB);
        planLength = 1;
        PLANNING_MODE = 1;
        lookaheadHeuristic = false;
        program_ = parse(DOMAIN);
        abs_ = atomId(program_, "$abs");
        savedRules_ = std::move(groundRules);
        savedConstraints_ = std::move(groundConstraints);
        groundRules = program_.rules;
        groundConstraints = program_.constraints;
        prepareGroundPlanning();
        destroyPlanCaches();
    }
    void TearDown() override {
        groundRules = std::move(savedRules_);
        groundConstraints = std::move(savedConstraints_);
        resetPlanRecords();
        destroyPlanCaches();
        planLength = -1;
        PLANNING_MODE = 0;
        planCacheSize = 10000;
        lookaheadHeuristic = true;
    }
    uint32_t id(const std::string& name) { return atomId(program_, name); }
    // An answer set: the named atoms true, every other atom false.
    INTERPRETATION answerSet(std::initializer_list<const char*> trueAtoms) {
        INTERPRETATION I(static_cast<uint32_t>(groundAtomCount), FALSE, COST_VECTOR());
        for (const char* a : trueAtoms) I.values[id(a)] = TRUE;
        return I;
    }

    GroundProgram program_;
    uint32_t abs_ = 0;
    std::vector<GROUND_RULE> savedRules_;
    std::vector<GROUND_CONSTRAINT> savedConstraints_;
};

TEST_F(SecureCheck, PreparationFlagsAtomsAndForbidsAbsurdTransitions) {
    EXPECT_EQ(actionAtomFlags[id("a(0)")], 1);
    EXPECT_EQ(actionAtomFlags[id("-a(0)")], 0) << "the complement of an action is no action";
    EXPECT_EQ(fluentAtomFlags[id("c(1)")], 1);
    EXPECT_EQ(fluentAtomFlags[id("-c(0)")], 1) << "both polarities of a fluent";
    EXPECT_EQ(fluentAtomFlags[id("$goal")] + actionAtomFlags[id("$goal")] + costAtomFlags[id("$goal")], 0);
    const GROUND_CONSTRAINT& last = groundConstraints.back();
    ASSERT_EQ(last.body.literals.size(), 1u);
    EXPECT_EQ(last.body.literals[0].id, abs_);
    EXPECT_FALSE(last.body.literals[0].negated);
}

TEST_F(SecureCheck, SettingTheCoinIsSecureDoingNothingIsNot) {
    for (int method : {0, 1}) {
        EXPECT_TRUE(checkPlanSecure(answerSet({"a(0)", "c(0)", "c(1)", "$goal"}), method)) << method;
        EXPECT_FALSE(checkPlanSecure(answerSet({"-a(0)", "c(0)", "c(1)", "$goal"}), method)) << method;
    }
}

TEST_F(SecureCheck, CacheKeyedByExecutedActions) {
    EXPECT_FALSE(checkPlanSecure(answerSet({"-a(0)", "c(0)", "c(1)", "$goal"}), 0));
    ASSERT_EQ(planCaches[0].results.size(), 1u);
    StateBitArray none = newStateBitArray();
    EXPECT_EQ(planCaches[0].results.count(none), 1u) << "no action: a key of zeros";
    // A plan with the same actions and other fluents is answered from the
    // cache; the other method has its own.
    EXPECT_FALSE(checkPlanSecure(answerSet({"-a(0)", "-c(0)", "-c(1)"}), 0));
    EXPECT_EQ(planCaches[0].results.size(), 1u);
    EXPECT_TRUE(planCaches[1].results.empty());
    // A wrong stored result is what a hit returns.
    planCaches[0].results[none] = true;
    EXPECT_TRUE(checkPlanSecure(answerSet({"-a(0)", "c(0)", "c(1)", "$goal"}), 0));
}

TEST_F(SecureCheck, CacheSizeBoundsTheEntries) {
    planCacheSize = 0;
    EXPECT_FALSE(checkPlanSecure(answerSet({"-a(0)", "c(0)", "c(1)", "$goal"}), 0));
    EXPECT_TRUE(planCaches[0].results.empty());
    EXPECT_TRUE(planCaches[0].order.empty());

    // Past the size, the oldest tenth and one go: here the oldest entry.
    planCacheSize = 1;
    checkPlanSecure(answerSet({"-a(0)", "c(0)", "c(1)", "$goal"}), 0);
    checkPlanSecure(answerSet({"a(0)", "c(0)", "c(1)", "$goal"}), 0);
    ASSERT_EQ(planCaches[0].order.size(), 1u);
    EXPECT_EQ(planCaches[0].results.size(), 1u);
    EXPECT_EQ(planCaches[0].order.front()[id("a(0)")], 1) << "the newest entry stays";
}

TEST_F(SecureCheck, StepRulesOfAnUnstratifiedDomain) {
    // c(1) and -c(1) depend on each other negatively: the step analysis
    // runs and finds the two inertia rules in conflict (c(0) against -c(0)),
    // so every conflict-free selection is stratified and nothing is warned.
    ASSERT_EQ(stepRules.size(), 1u);
    EXPECT_EQ(stepRules[0].size(), 3u);
    ASSERT_EQ(stepConflicts[0].size(), 3u);
    EXPECT_EQ(stepConflicts[0][1], std::vector<size_t>{2});
    std::vector<size_t> chosen;
    std::vector<uint8_t> excluded(3, 0);
    EXPECT_TRUE(enumeratePlanStates(0, 0, chosen, excluded));
    EXPECT_TRUE(chosen.empty());
}

TEST_F(SecureCheck, StepAnalysisSkippedWhenStratifiedOrOptimistic) {
    // Without the rule for -c(1) the program is stratified.
    groundRules = parse("a(0) | -a(0). c(0) | -c(0). c(1) :- a(0). c(1) :- c(0), not -c(1).").rules;
    groundConstraints.clear();
    stepRules.clear();
    ::testing::internal::CaptureStderr();
    prepareGroundPlanning();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(stepRules.empty());
    EXPECT_EQ(groundConstraints.size(), 1u) << "the constraint against $abs all the same";

    groundRules = program_.rules;
    PLANNING_MODE = 2;
    prepareGroundPlanning();
    ASSERT_EQ(stepRules.size(), 1u);
    EXPECT_TRUE(stepRules[0].empty()) << "-FPopt collects no step rules";
}

}  // namespace
}  // namespace zeb
