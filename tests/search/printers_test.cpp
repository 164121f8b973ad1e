// The answer printers and the search statistics, text for text.
#include <gtest/gtest.h>

#include <sstream>

#include "core/store.h"
#include "core/errors.h"
#include "core/settings.h"
#include "search/answer_printers.h"
#include "search/statistics.h"
#include "tests/search/ground_text.h"

namespace zeb {
namespace {

using namespace testing_ground;

// The printers read global switches, so SetUp fixes the starting values and TearDown puts back
// those that single tests change, even when an expectation has failed.
class Printers : public ::testing::Test {
protected:
    void SetUp() override {
        lookaheadHeuristic = false;
        exportsPending = true;
    }
    void TearDown() override {
        lookaheadHeuristic = true;
        silentOutput = false;
        statisticsLevel = 0;
        queryIsGround = true;
    }
};

// Runs a generator with one of the printers as its model callback and
// returns what it wrote to standard output.
std::string printed(GroundProgram& p, ModelCallback callback, int modelLimit, bool optimize, bool printCost,
                    std::unique_ptr<MODEL_GENERATOR>* keep = nullptr, const COST_VECTOR* bound = nullptr,
                    bool bounded = false) {
    // Without a bound from the caller, no level is limited and the fixed costs are zero.
    COST_VECTOR unlimited(p.levels, COST_UNLIMITED);
    COST_VECTOR fixed(p.levels, 0);
    auto g = std::make_unique<MODEL_GENERATOR>(&p.rules, &p.constraints, &p.weak, nullptr, nullptr, nullptr,
                                               modelLimit, bound ? bound : &unlimited, 0, callback, nullptr, false,
                                               &fixed, optimize, printCost, false, bounded, p.levels, 0,
                                               std::vector<uint32_t>{}, std::vector<uint32_t>{});
    ::testing::internal::CaptureStdout();
    // Capturing starts after construction, so the returned text holds just what run() writes.
    g->run();
    std::string out = ::testing::internal::GetCapturedStdout();
    // Handing over the generator lets a test read its counters and search state after the run.
    if (keep) *keep = std::move(g);
    return out;
}

TEST_F(Printers, AnswerSetsWithLimitSeparatorsAndHiddenAtoms) {
    GroundProgram p = parse("a | b. c(1) :- a. aux#1 :- b. d(x, 2).");
    std::unique_ptr<MODEL_GENERATOR> g;
    // The atom aux#1 is true together with b, yet it is left out of the printed set. A blank line
    // separates answer sets, and none follows the last.
    EXPECT_EQ(printed(p, printAnswerSet, 0, false, false, &g), "{a, c(1), d(x,2)}\n\n{b, d(x,2)}\n");
    EXPECT_EQ(g->answerSetsPrinted, 2u);

    silentOutput = true;
    GroundProgram q = parse("a | b. c | e.");
    // With silentOutput the blank line between answer sets disappears. The program has four of
    // them, so the limit of 2 ends the search early, which leaves searchState at 1.
    EXPECT_EQ(printed(q, printAnswerSet, 2, false, false, &g), "{a, c}\n{a, e}\n") << "-n=2 stops after two";
    EXPECT_EQ(g->searchState, 1);
}

TEST_F(Printers, CostsInThousandthsOnEveryLevel) {
    GroundProgram p = parse("a. :~ a. [3@1] :~ not a. [1@2] :~ b. [1@2] b | e. :~ e. [2.05@1]");
    // The optimum {a, b}: 3 at level 1 and 1 at level 2, or {a, e}: 5.05 and 0.
    COST_VECTOR bound(2, COST_UNLIMITED);
    // Since a is a fact, it adds 3 at level 1 to both sets and ":~ not a" never applies. With e
    // the sum is 3 + 2.05, printed with three decimals as 5.050, while whole weights are printed
    // without any. The unlimited bound lets both sets through.
    EXPECT_EQ(printed(p, printAnswerSet, 0, false, true, nullptr, &bound, true),
              "{a, b}\nCost ([Weight:Level]): <[3:1],[1:2]>\n\n{a, e}\nCost ([Weight:Level]): <[5.050:1],[0:2]>\n");
    GroundProgram q = parse("a | b. :~ a. [0.005@1] :~ b. [2.5@1]");
    // The bound is 5 thousandths, exactly the cost of a; b costs 2500 and is not reported. The
    // cost line appears here through optimize alone, whereas the run above had printCost alone.
    COST_VECTOR optimum(1, 5);
    EXPECT_EQ(printed(q, printAnswerSet, 0, true, false, nullptr, &optimum, true),
              "{a}\nCost ([Weight:Level]): <[0.005:1]>\n");
    GroundProgram none = parse("a.");
    // A program without weak constraints has no levels, and its cost is printed as a plain 0. This
    // run is not bounded, unlike the two above, and its answer carries the "Best model" prefix.
    EXPECT_EQ(printed(none, printAnswerSet, 0, false, true), "Best model: {a}\nCost ([Weight:Level]): <0>\n");
}

TEST_F(Printers, BraveAndCautiousConsequences) {
    queryIsGround = true;
    GroundProgram p = parse("a | b.");
    std::unique_ptr<MODEL_GENERATOR> g;
    EXPECT_EQ(printed(p, printBraveAnswer, 0, false, false, &g), "-3 1 0 1\n");
    // The program has two answer sets, but the brave printer ends the search after the first.
    EXPECT_EQ(g->answerSetsComputed, 1u);
    GroundProgram c = parse("a | b.");
    EXPECT_EQ(printed(c, printCautiousAnswer, 0, false, false), "-3 1 1 0\n");

    // Non-ground query: the intersection of the #query atoms.
    queryIsGround = false;
    GroundProgram q = parse("a | b. #query(1) :- a. #query(2) :- a. #query(2) :- b. #query(3) :- b.");
    // This call with three null arguments comes before each run of a non-ground query. The result
    // is not printed but read from consequenceInterpretation, a global that the runs share.
    printCautiousAnswer(nullptr, nullptr, nullptr);
    EXPECT_EQ(printed(q, printCautiousAnswer, 0, false, false, &g), "");
    EXPECT_EQ(consequenceInterpretation->values[atomId(q, "#query(1)")], FALSE);
    EXPECT_EQ(consequenceInterpretation->values[atomId(q, "#query(2)")], TRUE);
    EXPECT_EQ(consequenceInterpretation->values[atomId(q, "#query(3)")], FALSE);
    // A third answer set without #query(2) empties it and stops the search.
    GroundProgram r = parse("a | b | e. #query(1) :- a. #query(2) :- a. #query(2) :- b. #query(3) :- b.");
    printCautiousAnswer(nullptr, nullptr, nullptr);
    printed(r, printCautiousAnswer, 0, false, false, &g);
    // The answer set with e holds no #query atom, so the intersection becomes empty once it is
    // reached. The count of 3 shows that the first two did not end the search.
    EXPECT_EQ(g->answerSetsComputed, 3u);
    EXPECT_EQ(g->searchState, 1);
    EXPECT_EQ(consequenceInterpretation->values[atomId(r, "#query(2)")], FALSE);

    GroundProgram b = parse("a | b. #query(1) :- a. #query(2) :- b.");
    printBraveAnswer(nullptr, nullptr, nullptr);
    printed(b, printBraveAnswer, 0, false, false);
    // Brave consequences form a union: #query(1) comes from the answer set with a and #query(2)
    // from the one with b, so both sets have to be visited.
    EXPECT_EQ(consequenceInterpretation->values[atomId(b, "#query(1)")], TRUE);
    EXPECT_EQ(consequenceInterpretation->values[atomId(b, "#query(2)")], TRUE);
}

TEST_F(Printers, TimesAndStatistics) {
    struct Case {
        int64_t seconds, microseconds;
        const char* text;
    };
    // Microseconds are padded to six digits, so 5 becomes 000005. A negative value in either field
    // gives the error text instead of a number.
    for (const Case& c : {Case{0, 5, "0.000005"}, Case{3, 250, "3.000250"}, Case{0, -1, "TIMING ERROR."},
                          Case{-1, 0, "TIMING ERROR."}}) {
        std::ostringstream s;
        Timer t;
        t.seconds = c.seconds;
        t.microseconds = c.microseconds;
        printTime(s, t);
        EXPECT_EQ(s.str(), c.text);
    }

    GroundProgram bad = parse("a. :- a.");
    std::unique_ptr<MODEL_GENERATOR> g;
    // The null callback means that nothing is printed for an answer set, so the printed count
    // stays 0 here and in the run below, where 8 are computed.
    printed(bad, nullptr, 0, false, false, &g);
    std::ostringstream s;
    printSearchStatistics(*g, s);
    EXPECT_EQ(s.str(),
              "Maximum recursion level   : n/a (inconsistency in well-founded computation)\n"
              "Answer sets printed       : 0\n");

    statisticsLevel = 2;
    GroundProgram deep = parse("a | b. c | d. e | f.");
    printed(deep, nullptr, 0, false, false, &g);
    s.str("");
    printSearchStatistics(*g, s);
    std::string text = s.str();
    // Three independent choices of two atoms give 2 * 2 * 2 = 8 answer sets. Only the first line
    // is compared in full; the rest is searched for single lines.
    EXPECT_EQ(text.substr(0, text.find('\n')), "Maximum recursion level   : 3");
    EXPECT_NE(text.find("         Reached level   1: 3 times\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Answer sets computed      : 8\n\nAnswer sets printed       : 0\n"), std::string::npos);

    s.str("");
    printTimingStatistics(*g, s);
    text = s.str();
    EXPECT_NE(text.find(" DS Initialisation        : 0.000000\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" Well-founded computation : 0.000000\n"), std::string::npos);
    EXPECT_EQ(text.find("Total Model Check"), std::string::npos) << "only with model checks";
}

TEST_F(Printers, InitialInterpretationAndListings) {
    GroundProgram p = parse("i1. i2 :- i1. i3 | i4 :- i2. i5 :- not i3, i4. :- i5, i1.");
    COST_VECTOR none;
    MODEL_GENERATOR g(&p.rules, &p.constraints, &p.weak, nullptr, nullptr, nullptr, 0, &none, 0, nullptr, nullptr,
                      false, &none, false, false, false, false, 0, 0, {}, {});
    ::testing::internal::CaptureStdout();
    // The listing is asked for without a call to run(). The facts settle i1 and i2, while the
    // disjunction leaves i3 and i4 open, and i5 with them.
    printInitialInterpretation(g, true);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "True: {i1, i2}\nUndefined: {i3, i4, i5}\n");
    std::ostringstream s;
    printUndefinedLiteralCounts(g, s);
    EXPECT_EQ(s.str().substr(0, s.str().find('\n')), "i1. has 1/0/0 undefined literals in H/B+/B-");
    // The body atom i2 is already true, so it is not counted as undefined, while both head atoms
    // are. The fact i1 still shows 1 for its head although i1 is listed as true.
    EXPECT_NE(s.str().find("i3 v i4 :- i2. has 2/0/0 undefined literals in H/B+/B-\n"), std::string::npos) << s.str();
}

TEST_F(Printers, NamedConstantsInNameOrder) {
    // The table has no order of its own, so the printer must sort: m comes before n. The key "n/0"
    // is printed without its "/0", and each entry ends with a space.
    std::unordered_map<std::string, TERM> table{{"n/0", TERM::ofInteger(3)}, {"m", makeConstant("x")}};
    std::ostringstream s;
    printNamedConstants(s, table);
    EXPECT_EQ(s.str(), "m=x n=3 ");
}

}  // namespace
}  // namespace zeb
