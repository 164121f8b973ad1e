// Whole runs over function terms nested far deeper than the reader takes in
// one piece: equalities put nested terms into each other, and every phase
// after reading (rewriting, checks, grounding, printing) walks the result.
// The runs go on a small stack, which a walk that recursed once per level
// would overflow. Also whole runs over long bodies, which every phase must
// take in linear time.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "core/errors.h"
#include "tests/core/small_stack.h"
#include "tests/driver/reader_fixture.h"

namespace zeb {
namespace {

// "X<from> = f(f(...f(X<to>)...))" with depth levels.
std::string nestedEquality(int from, int to, int depth) {
    std::string t = "X" + std::to_string(from) + " = ";
    for (int i = 0; i < depth; ++i) t += "f(";
    t += "X" + std::to_string(to);
    return t + std::string(depth, ')');
}

// X0 = f(...f(Y)...), nested pieces * depth levels deep.
std::string deepChain(int pieces, int depth) {
    std::string body;
    for (int i = 0; i < pieces; ++i) body += ", " + nestedEquality(i, i + 1, depth);
    return body + ", X" + std::to_string(pieces) + " = Y";
}

// Runs zeb with the options over the program (written to a file of this
// process's own, since the tests run side by side) on a small stack, from an
// empty program store; standard output is dropped.
void runOnSmallStackAndExit(const std::string& program, std::vector<std::string> options) {
    testing::clearProgram();
    parseErrorCount = 0;
    const std::string path = ::testing::TempDir() + "deep_terms." + std::to_string(getpid()) + ".dl";
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fputs(program.c_str(), f);
    std::fclose(f);
    if (!std::freopen("/dev/null", "w", stdout)) std::_Exit(3);
    std::vector<std::string> words{"zeb"};
    words.insert(words.end(), options.begin(), options.end());
    words.push_back(path);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    int status = 0;
    testing_support::runOnSmallStack([&] { status = driverMain(static_cast<int>(argv.size()), argv.data()); });
    std::remove(path.c_str());
    exitProcess(status);
}

TEST(DeepTerms, EveryPhaseWalksTermsWithoutRecursion) {
    // 3,000 levels: the reader's own limit lies near 5,000 per term.
    const std::string chain = deepChain(2, 1500);
    const std::string program = "q(1).\n"
                                "r(X0) :- q(Y)" + chain + ".\n"
                                "s(Y) :- r(X0)" + chain + ".\n"
                                ":- s(Y), not r(X0)" + chain + ".\n"
                                "t(X0) :- q(Y)" + chain + ".\n"
                                "t(X0) :- q(Y), s(Y)" + chain + ".\n";
    EXPECT_EXIT(runOnSmallStackAndExit(program, {}), ::testing::ExitedWithCode(0), "^$");
    // Subsumption (the two rules of t match level by level), the listings, the nesting limit, and a query whose magic
    // sets rewrite the rules that hold the deep terms.
    EXPECT_EXIT(runOnSmallStackAndExit(program + "s(Y), r(X)?\n",
                                       {"-OS", "--print-idb", "--print-interpret", "-maxnesting=5000", "-FB"}),
                ::testing::ExitedWithCode(0), "^$");
}

// Eight thousand aggregates in one body: the reader's duplicate check, the
// aggregate checks and the body order each took time quadratic in them
// (minutes here).
TEST(LongBodies, ManyAggregatesAreTakenInLinearTime) {
    std::string program = "q(1,1).\np :- #count{X : q(X,0)} > 0";
    for (int i = 1; i < 8000; ++i) program += ", #count{X : q(X," + std::to_string(i) + ")} > 0";
    EXPECT_EXIT(runOnSmallStackAndExit(program + ".\n", {}), ::testing::ExitedWithCode(0), "^$");
}

}  // namespace
}  // namespace zeb
