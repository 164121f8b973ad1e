// The search with model checks against clingo on random ground programs that
// are not head-cycle-free: every check mode must give the committed answer
// sets (written from clingo's answers by make_disjunctive_corpus.py), and,
// where clingo is installed, clingo must still give them.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "driver/options.h"
#include "tests/search/ground_text.h"

namespace zeb {
namespace {

using namespace testing_ground;

struct CorpusEntry {
    std::string program;
    std::vector<std::string> answers;
};

std::vector<CorpusEntry> readCorpus() {
    std::string path = std::string(__FILE__);
    path = path.substr(0, path.rfind('/')) + "/differential/disjunctive_corpus.txt";
    std::ifstream in(path);
    std::vector<CorpusEntry> corpus;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("program ", 0) == 0)
            corpus.push_back({line.substr(8), {}});
        else if (line.rfind("answer ", 0) == 0)
            corpus.back().answers.push_back(line.substr(7));
    }
    return corpus;
}

TEST(DisjunctiveDifferential, EveryCheckModeGivesTheCommittedAnswerSets) {
    std::vector<CorpusEntry> corpus = readCorpus();
    ASSERT_GE(corpus.size(), 100u);
    bool savedLookahead = lookaheadHeuristic;
    int savedMode = MC_MODE;
    for (bool lookahead : {false, true}) {
        lookaheadHeuristic = lookahead;
        for (int mode : {0, 1, 5, 9}) {
            MC_MODE = mode;
            for (const CorpusEntry& e : corpus) {
                GroundProgram p = parse(e.program);
                RunOptions o;
                o.flags = MODEL_CHECKS | COMPONENT_CHECKS;
                EXPECT_EQ(solve(p, o), e.answers) << "mode " << mode << ", look-ahead " << lookahead << ": "
                                                  << e.program;
            }
        }
    }
    lookaheadHeuristic = savedLookahead;
    MC_MODE = savedMode;
}

TEST(DisjunctiveDifferential, ClingoStillGivesTheCommittedAnswerSets) {
    if (std::system("clingo --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "clingo is not installed";
    for (const CorpusEntry& e : readCorpus()) {
        FILE* pipe = popen(("echo '" + e.program + "' | clingo -n 0 - 2>/dev/null").c_str(), "r");
        std::string output;
        char buffer[4096];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
        pclose(pipe);
        std::vector<std::string> answers;
        std::istringstream lines(output);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.rfind("Answer:", 0) != 0) continue;
            std::getline(lines, line);
            std::istringstream atoms(line);
            std::vector<std::string> names;
            for (std::string a; atoms >> a;) names.push_back(a);
            std::sort(names.begin(), names.end());
            std::string text;
            for (const std::string& n : names) text += (text.empty() ? "" : " ") + n;
            answers.push_back("{" + text + "}");
        }
        std::sort(answers.begin(), answers.end());
        EXPECT_EQ(answers, e.answers) << e.program;
    }
}

}  // namespace
}  // namespace zeb
