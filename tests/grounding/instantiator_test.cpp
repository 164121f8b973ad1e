// Grounding of small programs: the records and true atoms that reach the
// output, and the grounding errors.
#include <gtest/gtest.h>

#include "core/settings.h"
#include "tests/grounding/grounding_fixture.h"

namespace zeb {
namespace {

using testing_support::groundText;

const char* const HEADER = "0 2 0\n\n-1 Names Table\n-2\n0\t\t#false\n";

struct Fixture {
    const char* name;
    const char* program;
    const char* names;    // name lines after "#false", then the count line
    const char* records;  // everything after "-1 Parsed program:"
};

class GroundedProgram : public ::testing::TestWithParam<Fixture> {};

TEST_P(GroundedProgram, WritesExpectedOutput) {
    const Fixture& f = GetParam();
    std::string expected = std::string(HEADER) + f.names + "\n-1 Parsed program:\n" + f.records;
    EXPECT_EQ(groundText(f.program), expected) << f.program;
    EXPECT_EQ(groundText(f.program, nullptr, false, true), expected) << f.program;
}

INSTANTIATE_TEST_SUITE_P(
    Programs, GroundedProgram,
    ::testing::Values(
        // Semi-naive recursion over facts: every atom true, no record.
        Fixture{"transitive_closure", "e(1,2). e(2,3). e(3,4). tc(X,Y) :- e(X,Y). tc(X,Z) :- tc(X,Y), e(Y,Z).",
                "1\t\te(1,2)\n2\t\te(2,3)\n3\t\te(3,4)\n4\t\ttc(1,2)\n5\t\ttc(1,3)\n6\t\ttc(1,4)\n7\t\ttc(2,3)\n"
                "8\t\ttc(2,4)\n9\t\ttc(3,4)\n-4 10\n",
                "2 9 1 2 3 4 5 6 7 8 9\n"},
        // Disjunction, a negated literal over the same component, a
        // constraint on one atom and weak constraints with a variable weight.
        Fixture{"disjunction_constraint_weak",
                "d(1). d(2). a(X) v b(X) :- d(X). c(X) :- a(X), not b(X). :- c(1). :~ b(X). [X:1]",
                "1\t\ta(1)\n2\t\tb(1)\n3\t\ta(2)\n4\t\tb(2)\n5\t\tc(1)\n6\t\tc(2)\n7\t\td(1)\n8\t\td(2)\n-4 10\n",
                "1 2 2 -2 -1 \n1 2 2 -4 -3 \n1 3 1 -5 1 -2 \n1 3 1 -6 3 -4 \n15 1 1 1 2 \n15 2 1 1 4 \n2 3 7 8 9\n4 1 5\n"},
        // A true body makes the head true without a record; an atom that
        // turns out true is left out of later bodies, a false one fails them.
        Fixture{"recursion_through_negation",
                "e(1,2). e(2,3). e(3,1). r(X) :- e(1,X). r(Y) :- r(X), e(X,Y), not s(Y). s(Y) :- r(Y), not r(Y).",
                "1\t\ts(3)\n2\t\tr(3)\n3\t\ts(1)\n4\t\tr(1)\n5\t\te(1,2)\n6\t\te(2,3)\n7\t\te(3,1)\n8\t\tr(2)\n-4 9\n",
                "1 2 1 -2 -1 \n1 3 1 -4 2 -3 \n1 3 1 -1 2 -2 \n1 3 1 -3 4 -4 \n2 4 5 6 7 8\n"},
        // b :- p(X), n(Y): Y binds nothing that matters, so each p(X) gives
        // one instance, not one per n(Y).
        Fixture{"irrelevant_variable_gives_one_instance",
                "n(1). n(2). n(3). p(X) :- n(X), not q(X). q(X) :- n(X), not p(X). a :- p(X), q(X). b :- p(X), n(Y).",
                "1\t\tp(1)\n2\t\tq(1)\n3\t\tp(2)\n4\t\tq(2)\n5\t\tp(3)\n6\t\tq(3)\n7\t\tb\n8\t\ta\n9\t\tn(1)\n"
                "10\t\tn(2)\n11\t\tn(3)\n-4 12\n",
                "1 2 1 -2 -1 \n1 2 1 -4 -3 \n1 2 1 -6 -5 \n1 2 1 -1 -2 \n1 2 1 -3 -4 \n1 2 1 -5 -6 \n1 2 1 -7 1 \n"
                "1 2 1 -7 3 \n1 2 1 -7 5 \n1 3 1 -8 1 2 \n1 3 1 -8 3 4 \n1 3 1 -8 5 6 \n2 3 9 10 11\n"},
        // A disjunctive fact reaches the builder once, as a rule without body.
        Fixture{"disjunctive_fact", "x v y.", "1\t\tx\n2\t\ty\n-4 3\n", "1 2 2 -2 -1 \n"},
        // A rule over a predicate without facts or rules has no instance.
        Fixture{"undefined_body_predicate", "p(X) :- q(X). r(1).", "1\t\tr(1)\n-4 2\n", "2 1 1\n"},
        // p(1) turns from undefined to true: in the next iteration it is in
        // I and in Delta, and a literal reading both meets it once, so
        // pair(1,1) :- not w. is written once.
        Fixture{"delta_atom_already_in_i_met_once",
                "origin(0). arc(0,1). w :- not h. h :- not w. p(0) :- origin(0). p(1) v n(1) :- origin(0). "
                "p(Y) :- p(X), arc(X,Y). pair(X,Y) :- p(X), p(Y), not w. p(X) :- pair(X,Y).",
                "1\t\tp(1)\n2\t\tn(1)\n3\t\tw\n4\t\th\n5\t\tpair(1,1)\n6\t\tpair(0,1)\n7\t\tpair(1,0)\n"
                "8\t\tpair(0,0)\n9\t\torigin(0)\n10\t\tarc(0,1)\n11\t\tp(0)\n-4 12\n",
                "1 2 2 -2 -1 \n1 2 1 -4 -3 \n1 2 1 -3 -4 \n1 3 1 -5 1 -3 \n1 3 1 -6 1 -3 \n1 3 1 -7 1 -3 \n"
                "1 2 1 -8 -3 \n1 2 1 -5 -3 \n1 2 1 -7 -3 \n1 2 1 -6 -3 \n2 4 9 10 11 1\n"},
        // Instances whose body is all true add their weight to the level's
        // constant cost, written as level records on the fake atom.
        Fixture{"weak_constraint_levels", "w(0). w(2). :~ w(X). [X:2] :~ w(2). [3:1]",
                "1\t\tw(0)\n2\t\tw(2)\n-4 4\n", "15 2 2 1 3 \n15 3 1 1 3 \n2 3 1 2 3\n"}),
    [](const ::testing::TestParamInfo<Fixture>& info) { return info.param.name; });

TEST(Instantiator, ViolatedConstraintMakesOutputInconsistent) {
    EXPECT_EQ(groundText("n(1). n(2). m(X,Y) :- n(X), n(Y), X < Y. :- m(X,Y), not m(Y,X)."),
              "0 2 0\n\n-1 Names Table\n-2\n0\t\t#false\n1\t\t#fakeAtom\n-4 2\n\n-1 Parsed program:\n3 1 1\n");
}

TEST(Instantiator, CyclicBuiltinDependencyStopsWithHeaderOnly) {
    ::testing::internal::CaptureStderr();
    int status = 0;
    std::string out = groundText("q(1). p(X) :- q(Z), #succ(X,Y), #succ(Y,X).", &status);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "0 2 0\n\n");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "Cyclic dependency among aggregates and builtins \nError occurs in \n"
                   "p(_1) :- q(_0), #succ(_1,_2), #succ(_2,_1).\n");
}

TEST(InstantiatorDeathTest, InvalidWeightOrLevelEndsTheRun) {
    struct Case {
        const char* program;
        const char* message;
    } cases[] = {
        {"w(a). :~ w(X). [X:1]", "Weight must be a non-negative integer in :~ w\\(_0\\). \\[_0:1\\]"},
        {"w(-1). :~ w(X). [X:1]", "Weight must be a non-negative integer in"},
        // 3000000 units do not fit in thousandths.
        {"w(3000000). :~ w(X). [X:1]", "Weight must be a non-negative integer in"},
        {"w(0). :~ w(X). [1:X]", "Level must be a positive integer in :~ w\\(_0\\). \\[1:_0\\]"},
        {"w(-1). :~ w(X). [1:X]", "Level must be a positive integer in"},
    };
    for (const Case& c : cases) EXPECT_EXIT(groundText(c.program), ::testing::ExitedWithCode(1), c.message) << c.program;
}

// Every body order and semi-naive evaluation on or off give the same ground
// program (up to numbering, order and duplicates).
TEST(Instantiator, OrderAndSemiNaiveSettingsGiveTheSameProgram) {
    const char* programs[] = {
        "e(1,2). e(2,3). e(3,1). e(3,4). r(X) :- e(1,X). r(Y) :- r(X), e(X,Y), not s(Y). "
        "s(Y) :- r(Y), not r(Y). t(X,Y) :- r(X), e(X,Y), r(Y). u(X) v w(X) :- t(X,Y), not s(Y). "
        ":- u(X), w(X). :~ u(X), e(X,Y). [1:1]",
        "p(1,a). p(2,b). q(a,x). q(b,y). a(X,Z) :- p(X,Y), q(Y,Z). b(Z) :- a(X,Z), not b(X). b(X) :- b(Y), p(X,Y).",
    };
    for (const char* program : programs) {
        auto reference = testing_support::canonicalProgram(groundText(program));
        for (int order : {0, 1, 2})
            for (bool semiNaive : {true, false}) {
                groundingOrderMode = order;
                semiNaiveMode = semiNaive;
                EXPECT_EQ(testing_support::canonicalProgram(groundText(program)), reference)
                    << program << " -OGo" << order << (semiNaive ? "" : " -OGs-");
            }
        groundingOrderMode = 2;
        semiNaiveMode = true;
    }
}

// The plan keeps each component's predicates and rules as slices of flat
// vectors: empty components, components without rules and the exit-rule
// count survive, and a predicate outside every component has none.
TEST(ComponentPlan, ComponentsAreSlicesInOrder) {
    const RULE rules[3];
    COMPONENT_PLAN plan;
    const uint32_t first[] = {4, 2};
    const RULE* firstRules[] = {&rules[0], &rules[1], &rules[2]};
    plan.addComponent(first, firstRules, 2);
    plan.addComponent({}, {}, 0);
    const uint32_t third[] = {7};
    const RULE* thirdRules[] = {&rules[1]};
    plan.addComponent(third, thirdRules, 0);
    plan.setComponentOf(4, 0);
    plan.setComponentOf(2, 0);
    plan.setComponentOf(7, 2);
    ASSERT_EQ(plan.componentCount(), 3u);
    EXPECT_EQ(std::vector<uint32_t>(plan.predicatesOf(0).begin(), plan.predicatesOf(0).end()),
              (std::vector<uint32_t>{4, 2}));
    EXPECT_TRUE(plan.predicatesOf(1).empty());
    EXPECT_TRUE(plan.rulesOf(1).empty());
    ASSERT_EQ(plan.rulesOf(0).size(), 3u);
    EXPECT_EQ(plan.rulesOf(0)[2], &rules[2]);
    EXPECT_EQ(plan.exitRuleCount(0), 2u);
    ASSERT_EQ(plan.rulesOf(2).size(), 1u);
    EXPECT_EQ(plan.rulesOf(2)[0], &rules[1]);
    EXPECT_EQ(plan.exitRuleCount(2), 0u);
    EXPECT_EQ(plan.componentOf(7), 2u);
    EXPECT_EQ(plan.componentOf(3), NO_COMPONENT_NUMBER);
    EXPECT_EQ(plan.componentOf(100), NO_COMPONENT_NUMBER);
}

// Statements freed as soon as they are grounded give the same output, and
// none is left once grounding ends: a disjunctive rule whose heads lie in
// two components included, which the later component lists again, and the
// rule that shows a constraint implied, which is read after its component.
TEST(Instantiator, ReleasingGroundedStatementsKeepsTheOutput) {
    const char* programs[] = {
        "e(1,2). e(2,3). e(3,1). e(3,4). r(X) :- e(1,X). r(Y) :- r(X), e(X,Y), not s(Y). "
        "s(Y) :- r(Y), not r(Y). t(X,Y) :- r(X), e(X,Y), r(Y). u(X) v w(X) :- t(X,Y), not s(Y). "
        ":- u(X), w(X). :~ u(X), e(X,Y). [1:1]",
        "d(1). d(2). a(X) v b(X) :- d(X). c(X) :- a(X), not b(X). :- c(1). :~ b(X). [X:1]",
        "h1. h2. s(1) v n(1). s(2) v n(2). h1 :- s(1). h2 :- s(2). :- not h1.",
        "x v y. z :- x. z :- y. y :- z, not x.",
    };
    for (const char* program : programs) {
        const std::string kept = groundText(program);
        EXPECT_EQ(groundText(program, nullptr, true), kept) << program;
        for (const RULE& r : programRules) EXPECT_TRUE(!r.head && !r.body) << program;
        for (const CONSTRAINT& c : programConstraints) EXPECT_TRUE(c.body.empty()) << program;
        for (const WEAK_CONSTRAINT& w : programWeakConstraints) EXPECT_TRUE(w.body.empty()) << program;
    }
}

// A run numbers the true atoms from the grounder's store and writes their
// new names as it numbers them; the output is the one built from the
// interpretation: with hidden true atoms (no line, but a number), true atoms
// named while grounding, function terms and a constant cost level.
TEST(Instantiator, TrueAtomsNumberedAsARunGiveTheSameOutput) {
    const char* programs[] = {
        "n(1). n(2). n(3). p(X) v q(X) :- n(X). t(X) :- n(X), X > 1.",
        "e(1,2). e(2,3). __h(X) :- e(X,Y). r(X) :- __h(X). :- r(3). g :- __h(2).",
        "d(1). d(2). a(X) :- d(X), not b(X). b(X) :- d(X), not a(X). c(X) :- d(X). :- c(1), a(1).",
        "w :- not v. v :- not w. k(1). m(X) :- k(X), w. m(2).",
        "f(g(1)). f(g(2)). h(X) :- f(g(X)). :~ h(X). [X:1] :~ f(g(1)). [2:3]",
    };
    for (const char* program : programs)
        EXPECT_EQ(groundText(program, nullptr, false, true), groundText(program)) << program;
}

// A run only counts the head atoms in the ground atom table: its size grows
// as when they are entered. (The predicates are new to the table.)
TEST(Instantiator, HeadAtomsCountedAsARunGrowTheTableAlike) {
    const char* program = "cq(1). cq(2). ca(X) v cb(X) :- cq(X). cc(X) :- ca(X), not cb(X). cd :- cq(1).";
    uint32_t before = GROUND_ATOM_TABLE.size();
    groundText(program, nullptr, false, true);
    uint32_t counted = GROUND_ATOM_TABLE.size() - before;
    before = GROUND_ATOM_TABLE.size();
    groundText(program);
    EXPECT_EQ(GROUND_ATOM_TABLE.size() - before, 6u);
    EXPECT_EQ(counted, 6u);
}

}  // namespace
}  // namespace zeb
