// Phases of a run that work on the program store: true-negation constraints,
// the query, the cost bound and the statistics.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <sstream>

#include "core/print.h"
#include "core/store.h"
#include "driver/driver.h"
#include "core/errors.h"
#include "driver/grammar/reader.h"
#include "core/settings.h"
#include "driver/phases.h"
#include "driver/statistics.h"

namespace zeb {
namespace {

// The key joins name and argument count, so "qb" with one argument becomes "qb/1". It must be
// built before args is moved from, or the count could be lost.
ATOM atom(std::string_view name, std::vector<TERM> args = {}, int32_t kind = PRED_IDB) {
    std::string key = std::string(name) + "/" + std::to_string(args.size());
    return ATOM(key, std::move(args), kind);
}
LITERAL lit(ATOM a, bool neg = false) { return LITERAL(std::move(a), neg); }

// Newlines stand between statements and not after the last one. The extra newline is written when
// both groups have entries, so expected texts never end in a newline.
std::string programText() {
    std::ostringstream os;
    printRules(os, programRules, "\n");
    if (!programRules.empty() && !programConstraints.empty()) os << '\n';
    printConstraints(os, programConstraints, "\n");
    return os.str();
}

// Every test starts from an empty program and default settings.
class Phases : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    // The store is global, so this runs before and after each test, and also between the rounds of
    // a loop. The facts and the predicate table are not emptied here; a new test does best with
    // predicate names of its own.
    static void clear() {
        programRules.clear();
        programConstraints.clear();
        programWeakConstraints.clear();
        queryConjunction.reset();
        trueNegatedPredicates.clear();
        // The flags start as true because the phases under test turn them to false when they meet
        // variables.
        queryIsGround = rulesAreGround = constraintsAreGround = weakConstraintsAreGround = true;
        resetOptions();
    }
};

TEST_F(Phases, QueryConstraintsByMode) {
    struct Case {
        int mode;
        bool ground;  // the query is b(1), not c  or  b(X), not c
        std::string program;
        unsigned constraints;
    };
    // In mode 1 each literal without variables becomes a constraint against its opposite, so
    // models that fail it are dropped: b(1), not c gives two. In modes 0 and 2 a ground query
    // becomes one constraint over the whole conjunction. A query with variables becomes a #query
    // rule, which the count leaves out; mode 1 still adds the constraint for the ground literal
    // qc.
    const Case cases[] = {
        {1, true, ":- not qb(1).\n:- qc.", 2},
        {2, true, ":- qb(1), not qc.", 1},
        {0, true, ":- qb(1), not qc.", 1},
        {1, false, "#query(_0) :- qb(_0), not qc.\n:- qc.", 1},
        {2, false, "#query(_0) :- qb(_0), not qc.", 0},
    };
    for (const Case& c : cases) {
        // This has to come before the mode is set, since it also resets the options.
        clear();
        FRONTEND_MODE = c.mode;
        TERM arg = c.ground ? TERM::ofInteger(1) : TERM::variable(0);
        queryConjunction = std::make_unique<CONJUNCTION>(
            std::vector<LITERAL>{lit(atom("qb", {arg})), lit(atom("qc"), true)});
        RunState state;
        handleQuery(state);
        EXPECT_EQ(programText(), c.program) << c.mode << c.ground;
        EXPECT_EQ(state.queryConstraintCount, c.constraints) << c.mode << c.ground;
        EXPECT_EQ(queryIsGround, c.ground);
        for (const CONSTRAINT& k : programConstraints) EXPECT_TRUE(k.generated);
    }
}

// Variable 2 occurs only inside the function term. The head runs from variable 0 to the highest
// index found, so _1 is listed although the body does not use it.
TEST_F(Phases, QueryRuleCoversVariablesInsideFunctionTerms) {
    TERM f = makeComplexTerm(COMPLEX_FUNCTION, FUNCTOR_TABLE.insert("qf").index, {TERM::variable(2)});
    queryConjunction = std::make_unique<CONJUNCTION>(std::vector<LITERAL>{lit(atom("qd", {TERM::variable(0), f}))});
    RunState state;
    handleQuery(state);
    EXPECT_EQ(programText(), "#query(_0,_1,_2) :- qd(_0,qf(_2)).");
}

TEST_F(Phases, BraveAggregateSharingAVariableIsNoConstraint) {
    FRONTEND_MODE = 1;
    // N ties the aggregate to ap(N), so the aggregate cannot be tested alone and no constraint
    // arises. The one in the second half has only its local X, counts as ground and becomes a
    // constraint. There "> 1" is stored as "2 <=", and the missing upper limit is the largest
    // 32-bit integer.
    parseString("ap(1). aq(1). aq(2).\nap(N), #count{X : aq(X)} > N?");
    RunState state;
    handleQuery(state);
    EXPECT_EQ(state.queryConstraintCount, 0u);
    EXPECT_FALSE(queryIsGround);
    EXPECT_EQ(programText(), "#query(_0) :- ap(_0), _0 < #count{_1 : aq(_1)} <= 2147483647.");

    clear();
    FRONTEND_MODE = 1;
    parseString("#count{X : aq(X)} > 1?");
    handleQuery(state);
    EXPECT_EQ(programText(), ":- not 2 <= #count{_0 : aq(_0)} <= 2147483647.");
}

TEST_F(Phases, MissingQueryInBraveMode) {
    FRONTEND_MODE = 2;
    RunState state;
    EXPECT_EXIT(handleQuery(state), ::testing::ExitedWithCode(1), "^No query supplied. Cannot continue.\n$");
}

TEST_F(Phases, TrueNegationConstraints) {
    // Creating an atom enters its predicate in the table, and that is all p and z are for: they
    // provide the positive twins. The constants do not matter, as the constraint gets a fresh
    // variable for each argument.
    ATOM p = atom("tn", {makeConstant("a")}, PRED_EDB);
    ATOM np("-tn/1", {makeConstant("b")}, PRED_EDB);
    ATOM z = atom("tz", {}, PRED_EDB);
    ATOM nz("-tz/0", {}, PRED_EDB);
    ATOM lonely("-tl/1", {makeConstant("b")}, PRED_EDB);  // no positive twin: nothing added
    trueNegatedPredicates = {np.predicate, nz.predicate, lonely.predicate};
    addTrueNegationConstraints();
    EXPECT_EQ(programText(), ":- tn(_0), -tn(_0).\n:- tz, -tz.");
    EXPECT_FALSE(constraintsAreGround);
    for (const CONSTRAINT& k : programConstraints) EXPECT_TRUE(k.generated);
}

TEST_F(Phases, TrueNegationWithAnotherArity) {
    ATOM p = atom("ta", {makeConstant("a")}, PRED_EDB);
    ATOM np("-ta/2", {makeConstant("a"), makeConstant("b")}, PRED_EDB);
    trueNegatedPredicates = {np.predicate};
    // The positive arity comes first in the message. The parentheses are escaped because the text
    // is a regular expression.
    EXPECT_EXIT(addTrueNegationConstraints(), ::testing::ExitedWithCode(1),
                "^ta and -ta seen with different arities \\(1 and 2, respectively\\).\n$");
}

TEST_F(Phases, ContradictoryOptions) {
    FRONTEND_MODE = 1;
    // With both flags set, the message shows that -det is checked first. The exits happen in child
    // processes, so the flags here stay as assigned; wellFounded is still true in the last check,
    // where mode 0 makes it acceptable.
    detRequested = wellFounded = true;
    EXPECT_EXIT(refuseContradictoryOptions(), ::testing::ExitedWithCode(1),
                "^Option -det is not applicable for front-ends.\n$");
    detRequested = false;
    EXPECT_EXIT(refuseContradictoryOptions(), ::testing::ExitedWithCode(1),
                "^Option -wf \\(--well-founded\\) is not applicable for front-ends.\n$");
    FRONTEND_MODE = 0;
    wcTrace = costBoundGiven = true;
    EXPECT_EXIT(refuseContradictoryOptions(), ::testing::ExitedWithCode(1),
                "^Options -costbound and -wctrace are not applicable together.\n$");
}

// Weights are kept in thousandths, so 2000 is a cost of 2; levels are plain numbers.
GROUND_WEAK_CONSTRAINT fixedWeak(int32_t weightThousandths, int32_t level) {
    GROUND_WEAK_CONSTRAINT w;
    w.weight = TERM::ofInteger(weightThousandths);
    w.level = TERM::ofInteger(level);
    return w;
}

TEST_F(Phases, CostBound) {
    struct Case {
        std::vector<uint32_t> bound;
        std::vector<GROUND_WEAK_CONSTRAINT> fixed;
        uint32_t levels;
        bool exceeded;
    };
    // The first bound belongs to level 1, the second to level 2. A cost equal to its bound is
    // allowed: 2000 against 2 times 1000 does not exceed. In 32 bits, 4294968 times 1000 would
    // wrap to 704 and wrongly fall below 1000, and the sum of 6000000000 would wrap to 1705032704,
    // below the bound of 4000000.
    const Case cases[] = {
        {{1}, {fixedWeak(2000, 1)}, 1, true},
        {{2}, {fixedWeak(2000, 1)}, 1, false},
        {{3}, {fixedWeak(2000, 1)}, 1, false},
        {{NO_COST_BOUND}, {fixedWeak(2000, 1)}, 1, false},
        {{}, {fixedWeak(2000000000, 1)}, 1, false},
        // A higher level under its bound decides before a lower one above it.
        {{5, 1}, {fixedWeak(9000, 1), fixedWeak(500, 2)}, 2, false},
        {{5, 1}, {fixedWeak(2000, 2)}, 2, true},
        // Bounds times 1000 and cost sums do not wrap in 32 bits.
        {{4294968}, {fixedWeak(1000, 1)}, 1, false},
        {{7000000}, {fixedWeak(2000000000, 1), fixedWeak(2000000000, 1), fixedWeak(2000000000, 1)}, 1, false},
        {{4000000}, {fixedWeak(2000000000, 1), fixedWeak(2000000000, 1), fixedWeak(2000000000, 1)}, 1, true},
    };
    for (const Case& c : cases) {
        costBound = c.bound;
        EXPECT_EQ(costBoundExceeded(c.fixed, c.levels), c.exceeded)
            << (c.bound.empty() ? 0 : c.bound[0]) << " levels " << c.levels;
    }
}

TEST_F(Phases, FullGroundingEstimates) {
    std::vector<RULE> rules;
    TERM x = TERM::variable(0), y = TERM::variable(1), z = TERM::variable(2);
    std::vector<ATOM> head{atom("sp", {x, y})};
    std::vector<LITERAL> body{lit(atom("sq", {x, z})), lit(atom("sr", {z, y}))};
    rules.emplace_back(&head, &body);
    // The estimate is the number of constants to the power of the distinct variables: three
    // variables over 3 constants give 27. In the constraint below, x and z give 10 times 10,
    // however often x is repeated.
    EXPECT_EQ(fullGroundingSize(rules, 3), 27u);
    std::vector<ATOM> fact{atom("sp", {makeConstant("a"), makeConstant("b")})};
    rules.emplace_back(&fact, nullptr);
    EXPECT_EQ(fullGroundingSize(rules, 3), 28u) << "a rule without variables counts 1";
    std::vector<CONSTRAINT> constraints;
    constraints.emplace_back(CONJUNCTION({lit(atom("sq", {x, x})), lit(atom("sr", {x, z}), true)}));
    EXPECT_EQ(fullGroundingSizeOfConstraints(constraints, 10), 100u);
    EXPECT_EQ(fullGroundingSize(rules, 70000), 70000u * 70000u * 70000u + 1u) << "powers wrap in 32 bits";
}

TEST_F(Phases, StatisticsBlockAtLevelOne) {
    statsLevel = 1;
    std::ostringstream os;
    printStatistics(os);
    // The fixture does not empty the ground stores, so the counts come from their current sizes.
    // Only the start of the output is compared, because the structural figures follow.
    const std::string expected =
        "\n\nOptions:   ORb = 1  ORp = 1  ORdr = 1  ODMS = 1  ODMS+ = 0  OODMS = 0  OS = 0  OGp = 1  OGo = 2"
        "  OGs = 1  OH = 1  OPf = 1\n\n"
        "\nResidual Instantiation\n"
        " Rules                    : " + std::to_string(groundRules.size()) + "\n"
        " Constraints              : " + std::to_string(groundConstraints.size()) + "\n"
        " Weak Constraints         : " + std::to_string(groundWeakConstraints.size()) + "\n"
        "Structural Size           : ";
    EXPECT_TRUE(os.str().starts_with(expected)) << os.str();
}

}  // namespace
}  // namespace zeb

namespace zeb {
namespace {

// Standard output that cannot take the text: a closed pipe or a full disk
// ends the run with a message and status 1, never silently or with 0.
TEST(OutputFailure, ClosedPipeAndFullDisk) {
    // The help text may wait in the output buffer until the end, so the run goes through
    // exitProcess, where a failed write can still change the status.
    auto helpThenExit = [] {
        std::string words[] = {"zeb", "-h"};
        char* argv[] = {words[0].data(), words[1].data()};
        exitProcess(driverMain(2, argv));
    };
    // The reading end is closed before anything is written, so the write must fail. Expecting an
    // exit code also rules out death by the broken-pipe signal. Status 3 marks a failed setup and
    // cannot pass for the expected 1.
    EXPECT_EXIT(
        {
            int fds[2];
            if (pipe(fds) != 0) std::_Exit(3);
            close(fds[0]);
            dup2(fds[1], 1);
            helpThenExit();
        },
        ::testing::ExitedWithCode(1), "write error on standard output");
    // On Linux this device opens normally but refuses every write as if the disk were full.
    EXPECT_EXIT(
        {
            if (!std::freopen("/dev/full", "w", stdout)) std::_Exit(3);
            helpThenExit();
        },
        ::testing::ExitedWithCode(1), "write error on standard output");
}

}  // namespace
}  // namespace zeb
