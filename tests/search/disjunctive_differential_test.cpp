// The search with model checks against clingo on random ground programs that
// are not head-cycle-free: every check mode under every setting of the
// search's options must give the committed answer sets (written from clingo's
// answers by make_disjunctive_corpus.py), and, where clingo is installed,
// clingo must still give them.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "core/settings.h"
#include "tests/search/ground_text.h"

namespace zeb {
namespace {

using namespace testing_ground;


TEST(DisjunctiveDifferential, EveryCheckModeGivesTheCommittedAnswerSets) {
    std::vector<CorpusEntry> corpus = readCorpus("disjunctive_corpus.txt");
    ASSERT_GE(corpus.size(), 100u);
    int savedMode = MC_MODE;
    for (const SearchSetting& s : searchSettings()) {
        for (int mode : {0, 1, 5, 9}) {
            MC_MODE = mode;
            for (const CorpusEntry& e : corpus) {
                GroundProgram p = parse(e.program);
                EXPECT_EQ(answerSetsUnder(p, s, MODEL_CHECKS | COMPONENT_CHECKS), e.answers)
                    << "mode " << mode << ", " << s.name << ": " << e.program;
            }
        }
    }
    MC_MODE = savedMode;
}

TEST(DisjunctiveDifferential, ClingoStillGivesTheCommittedAnswerSets) {
    if (std::system("clingo --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "clingo is not installed";
    for (const CorpusEntry& e : readCorpus("disjunctive_corpus.txt")) {
        FILE* pipe = popen(("echo '" + e.program + "' | clingo -n 0 - 2>/dev/null").c_str(), "r");
        std::string output;
        char buffer[4096];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
        pclose(pipe);
        EXPECT_EQ(clingoAnswerSets(output), e.answers) << e.program;
    }
}

}  // namespace
}  // namespace zeb
