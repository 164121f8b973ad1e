// Aggregate propagation through whole runs: programs whose bodies hold ground
// aggregate atoms (built here as the grounder leaves them: every element
// undefined) give the expected answer sets with and without look-ahead and
// component checks; negative #sum weights, #times factors of 0 and below,
// #min, #max and the closing that must resume choosing are covered.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>

#include "builtins/aggregate_kinds.h"
#include "core/settings.h"
#include "tests/search/ground_text.h"

namespace zeb {
namespace {

using namespace testing_ground;

// Programs with aggregates in their bodies are searched and their answer sets compared with known
// ones. Each aggregate starts as an ordinary placeholder atom in the program text; after the
// parse, the real aggregate atom is built from its specification and swapped in, so its elements
// can refer to atoms the parse already made. One test runs handwritten cases, another rewrites a
// corpus file into this form, and a third lets clingo confirm the answers stored in that file.
// Specifications hold bare character pointers, so the strings behind them must outlive their use.
struct AggregateSpec {
    const char* placeholder;  // the name standing for the aggregate atom in the program
    int32_t kind;
    std::vector<std::pair<int32_t, const char*>> elements;  // value, element atom
    int32_t lower, upper;
};

// A ground aggregate atom over the program's atoms, its bounds as the
// grounder leaves them when every element is undefined.
uint32_t aggregateAtom(GroundProgram& p, const AggregateSpec& s) {
    AGGREGATE_SPEC spec;
    spec.kind = s.kind;
    std::unique_ptr<AGGREGATEFUNCTION> f = makeAggregateFunction(spec);
    f->reset();
    // Both records are needed: the ground set ties the value to its atom, and the call lets the
    // function's bounds allow for an element that may still become true or false.
    for (auto [value, name] : s.elements) {
        f->groundSet->elements.push_back({TERM::ofInteger(value), atomId(p, name)});
        ++f->groundSet->count;
        f->addUndefinedElement(TERM::ofInteger(value));
    }
    f->finalize();
    // Indexed by kind, so the order has to match the AGGR_ constants, from #count at 2 to #times
    // at 6; the empty entries fill the places below.
    static const char* names[] = {"", "", "#count", "#max", "#min", "#sum", "#times"};
    ATOM atom;
    atom.predicate = static_cast<uint32_t>(PREDICATE_TABLE.insert(names[s.kind], 0, PRED_AGGREGATE).index);
    atom.aggregate = std::make_unique<AGGREGATE_ATOM>();
    atom.aggregate->function = std::move(f);
    atom.aggregate->lowerGuard = TERM::ofInteger(s.lower);
    atom.aggregate->upperGuard = TERM::ofInteger(s.upper);
    uint32_t id = internGroundAtom(atom);
    // Interning can add to the table after the parse, so the count is taken again before a search
    // relies on it.
    groundAtomCount = GROUND_ATOM_TABLE.size();
    return id;
}

// Parses the program and puts the aggregate atoms in place of their
// placeholders.
GroundProgram program(const std::string& text, const std::vector<AggregateSpec>& aggregates) {
    GroundProgram p = parse(text);
    std::map<uint32_t, uint32_t> replace;
    // Keyed by atom id, so each body occurrence of a placeholder is replaced. If two
    // specifications shared a placeholder, the later one would win.
    for (const AggregateSpec& s : aggregates) replace[atomId(p, s.placeholder)] = aggregateAtom(p, s);
    auto fix = [&](GROUND_CONJUNCTION& body) {
        // Only the id changes, so a negated placeholder becomes a negated aggregate.
        for (GROUND_LITERAL& l : body.literals)
            if (replace.count(l.id)) l.id = replace[l.id];
    };
    // Heads are not searched, so a placeholder may stand only in a body; a rule without a body has
    // a null pointer here.
    for (GROUND_RULE& r : p.rules)
        if (r.body) fix(*r.body);
    for (GROUND_CONSTRAINT& c : p.constraints) fix(c.body);
    return p;
}

struct Case {
    const char* name;
    const char* text;
    std::vector<AggregateSpec> aggregates;
    // Compared as a whole vector, so the order of the sets matters as well as their text.
    // Aggregate atoms are not listed in them.
    std::vector<std::string> answers;
};

// In the first case ca, cb and cc support each other only in a circle, so they are false and so is
// ce1. The count is then 0, which is within 0 to 0, and only now does cx | cy need a choice.
TEST(AggregatePropagation, AnswerSetsUnderEverySetting) {
    // Guards far outside the values used here, standing for an open side: lo to -1 means "below
    // zero".
    const int lo = -1000000, hi = 1000000;
    // In the first #sum case only s1p with s1r gives 3 - 2 = 1, the single value allowed. For
    // #min, m1p gives min(9, 5) = 5, which reaches the lower guard 3, while m1q gives 2 and fails.
    // With the zero factor, 2 * 3 = 6 holds only when t1s is false.
    const Case cases[] = {
        {"closing resumes choosing once the count holds",
         "ca | cb :- cc. ca :- cb. cb :- ca. cc :- ca. ce1 :- ca. cx | cy :- CNT.",
         {{"CNT", AGGR_COUNT, {{1, "ce1"}}, 0, 0}},
         {"{cx}", "{cy}"}},
        {"count of exactly two",
         "k1a | k1na. k1b | k1nb. k1c | k1nc. k1k :- CNT. :- not k1k.",
         {{"CNT", AGGR_COUNT, {{1, "k1a"}, {2, "k1b"}, {3, "k1c"}}, 2, 2}},
         {"{k1a k1b k1k k1nc}", "{k1a k1c k1k k1nb}", "{k1b k1c k1k k1na}"}},
        {"count must not hold",
         "k2a | k2na. k2b | k2nb. :- CNT.",
         {{"CNT", AGGR_COUNT, {{1, "k2a"}, {2, "k2b"}}, 1, 1}},
         {"{k2a k2b}", "{k2na k2nb}"}},
        {"sum with a negative weight",
         "s1p | s1q. s1r | s1s. s1t :- SUM. :- not s1t.",
         {{"SUM", AGGR_SUM, {{3, "s1p"}, {-2, "s1r"}}, 1, 1}},
         {"{s1p s1r s1t}"}},
        {"sum below zero only through the negative weight",
         "s2p | s2q. s2r | s2s. s2t :- SUM.",
         {{"SUM", AGGR_SUM, {{3, "s2p"}, {-5, "s2r"}}, lo, -1}},
         {"{s2p s2r s2t}", "{s2p s2s}", "{s2q s2r s2t}", "{s2q s2s}"}},
        {"min over a true fact",
         "m1f. m1p | m1q. m1t :- MIN.",
         {{"MIN", AGGR_MIN, {{9, "m1f"}, {5, "m1p"}, {2, "m1q"}}, 3, hi}},
         {"{m1f m1p m1t}", "{m1f m1q}"}},
        {"max within its guards, required",
         "x1f. x1p | x1q. x1t :- MAX. :- not x1t.",
         {{"MAX", AGGR_MAX, {{1, "x1f"}, {6, "x1p"}, {9, "x1q"}}, 6, 7}},
         {"{x1f x1p x1t}"}},
        {"max must not hold",
         "x2f. x2p | x2q. x2r | x2s. :- MAX.",
         {{"MAX", AGGR_MAX, {{1, "x2f"}, {6, "x2p"}, {9, "x2r"}}, 5, 7}},
         {"{x2f x2p x2r}", "{x2f x2q x2r}", "{x2f x2q x2s}"}},
        {"times with a zero factor",
         "t1p | t1q. t1r | t1s. t1t :- TIMES.",
         {{"TIMES", AGGR_TIMES, {{2, "t1p"}, {3, "t1r"}, {0, "t1s"}}, 6, 6}},
         {"{t1p t1r t1t}", "{t1p t1s}", "{t1q t1r}", "{t1q t1s}"}},
        {"times with a negative factor, required",
         "t2p | t2q. t2r | t2s. t2t :- TIMES. :- not t2t.",
         {{"TIMES", AGGR_TIMES, {{-2, "t2p"}, {3, "t2r"}}, lo, -6}},
         {"{t2p t2r t2t}"}},
    };
    for (const Case& c : cases) {
        for (const SearchSetting& setting : searchSettings()) {
            // Each case runs with both checks off and with both on; the answers must not depend on
            // them.
            for (int flags : {0, MODEL_CHECKS | COMPONENT_CHECKS}) {
                SCOPED_TRACE(std::string(c.name) + ", " + setting.name + ", flags " + std::to_string(flags));
                // Built anew for each run, so no run starts from a program that an earlier search
                // has used.
                GroundProgram p = program(c.text, c.aggregates);
                EXPECT_EQ(answerSetsUnder(p, setting, flags), c.answers);
            }
        }
    }
}

// The corpus of random programs with aggregates (make_aggregate_corpus.py):
// each aggregate "L <= #kind{v,atom:atom; ...} <= U" becomes an aggregate
// atom; the search must give clingo's committed answer sets.
TEST(AggregatePropagation, AgreesWithTheClingoCorpus) {
    // The corpus is found beside this source file, by the path the compiler was given.
    std::string path = std::string(__FILE__);
    path = path.substr(0, path.rfind('/')) + "/differential/aggregate_corpus.txt";
    std::ifstream in(path);
    std::vector<std::pair<std::string, std::vector<std::string>>> corpus;
    for (std::string line; std::getline(in, line);) {
        // Answers belong to the latest program line, so a program must come first. One without
        // answer lines is expected to have no answer set.
        if (line.rfind("program ", 0) == 0)
            corpus.push_back({line.substr(8), {}});
        else if (line.rfind("answer ", 0) == 0)
            corpus.back().second.push_back(line.substr(7));
    }
    // A file that cannot be opened gives an empty corpus, which would otherwise pass without
    // testing anything.
    ASSERT_GE(corpus.size(), 100u);
    // The groups are lower guard, kind, elements and upper guard; an aggregate with only one guard
    // does not match and would stay in the text.
    const std::regex aggregate(R"((-?\d+) <= #(\w+)\{([^}]*)\} <= (-?\d+))");
    const std::map<std::string, int32_t> kinds = {{"count", AGGR_COUNT}, {"sum", AGGR_SUM}, {"min", AGGR_MIN},
                                                  {"max", AGGR_MAX}};
    // Counts on through the whole corpus, because the atoms of earlier programs stay in the shared
    // table and a placeholder must not meet an old one.
    int index = 0;
    for (const auto& [text, answers] : corpus) {
        // Placeholders and the names they keep alive for the specs.
        std::vector<std::string> names;
        std::vector<AggregateSpec> specs;
        std::string rewritten;
        auto begin = std::sregex_iterator(text.begin(), text.end(), aggregate);
        size_t last = 0;
        for (auto it = begin; it != std::sregex_iterator(); ++it) {
            const std::smatch& m = *it;
            rewritten += text.substr(last, static_cast<size_t>(m.position()) - last);
            last = static_cast<size_t>(m.position() + m.length());
            names.push_back("AGGREGATE" + std::to_string(index++));
            rewritten += names.back();
            // The name pointers stay null for now: `names` is still growing, and moving its
            // strings could leave earlier pointers dangling.
            AggregateSpec spec{nullptr, kinds.at(m[2]), {}, std::stoi(m[1]), std::stoi(m[4])};
            specs.push_back(spec);
            std::string elements = m[3];
            // For "1,a:a; -2,b:b" the first round takes value 1 and atom a, then continues after
            // the semicolon; std::stoi skips the blank before -2. The last element has no
            // semicolon and runs to the end.
            for (size_t at = 0; at < elements.size();) {
                size_t end = elements.find(';', at);
                std::string element = elements.substr(at, end == std::string::npos ? end : end - at);
                size_t comma = element.find(','), colon = element.find(':');
                int32_t value = std::stoi(element.substr(0, comma));
                names.push_back(trim(element.substr(colon + 1)));
                specs.back().elements.push_back({value, nullptr});
                at = end == std::string::npos ? elements.size() : end + 1;
            }
        }
        rewritten += text.substr(last);
        // The specs point into `names`, which no longer grows.
        size_t n = 0;
        // `names` holds each placeholder followed by its element atoms, so one running index in
        // the same order gives every pointer its string.
        for (AggregateSpec& spec : specs) {
            spec.placeholder = names[n++].c_str();
            for (auto& element : spec.elements) element.second = names[n++].c_str();
        }
        // One program serves every setting: the atoms of all programs
        // stay in the ground atom table, and each run pays for them.
        GroundProgram p = program(rewritten, specs);
        for (const SearchSetting& setting : choiceSettings())
            EXPECT_EQ(answerSetsUnder(p, setting, MODEL_CHECKS | COMPONENT_CHECKS), answers)
                << setting.name << ": " << text;
    }
}

TEST(AggregatePropagation, ClingoStillGivesTheCommittedAnswerSets) {
    if (std::system("clingo --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "clingo is not installed";
    std::string path = std::string(__FILE__);
    path = path.substr(0, path.rfind('/')) + "/differential/aggregate_corpus.txt";
    std::ifstream in(path);
    std::string program;
    std::vector<std::string> expected;
    // Checks the program collected so far; the first call comes before any program was read and
    // does nothing.
    auto check = [&] {
        if (program.empty()) return;
        // The single quotes keep the shell from reading the bars and comparison signs of the
        // program; -n 0 asks clingo for all answer sets.
        FILE* pipe = popen(("echo '" + program + "' | clingo -n 0 - 2>/dev/null").c_str(), "r");
        std::string output;
        char buffer[4096];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
        pclose(pipe);
        EXPECT_EQ(clingoAnswerSets(output), expected) << program;
    };
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("program ", 0) == 0) {
            // The previous program is complete only when the next one begins, so it is checked
            // before its text and answers are replaced.
            check();
            program = line.substr(8);
            expected.clear();
        } else if (line.rfind("answer ", 0) == 0) {
            expected.push_back(line.substr(7));
        }
    }
    // No further program line follows the last program, so it needs this call of its own.
    check();
}

}  // namespace
}  // namespace zeb
