// The search against clingo on corpora of random ground programs: the
// committed results (written from clingo's answers by
// tests/tools/make_search_corpus.py for head-cycle-free programs and by
// tests/tools/make_mixed_corpus.py for programs of any shape) must equal the
// generator's under every setting of the search's options, and, where clingo
// is installed, clingo must still give them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "core/settings.h"
#include "tests/search/ground_text.h"

namespace zeb {
namespace {

using namespace testing_ground;


TEST(SearchDifferential, GeneratorGivesTheCommittedAnswerSets) {
    lookaheadHeuristic = false;
    std::vector<CorpusEntry> corpus = readCorpus("corpus.txt");
    ASSERT_GE(corpus.size(), 100u);
    for (const CorpusEntry& e : corpus) {
        GroundProgram p = parse(e.program);
        std::vector<std::string> found = p.levels ? optimalAnswerSets(p) : solve(p);
        EXPECT_EQ(found, e.answers) << e.program;
    }
    lookaheadHeuristic = true;
}

// Under the look-ahead, integrity constraints are counted when a criterion
// reads the counts of satisfied statements (6) and kept lazily otherwise
// (none, 21): each way gives the committed answer sets.
TEST(SearchDifferential, LookaheadWithCountedAndLazyConstraintsGivesTheCommittedAnswerSets) {
    std::vector<CorpusEntry> corpus = readCorpus("corpus.txt");
    ASSERT_GE(corpus.size(), 100u);
    for (const std::vector<uint32_t>& criteria : {std::vector<uint32_t>{}, std::vector<uint32_t>{6},
                                                  std::vector<uint32_t>{21}}) {
        for (const CorpusEntry& e : corpus) {
            GroundProgram p = parse(e.program);
            RunOptions o;
            o.criteria = criteria;
            std::vector<std::string> found = p.levels ? optimalAnswerSets(p, 0, criteria) : solve(p, o);
            EXPECT_EQ(found, e.answers) << "criteria " << criteria.size() << ": " << e.program;
        }
    }
}

TEST(SearchDifferential, EverySettingGivesTheCommittedAnswerSets) {
    for (const char* file : {"corpus.txt", "mixed_corpus.txt"}) {
        std::vector<CorpusEntry> corpus = readCorpus(file);
        ASSERT_GE(corpus.size(), 100u) << file;
        for (const SearchSetting& s : searchSettings())
            for (const Arrangement& a : arrangements())
                for (const CorpusEntry& e : corpus)
                    EXPECT_EQ(answerSetsUnder(e.program, a, s, MODEL_CHECKS | COMPONENT_CHECKS), e.answers)
                        << file << ", " << s.name << ", arrangement " << a.rotation << (a.mirrored ? " mirrored" : "")
                        << ": " << e.program;
    }
}

// The cost of an answer set, level 1 first, summed from the program's weak
// constraints (clingo reports no cost for a level whose weak constraints can
// never be violated).
std::vector<long> costOf(const GroundProgram& p, const std::set<std::string>& atoms) {
    std::vector<long> cost(p.levels, 0);
    for (const GROUND_WEAK_CONSTRAINT& w : p.weak) {
        bool violated = true;
        for (const GROUND_LITERAL& l : w.body.literals) {
            std::string name;
            appendAtom(name, GROUND_ATOM_TABLE.atomOf(l.id));
            if (atoms.count(name) == l.negated) violated = false;
        }
        if (violated) cost[static_cast<size_t>(w.level.integer - 1)] += w.weight.integer;
    }
    return cost;
}

// clingo's answers in the corpus's form, from its text output: every answer
// set, or, with weak constraints, the optimal ones with their costs.
std::vector<std::string> clingoAnswers(const std::string& program) {
    GroundProgram p = parse(program);
    // Every weak constraint counts on its own: a term of its own keeps
    // clingo from merging equal weight tuples.
    std::string tagged;
    int weak = 0;
    for (char ch : program) {
        if (ch == ']') tagged += ",w" + std::to_string(weak++);
        tagged += ch;
    }
    // One file per process: other test runs may share the temporary folder.
    std::string file = ::testing::TempDir() + "search_differential_" + std::to_string(getpid()) + ".lp";
    std::ofstream(file) << tagged << "\n";
    FILE* pipe = popen(("clingo -n 0 --opt-mode=optN " + file + " 2>/dev/null").c_str(), "r");
    std::string output;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    pclose(pipe);
    std::remove(file.c_str());

    // Each model with its cost, highest level first, for the comparison.
    std::vector<std::pair<std::vector<long>, std::string>> models;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Answer:", 0) != 0) continue;
        std::getline(lines, line);
        std::istringstream atoms(line);
        std::set<std::string> names;
        for (std::string a; atoms >> a;) names.insert(a);
        std::string text;
        for (const std::string& n : names) text += (text.empty() ? "" : " ") + n;
        std::vector<long> cost = costOf(p, names);
        if (p.levels) {
            text += " @";
            for (long c : cost) text += " " + std::to_string(c);
        }
        models.push_back({{cost.rbegin(), cost.rend()}, "{" + text + "}"});
    }
    std::vector<long> best;
    if (p.levels && !models.empty()) best = std::min_element(models.begin(), models.end())->first;
    std::set<std::string> answers;
    for (const auto& [cost, line] : models)
        if (!p.levels || cost == best) answers.insert(line);
    return {answers.begin(), answers.end()};
}

// The corpus program in the core language: " v " for disjunction, weights
// as [w:l], no #show.
std::string coreText(const std::string& program) {
    std::string text = program.substr(0, program.find("#show"));
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 3, " | ") == 0) {
            out += " v ";
            i += 2;
        } else {
            out += text[i] == '@' ? ':' : text[i];
        }
    }
    return out;
}

// zeb_solve's lines ("{a, b} <[3:1],[0:2]>") in the corpus's form.
std::string corpusLine(const std::string& line) {
    std::string atoms = line.substr(1, line.find('}') - 1);
    std::string out = "{";
    for (char ch : atoms)
        if (ch != ',') out += ch;
    size_t open = line.find('<');
    if (open != std::string::npos) {
        out += " @";
        for (size_t at = line.find('[', open); at != std::string::npos; at = line.find('[', at + 1))
            out += " " + std::to_string(1000 * std::stol(line.substr(at + 1)));
    }
    return out + "}";
}

TEST(SearchDifferential, WholeRoadThroughReaderAndGrounder) {
    // zeb_solve is built beside zeb, in the folder above this test program's.
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    std::string dir(self, static_cast<size_t>(n));
    dir = dir.substr(0, dir.rfind('/'));
    std::string solver = dir.substr(0, dir.rfind('/')) + "/zeb_solve";
    ASSERT_EQ(access(solver.c_str(), X_OK), 0) << solver << " is not built";
    std::vector<CorpusEntry> corpus = readCorpus("corpus.txt");
    // One file per process: other test runs may share the temporary folder.
    std::string file = ::testing::TempDir() + "search_whole_road_" + std::to_string(getpid()) + ".dl";
    for (size_t i = 0; i < corpus.size(); i += 2) {
        std::ofstream(file) << coreText(corpus[i].program) << "\n";
        FILE* pipe = popen((solver + " " + file + " 2>&1").c_str(), "r");
        std::string output;
        char buffer[4096];
        while (size_t got = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, got);
        EXPECT_EQ(pclose(pipe), 0) << output;
        // Without answer sets, the one line is the note on standard error.
        std::vector<std::string> found;
        bool saidNone = false;
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);) {
            if (line == "zeb_solve: no answer set")
                saidNone = true;
            else
                found.push_back(corpusLine(line));
        }
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, corpus[i].answers) << corpus[i].program;
        EXPECT_EQ(saidNone, corpus[i].answers.empty()) << corpus[i].program;
    }
}

TEST(SearchDifferential, ClingoStillGivesTheCommittedAnswerSets) {
    if (std::system("clingo --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "clingo is not installed";
    for (const char* file : {"corpus.txt", "mixed_corpus.txt"})
        for (const CorpusEntry& e : readCorpus(file)) EXPECT_EQ(clingoAnswers(e.program), e.answers) << e.program;
}

}  // namespace
}  // namespace zeb
