// Support propagation through whole runs: the one rule left to support a
// true atom fires, and atoms of a head-cycle-free component without
// well-founded support are false; the committed answer sets of the
// differential corpus hold with component checks too.
#include <gtest/gtest.h>

#include <fstream>

#include "core/settings.h"
#include "tests/search/ground_text.h"

namespace zeb {
namespace {

using namespace testing_ground;

// The answers are compared as a whole list, so their order and the order of atoms inside the
// braces count. An empty list means the program has no answer set.
struct SupportCase {
    const char* name;
    const char* program;
    std::vector<std::string> answers;
};

TEST(SupportPropagation, AnswerSetsWithAndWithoutComponentChecks) {
    // In the sp5 case, sp5r true derives sp5p and through it sp5q. With sp5s true instead, sp5p
    // and sp5q have only each other left as support, so both are false and the answer is {sp5s}.
    const SupportCase cases[] = {
        {"last supporting rule fires", "sp1a | sp1b :- sp1c, not sp1d. sp1c | sp1d. :- not sp1a.", {"{sp1a sp1c}"}},
        {"other head atom already true", "sp2a | sp2b :- sp2c. sp2c. sp2b. :- not sp2a.", {}},
        {"positive loop without outside support", "sp3p :- sp3q. sp3q :- sp3p. sp3x :- not sp3p.", {"{sp3x}"}},
        {"loop required true is refused", "sp4p :- sp4q. sp4q :- sp4p. sp4x | sp4y. :- not sp4p.", {}},
        {"loop supported from outside", "sp5p :- sp5q. sp5q :- sp5p. sp5p :- sp5r. sp5r | sp5s.",
         {"{sp5p sp5q sp5r}", "{sp5s}"}},
        {"head satisfied in another component", "sp6p :- sp6q. sp6q :- sp6p. sp6p | sp6o :- sp6r. sp6r. sp6o.",
         {"{sp6o sp6r}"}},
        {"long cycle with one entry", "sp7a :- sp7b. sp7b :- sp7c. sp7c :- sp7a. sp7a :- not sp7n. sp7n :- not sp7a.",
         {"{sp7a sp7b sp7c}", "{sp7n}"}},
    };
    // The switch is global, so it is put back at the end. The checks in between are EXPECT, not
    // ASSERT, so a mismatch does not return before that.
    bool saved = lookaheadHeuristic;
    lookaheadHeuristic = false;
    for (const SupportCase& c : cases) {
        // The same answers are expected under all three settings. The int{} gives the braced list
        // a single element type, which the loop needs to deduce it.
        for (int flags : {0, int{COMPONENT_CHECKS}, MODEL_CHECKS | COMPONENT_CHECKS}) {
            SCOPED_TRACE(std::string(c.name) + ", flags " + std::to_string(flags));
            // Parsed anew for each setting, so no run starts from records an earlier search has
            // worked on.
            GroundProgram p = parse(c.program);
            RunOptions o;
            o.flags = flags;
            EXPECT_EQ(solve(p, o), c.answers);
        }
    }
    lookaheadHeuristic = saved;
}

TEST(SupportPropagation, HeadCycleFreeCorpusWithComponentChecks) {
    // Taken from the path of this source file, not from the working directory.
    std::string path = std::string(__FILE__);
    path = path.substr(0, path.rfind('/')) + "/differential/corpus.txt";
    std::ifstream in(path);
    std::string line, program;
    std::vector<std::string> answers;
    bool saved = lookaheadHeuristic;
    lookaheadHeuristic = false;
    int checked = 0;
    // Checks the record collected so far. Programs with weak constraint levels are skipped, but
    // their text and answers are still cleared so they cannot leak into the next record. Before
    // the first program line there is nothing to check.
    auto finish = [&] {
        if (program.empty()) return;
        GroundProgram p = parse(program);
        if (p.levels == 0) {
            RunOptions o;
            o.flags = MODEL_CHECKS | COMPONENT_CHECKS;
            EXPECT_EQ(solve(p, o), answers) << program;
            ++checked;
        }
        program.clear();
        answers.clear();
    };
    // A record is a "program " line followed by its "answer " lines, and other lines are ignored.
    // A record ends only when the next one begins, so the last needs the extra call after the
    // loop.
    while (std::getline(in, line)) {
        if (line.rfind("program ", 0) == 0) {
            finish();
            program = line.substr(8);
        } else if (line.rfind("answer ", 0) == 0) {
            answers.push_back(line.substr(7));
        }
    }
    finish();
    // An unopened corpus yields no lines and leaves the count at 0, so the test fails here instead
    // of passing with nothing checked.
    EXPECT_GE(checked, 50);
    lookaheadHeuristic = saved;
}

}  // namespace
}  // namespace zeb
