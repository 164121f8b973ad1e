// Runs of rules: members shown one at a time, and spelled out in place.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "../analysis/program_builder.h"
#include "core/rule_runs.h"
#include "tests/core/store_reset.h"

namespace zeb {
namespace {
using namespace testing_support;

// Checks that one stored rule or constraint can stand for a run of statements that differ in the
// leading arguments of one atom. A run is started on a statement, which becomes its first member,
// further members are added as argument tuples, and expand finally writes them out as separate
// statements. The tests compare printed listings, so both the order and the place of the members
// count.
std::string rulesText(const std::vector<RULE>& rules) {
    std::ostringstream os;
    printRules(os, rules, "\n");
    return os.str();
}

// head(V0) :- src(V0), not obs(t, u, V0).
RULE observationRule(TERM first, TERM second) {
    return R({A("rr_head", {V(0)})}, {P(A("rr_src", {V(0)})), N(A("rr_obs", {first, second, V(0)}))});
}

// The program store is cleared before and after each test, so statements neither leak in nor out.
// Each test also gets a fresh runs object.
struct RuleRuns : ::testing::Test {
    void SetUp() override { clearProgramStatements(); }
    void TearDown() override { clearProgramStatements(); }
    RULE_RUNS runs;
};

TEST_F(RuleRuns, MembersAreSelectedAndSpelledOutInPlace) {
    std::vector<RULE> rules;
    rules.push_back(F({A("rr_before")}));
    rules.push_back(observationRule(I(1), C("a")));
    rules.push_back(F({A("rr_after")}));
    // The varying atom is the body literal at index 1, and its first 2 arguments change from
    // member to member; the third argument, _0, is common to them all.
    runs.start(rules[1], {RUN_BODY, 1}, 2, 3);
    const TERM second[] = {I(2), C("b")};
    const TERM third[] = {I(3), C("a")};
    runs.add(rules[1], second);
    runs.add(rules[1], third);
    // A rule without a run counts as a single member.
    EXPECT_EQ(runs.memberCount(rules[0]), 1u);
    EXPECT_EQ(runs.memberCount(rules[1]), 3u);
    // Members count from 0, the rule as first written, so 1 writes the tuple (2, b) into the rule
    // itself.
    runs.select(rules[1], 1);
    EXPECT_EQ(rulesText({rules[1]}), "rr_head(_0) :- rr_src(_0), not rr_obs(2,b,_0).");
    // A rule moved elsewhere keeps its run.
    std::vector<RULE> moved = std::move(rules);
    EXPECT_EQ(runs.memberCount(moved[1]), 3u);
    // Member 1 is still selected, yet the expansion must begin with member 0 and put all three
    // between the neighbouring rules.
    runs.expand(moved);
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(rulesText(moved),
              "rr_before.\n"
              "rr_head(_0) :- rr_src(_0), not rr_obs(1,a,_0).\n"
              "rr_head(_0) :- rr_src(_0), not rr_obs(2,b,_0).\n"
              "rr_head(_0) :- rr_src(_0), not rr_obs(3,a,_0).\n"
              "rr_after.");
}

TEST_F(RuleRuns, HeadAtomVaries) {
    std::vector<RULE> rules;
    rules.push_back(R({A("rr_copy", {C("a"), V(0)})}, {P(A("rr_src", {V(0)}))}));
    // Here the varying atom is head atom 0 and only its first argument changes, so _0 stays in
    // both copies.
    runs.start(rules[0], {RUN_HEAD, 0}, 1, 2);
    const TERM other[] = {C("b")};
    runs.add(rules[0], other);
    runs.expand(rules);
    EXPECT_EQ(rulesText(rules), "rr_copy(a,_0) :- rr_src(_0).\nrr_copy(b,_0) :- rr_src(_0).");
}

TEST_F(RuleRuns, ConstraintRunKeepsItsPlaceWhenTheVectorGrows) {
    std::vector<CONSTRAINT> constraints;
    constraints.emplace_back(CONJUNCTION({N(A("rr_seen", {I(1)}))}), true);
    runs.start(constraints[0], 1, 2);
    const TERM other[] = {I(2)};
    runs.add(constraints[0], other);
    constraints.emplace_back(CONJUNCTION({P(A("rr_last"))}));
    constraints.resize(100);  // moves the elements
    constraints.resize(2);
    EXPECT_EQ(runs.memberCount(constraints[0]), 2u);
    EXPECT_EQ(runs.memberCount(constraints[1]), 1u);
    runs.expand(constraints);
    std::ostringstream os;
    printConstraints(os, constraints, "\n");
    EXPECT_EQ(os.str(), ":- not rr_seen(1).\n:- not rr_seen(2).\n:- rr_last.");
    // The constraint at index 1 was created by the expansion and takes the generated flag from the
    // one that carried the run.
    EXPECT_TRUE(constraints[1].generated);
}

TEST_F(RuleRuns, ForgottenRunStandsForItsRuleOnly) {
    std::vector<RULE> rules;
    rules.push_back(observationRule(I(1), C("a")));
    runs.start(rules[0], {RUN_BODY, 1}, 1, 2);
    const TERM other[] = {I(7)};
    runs.add(rules[0], other);
    // Forgetting drops the added tuple (7) without spelling it out, so the expansion below leaves
    // a single rule.
    runs.forget(rules[0]);
    EXPECT_EQ(runs.find(rules[0]), nullptr);
    runs.expand(rules);
    EXPECT_EQ(rules.size(), 1u);
}

}  // namespace
}  // namespace zeb
