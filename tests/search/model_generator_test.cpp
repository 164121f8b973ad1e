// The generator on small ground programs: answer sets, costs, limits and the
// restoration of the caller's records.
#include <gtest/gtest.h>
#include <pthread.h>

#include "core/settings.h"
#include "tests/search/ground_text.h"

namespace zeb {
namespace {

using namespace testing_ground;

// Both switches are process-wide globals, so a value left behind would leak into later tests.
// SetUp turns the lookahead heuristic off; TearDown turns it back on and also restores
// negativePtLiterals, which the small-program test leaves false after its last round.
class Generator : public ::testing::Test {
protected:
    void SetUp() override { lookaheadHeuristic = false; }
    void TearDown() override {
        lookaheadHeuristic = true;
        negativePtLiterals = true;
    }
};

// Each line gets its own newline, so no answer set at all gives "" while one empty answer set
// gives "{}\n". The cases "odd loop" and "empty program" differ in just this.
std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

TEST_F(Generator, AnswerSetsOfSmallPrograms) {
    struct Case {
        const char* name;
        const char* program;
        const char* expected;
    };
    // In "support through negation", choosing b makes a false, hence c and then d true, which the
    // constraint forbids; {a} is left. In "three choices", a opens c | d, and e needs c false,
    // giving {a c} and {a d e}, while b closes that choice and gives {b}.
    const Case cases[] = {
        {"facts and stratified", "a. b :- a. c :- b, not d. e :- d.", "{a b c}\n"},
        {"even loop", "a :- not b. b :- not a.", "{a}\n{b}\n"},
        {"odd loop", "a :- not a.", ""},
        {"odd loop beside a choice", "a :- not b. b :- not a. c :- not c, a.", "{b}\n"},
        {"disjunction", "a | b. c :- a.", "{a c}\n{b}\n"},
        {"disjunction with constraint", "a | b | c. :- a. :- not c.", "{c}\n"},
        {"positive loop is unfounded", "a :- b. b :- a. c :- not a.", "{c}\n"},
        {"positive loop must be true", "a :- b. b :- a. :- not a.", ""},
        {"constraint kills all", "a | b. :- a. :- b.", ""},
        {"empty constraint", "a. :- .", ""},
        {"support through negation", "a | b. c :- not a. d :- c, b. :- d.", "{a}\n"},
        {"must be true then confirmed", "a :- not b. b :- not a. c :- a. :- not c.", "{a c}\n"},
        {"head cycle free disjunction", "a | b. a :- c. c :- a.", "{a c}\n{b}\n"},
        {"three choices", "a | b. c | d :- a. e :- not c, a.", "{a c}\n{a d e}\n{b}\n"},
        {"empty program", "", "{}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The text is parsed again for each setting, so both runs start from fresh rule records
        // and must give the same answer sets.
        for (bool negpts : {true, false}) {
            negativePtLiterals = negpts;
            GroundProgram p = parse(c.program);
            EXPECT_EQ(joined(solve(p)), c.expected) << (negpts ? "--negpts" : "--pospts");
        }
    }
}

// Costs are held in thousandths, with level 1 at index 0. In the first program a costs 3000 at
// level 1, c costs 1000 on both levels, and b costs 1000 at level 1 alone, so b is at least as
// cheap as the others on each level.
TEST_F(Generator, OptimisationAndBoundedEnumeration) {
    const char* program = "a | b | c. :~ a. [3@1] :~ b. [1@1] :~ c. [1@1] :~ c. [1@2]";
    {
        // The optimum lies above the certain cost: nothing is reported, the
        // best answer set is kept.
        GroundProgram p = parse(program);
        RunOptions o;
        o.optimize = true;
        std::unique_ptr<MODEL_GENERATOR> g;
        EXPECT_TRUE(solve(p, o, &g).empty());
        EXPECT_EQ(g->answerSetsComputed, 0u);
        EXPECT_EQ(answerLine(p, *g->lastModel), "{b @ 1000 0}");
        EXPECT_EQ(g->costBound.values, (std::vector<uint64_t>{1000, 0}));
    }
    {
        GroundProgram p = parse(program);
        EXPECT_EQ(joined(optimalAnswerSets(p)), "{b @ 1000 0}\n");
    }
    {
        // Bounded: every answer set within the bound counts.
        GroundProgram p = parse("a | b | c | d. :~ a. [1@1] :~ b. [3@1] :~ c. [2@1] :~ d. [4@1]");
        RunOptions o;
        o.bounded = true;
        o.optimize = true;
        // The bound is inclusive and stays put: b at exactly 3000 is reported, d at 4000 is not,
        // and finding a at 1000 does not shut out b or c although optimize is set.
        o.bound = COST_VECTOR(1, 3000);
        EXPECT_EQ(joined(solve(p, o)), "{a @ 1000}\n{b @ 3000}\n{c @ 2000}\n");
    }
    {
        // An answer set at the certain cost counts, and so do its equals.
        GroundProgram p = parse("a | b. :~ . [2@1] :~ a, b. [5@1]");
        // The weak constraint with the empty body is violated in every answer set, so 2000 is
        // certain. The one on a and b together never applies, because an answer set of a | b holds
        // just one of them.
        RunOptions o;
        o.optimize = true;
        std::unique_ptr<MODEL_GENERATOR> g;
        EXPECT_EQ(joined(solve(p, o, &g)), "{a @ 2000}\n{b @ 2000}\n");
        EXPECT_EQ(g->answerSetsComputed, 2u);
        EXPECT_EQ(g->fixedCost[0], 2000u);
    }
}

TEST_F(Generator, SixtyFourBitCostsNeverWrap) {
    // Three weights of 1,431,656 pass 2^32 thousandths together; a 32-bit sum
    // would wrap to 704 and beat the answer set of cost 1.
    GroundProgram p = parse("a | b. c :- a. d :- a. :~ a. [1431656@1] :~ c. [1431656@1] :~ d. [1431656@1] "
                            ":~ b. [1@1]");
    // Both c and d follow from a, so the answer set with a pays all three weights, 4,294,968,000
    // thousandths in total.
    EXPECT_EQ(joined(optimalAnswerSets(p)), "{b @ 1000}\n");
}

TEST_F(Generator, DecimalsOnTwoLevels) {
    GroundProgram p = parse("a | b. c | d. :~ a. [2.5@2] :~ b. [2.05@2] :~ c. [0.005@1] :~ d. [0.004@1]");
    // The weight 2.05 must become 2050, not 2005, and beats 2500 at level 2. At level 1, d wins
    // over c by a single thousandth, 4 against 5.
    EXPECT_EQ(joined(optimalAnswerSets(p)), "{b d @ 4 2050}\n");
}

TEST_F(Generator, ModelLimitAndStoppingCallback) {
    GroundProgram p = parse("a | b. c | d.");
    RunOptions o;
    o.stopAfterFirst = true;
    std::unique_ptr<MODEL_GENERATOR> g;
    // The program has four answer sets, so a single result shows that the search really stopped
    // early.
    EXPECT_EQ(solve(p, o, &g).size(), 1u);
    EXPECT_EQ(g->answerSetsComputed, 1u);
    EXPECT_FALSE(g->initiallyInconsistent);
}

// Returns false, which rejects the candidate, when the atom whose id data points to is true in it.
bool rejectWithA(MODEL_GENERATOR*, void* data, INTERPRETATION* I) {
    return !isTrueInAnswerSet(I->values[*static_cast<uint32_t*>(data)]);
}

TEST_F(Generator, RejectedCandidatesAreBacktrackedOver) {
    GroundProgram p = parse("a | b. c | d.");
    uint32_t a = atomId(p, "a");
    Collected c;
    c.program = &p;
    // The candidate callback and the model callback share the data pointer;
    // the collector reads only the program from it.
    struct Both {
        uint32_t a;
        Collected* collected;
    } both{a, &c};
    // Neither lambda captures anything; their state arrives through the data pointer. So both, and
    // the collector and atom id it gives access to, must stay alive until run() returns.
    auto candidate = [](MODEL_GENERATOR* g, void* data, INTERPRETATION* I) {
        return rejectWithA(g, &static_cast<Both*>(data)->a, I);
    };
    auto model = [](MODEL_GENERATOR* g, void* data, INTERPRETATION* I) {
        return collect(g, static_cast<Both*>(data)->collected, I);
    };
    MODEL_GENERATOR g(&p.rules, &p.constraints, &p.weak, nullptr, nullptr, &both, 0, nullptr, 0, model, candidate,
                      false, nullptr, false, false, false, false, 0, 0, {}, {});
    g.run();
    std::sort(c.lines.begin(), c.lines.end());
    EXPECT_EQ(joined(c.lines), "{b c}\n{b d}\n");
    // Rejected candidates count too: {a c} and {a d} are turned down, {b c} and {b d} pass.
    EXPECT_EQ(g.candidates, 4u);
}

TEST_F(Generator, InitiallyInconsistentRunsNoSearch) {
    GroundProgram p = parse("a. :- a.");
    std::unique_ptr<MODEL_GENERATOR> g;
    EXPECT_TRUE(solve(p, {}, &g).empty());
    EXPECT_TRUE(g->initiallyInconsistent);
    // The fact a violates the constraint before any choice is made, so no search level is entered.
    EXPECT_EQ(g->maxLevel, 0u);
}

TEST_F(Generator, RecordsHoldTheirIndexingValuesAfterRun) {
    GroundProgram p = parse("a | b :- not c. c :- not d. d :- not c. e :- a, c. :- e, b. :- not a, not b, d. "
                            ":~ a. [1@1] :~ c, not b. [2@1]");
    // The same records serve both rounds. The first enumerates to the end; the second stops at an
    // answer set with choices still open, and the counters must be back in place after either.
    for (bool stop : {false, true}) {
        RunOptions o;
        o.stopAfterFirst = stop;
        solve(p, o);
        for (const GROUND_RULE& r : p.rules) {
            // Positive literals come first in a body, so negativeStart is also their number. A
            // null body counts as empty. For "a | b :- not c." the expected open counts are 2 in
            // the head, 0 positive and 1 negative.
            size_t positive = r.body ? r.body->negativeStart : 0;
            size_t negative = r.body ? r.body->size() - positive : 0;
            EXPECT_EQ(r.state, 0u);
            EXPECT_EQ(r.openHead, r.head->size());
            EXPECT_EQ(r.openPositive, positive);
            EXPECT_EQ(r.openNegative, negative);
            EXPECT_EQ(r.mustHead + r.mustPositive + r.supportedHead, 0u);
        }
        for (const GROUND_CONSTRAINT& c : p.constraints) {
            EXPECT_EQ(c.satisfied, 0u);
            EXPECT_EQ(c.openPositive + c.openNegative, c.body.size());
        }
        for (const GROUND_WEAK_CONSTRAINT& w : p.weak) EXPECT_EQ(w.openPositive + w.openNegative, w.body.size());
    }
}

// Carries the program into the thread and the results back out, so that the expectations are
// checked on the main thread after the join.
struct DeepRun {
    GroundProgram* program;
    size_t answers = 0;
    uint32_t maxLevel = 0;
};

void* runDeep(void* arg) {
    auto* d = static_cast<DeepRun*>(arg);
    RunOptions o;
    o.stopAfterFirst = true;
    std::unique_ptr<MODEL_GENERATOR> g;
    d->answers = solve(*d->program, o, &g).size();
    d->maxLevel = g->maxLevel;
    return nullptr;
}

TEST_F(Generator, DeepNestingUsesNoNativeStackPerLevel) {
    // 10,000 independent choices nest 10,000 levels deep before the first
    // answer set. The search runs on a thread with a 512 KB stack, which a
    // search that recursed once per level would overflow.
    std::string text;
    for (int i = 0; i < 10000; ++i) text += "p" + std::to_string(i) + " | q" + std::to_string(i) + ". ";
    GroundProgram p = parse(text);
    DeepRun d{&p};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // Spread over 10,000 levels, 512 KB leaves about 52 bytes a level, too little for a call frame
    // on each.
    pthread_attr_setstacksize(&attr, 512 * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, runDeep, &d), 0);
    // The join must come before d is read, and before d and p go out of scope, since the thread
    // uses both.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_EQ(d.answers, 1u);
    // One level for each choice and one more.
    EXPECT_EQ(d.maxLevel, 10001u);
}

}  // namespace
}  // namespace zeb
