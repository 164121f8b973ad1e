// Test helper: ground programs written as text ("a | b :- c, not d.",
// ":- a.", ":~ a, not b. [2@1]", decimals allowed in weights) are turned into
// ground records over propositional atoms, and a generator's answer sets are
// collected as sorted lines.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/atom.h"
#include "core/print.h"
#include "core/settings.h"
#include "core/ground_program.h"
#include "search/model_generator.h"

namespace zeb::testing_ground {

struct GroundProgram {
    std::vector<GROUND_RULE> rules;
    std::vector<GROUND_CONSTRAINT> constraints;
    std::vector<GROUND_WEAK_CONSTRAINT> weak;
    uint32_t levels = 0;
    std::vector<uint32_t> atoms;  // the ids this program uses, in order of first use
};

inline std::string trim(std::string s) {
    size_t b = s.find_first_not_of(" \t\n");
    size_t e = s.find_last_not_of(" \t\n");
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// Splits at the separator outside parentheses.
inline std::vector<std::string> splitTop(const std::string& text, char separator) {
    std::vector<std::string> parts(1);
    int depth = 0;
    for (char ch : text) {
        if (ch == '(') ++depth;
        if (ch == ')') --depth;
        if (ch == separator && depth == 0)
            parts.emplace_back();
        else
            parts.back() += ch;
    }
    return parts;
}

// "p" is p/0; "p(1,a)" is p/2 with an integer and a constant.
inline uint32_t atomId(GroundProgram& p, const std::string& name) {
    std::string predicate = name;
    std::vector<TERM> args;
    size_t open = name.find('(');
    if (open != std::string::npos) {
        predicate = name.substr(0, open);
        for (std::string arg : splitTop(name.substr(open + 1, name.size() - open - 2), ',')) {
            arg = trim(arg);
            bool number = !arg.empty() && arg.find_first_not_of("-0123456789") == std::string::npos;
            args.push_back(number ? TERM::ofInteger(std::stoi(arg)) : makeConstant(arg));
        }
    }
    std::string key = predicate + "/" + std::to_string(args.size());
    uint32_t id = internGroundAtom(ATOM(key, std::move(args), PRED_UNKNOWN));
    if (std::find(p.atoms.begin(), p.atoms.end(), id) == p.atoms.end()) p.atoms.push_back(id);
    groundAtomCount = GROUND_ATOM_TABLE.size();
    return id;
}

inline GROUND_CONJUNCTION parseBody(GroundProgram& p, const std::string& text) {
    std::vector<GROUND_LITERAL> pos, neg;
    for (std::string item : splitTop(text, ',')) {
        item = trim(item);
        if (item.empty()) continue;
        if (item.rfind("not ", 0) == 0)
            neg.push_back({atomId(p, trim(item.substr(4))), true});
        else
            pos.push_back({atomId(p, item), false});
    }
    pos.insert(pos.end(), neg.begin(), neg.end());
    return GROUND_CONJUNCTION(std::move(pos));
}

// Weight "2.5" is 2500 thousandths.
inline int32_t parseWeight(const std::string& w) {
    size_t dot = w.find('.');
    int64_t units = std::stoll(w.substr(0, dot));
    int64_t frac = 0;
    if (dot != std::string::npos) {
        std::string f = (w.substr(dot + 1) + "000").substr(0, 3);
        frac = std::stoll(f);
    }
    return static_cast<int32_t>(units * 1000 + frac);
}

inline GroundProgram parse(const std::string& text) {
    GroundProgram p;
    size_t i = 0;
    while (i < text.size()) {
        size_t dot = text.find('.', i);
        // A dot inside a weight "[2.5@1]" belongs to the weight.
        if (dot == std::string::npos) break;
        std::string stmt = trim(text.substr(i, dot - i));
        i = dot + 1;
        if (stmt.empty() || stmt[0] == '%' || stmt.rfind("#show", 0) == 0) continue;
        if (stmt.rfind(":~", 0) == 0) {
            size_t open = text.find('[', i), close = text.find(']', i);
            std::string wl = text.substr(open + 1, close - open - 1);
            i = close + 1;
            GROUND_WEAK_CONSTRAINT w;
            w.body = parseBody(p, stmt.substr(2));
            size_t at = wl.find('@');
            w.weight = TERM::ofInteger(parseWeight(wl.substr(0, at)));
            uint32_t level = at == std::string::npos ? 1 : static_cast<uint32_t>(std::stoul(wl.substr(at + 1)));
            w.level = TERM::ofInteger(static_cast<int32_t>(level));
            p.levels = std::max(p.levels, level);
            p.weak.push_back(std::move(w));
            continue;
        }
        size_t arrow = stmt.find(":-");
        std::string head = trim(arrow == std::string::npos ? stmt : stmt.substr(0, arrow));
        std::string body = arrow == std::string::npos ? "" : stmt.substr(arrow + 2);
        if (head.empty()) {
            GROUND_CONSTRAINT c;
            c.body = parseBody(p, body);
            p.constraints.push_back(std::move(c));
            continue;
        }
        GROUND_RULE r;
        r.head = std::make_unique<std::vector<uint32_t>>();
        std::stringstream hs(head);
        std::string h;
        while (std::getline(hs, h, '|')) r.head->push_back(atomId(p, trim(h)));
        if (arrow != std::string::npos) r.body = std::make_unique<GROUND_CONJUNCTION>(parseBody(p, body));
        p.rules.push_back(std::move(r));
    }
    return p;
}

// The answer sets reported to the model callback, as lines of sorted atom
// names (with " @cost" levels when the program has weak constraints).
struct Collected {
    const GroundProgram* program = nullptr;
    std::vector<std::string> lines;
    bool stopAfterFirst = false;
};

inline std::string answerLine(const GroundProgram& p, const INTERPRETATION& I) {
    std::vector<std::string> names;
    for (uint32_t a : p.atoms)
        if (isTrueInAnswerSet(I.values[a]))
        {
            std::string name;
            appendAtom(name, GROUND_ATOM_TABLE.atomOf(a));
            names.push_back(name);
        }
    std::sort(names.begin(), names.end());
    std::string line;
    for (const std::string& n : names) line += (line.empty() ? "" : " ") + n;
    if (p.levels > 0) {
        line += " @";
        for (uint32_t l = 0; l < I.cost.levels(); ++l) line += " " + std::to_string(I.cost[l]);
    }
    return "{" + line + "}";
}

inline bool collect(MODEL_GENERATOR*, void* data, INTERPRETATION* I) {
    auto* c = static_cast<Collected*>(data);
    c->lines.push_back(answerLine(*c->program, *I));
    return !c->stopAfterFirst;
}

struct RunOptions {
    int modelLimit = 0;
    bool optimize = false;  // report only optimal answer sets
    bool bounded = false;
    COST_VECTOR bound;  // empty: no limit
    bool stopAfterFirst = false;
    int flags = 0;  // MODEL_GENERATOR_FLAGS
    std::vector<uint32_t> criteria, combinations;  // the look-ahead's comparison lists
};

// Runs a generator over the program and returns the sorted answer lines.
inline std::vector<std::string> solve(GroundProgram& p, const RunOptions& o = {},
                                      std::unique_ptr<MODEL_GENERATOR>* keep = nullptr) {
    Collected c;
    c.program = &p;
    c.stopAfterFirst = o.stopAfterFirst;
    COST_VECTOR bound = o.bound.levels() ? o.bound : COST_VECTOR(p.levels, COST_UNLIMITED);
    COST_VECTOR fixed(p.levels, 0);
    auto g = std::make_unique<MODEL_GENERATOR>(&p.rules, &p.constraints, &p.weak, nullptr, nullptr, &c,
                                               o.modelLimit, &bound, o.flags, collect, nullptr, false, &fixed,
                                               o.optimize, false, false, o.bounded, p.levels, 0, o.criteria,
                                               o.combinations);
    g->run();
    if (keep) *keep = std::move(g);
    std::sort(c.lines.begin(), c.lines.end());
    return c.lines;
}

// The optimal answer sets: a first run finds the optimum (its answer set is
// reported only when it reaches the certain cost), a second run enumerates
// the answer sets within that cost.
inline std::vector<std::string> optimalAnswerSets(GroundProgram& p, const RunOptions& base) {
    std::unique_ptr<MODEL_GENERATOR> g;
    RunOptions first = base;
    first.optimize = true;
    solve(p, first, &g);
    if (!g->lastModel) return {};
    RunOptions second = base;
    second.optimize = true;
    second.bounded = true;
    second.bound = g->lastModel->cost;
    return solve(p, second);
}

inline std::vector<std::string> optimalAnswerSets(GroundProgram& p, int flags = 0,
                                                  const std::vector<uint32_t>& criteria = {}) {
    RunOptions o;
    o.flags = flags;
    o.criteria = criteria;
    return optimalAnswerSets(p, o);
}

// One setting of the search's options, named as on the command line.
struct SearchSetting {
    const char* name;
    bool lookahead = true;           // -OH, -OH-
    bool negativePts = true;         // --negpts, --pospts
    bool complementCounters = true;  // --complpt, --nocomplpt
    bool chooseComplement = true;    // --canchoosecomplpt, --cannotchoosecomplpt
    int cache = 5;                   // --ptcache=
    std::vector<uint32_t> criteria = {};      // --heuristic=
    std::vector<uint32_t> combinations = {};  // --combineheuristic=
};

// The settings under which a program must keep its answer sets: the choice
// of literals may change the order of the search, never its result.
inline const std::vector<SearchSetting>& searchSettings() {
    static const std::vector<SearchSetting> settings = {
        {"defaults"},
        {"-OH-", false},
        {"--nocomplpt", true, true, false},
        {"--pospts", true, false},
        {"--pospts -OH-", false, false},
        {"--pospts --nocomplpt", true, false, false},
        {"--ptcache=0 --cannotchoosecomplpt", true, true, true, false, 0},
        {"--heuristic=0,6,12", true, true, true, true, 5, {0, 6, 12}},
        {"--heuristic=1004,29,37 --combineheuristic=2,5", true, true, true, true, 3, {1004, 29, 37}, {2, 5}},
        {"--heuristic=14,16,30 --combineheuristic=7,8,1 --nocomplpt", true, true, false, true, 2, {14, 16, 30},
         {7, 8, 1}},
        {"--pospts --heuristic=7,8,21 --cannotchoosecomplpt", true, false, true, false, 5, {7, 8, 21}, {0, 0, 0}},
    };
    return settings;
}

// Puts a setting into the option globals for one scope.
class ScopedSearchSetting {
public:
    explicit ScopedSearchSetting(const SearchSetting& s)
        : lookahead_(lookaheadHeuristic),
          negative_(negativePtLiterals),
          complement_(useComplementCounters),
          choose_(canChooseComplement),
          cache_(ptCacheSize) {
        lookaheadHeuristic = s.lookahead;
        negativePtLiterals = s.negativePts;
        useComplementCounters = s.complementCounters;
        canChooseComplement = s.chooseComplement;
        ptCacheSize = s.cache;
    }
    ~ScopedSearchSetting() {
        lookaheadHeuristic = lookahead_;
        negativePtLiterals = negative_;
        useComplementCounters = complement_;
        canChooseComplement = choose_;
        ptCacheSize = cache_;
    }
    ScopedSearchSetting(const ScopedSearchSetting&) = delete;
    ScopedSearchSetting& operator=(const ScopedSearchSetting&) = delete;

private:
    bool lookahead_, negative_, complement_, choose_;
    int cache_;
};

// The settings that decide which literals are choices at all: the
// look-ahead or the plain order, negated literals or not, complement
// counters or not.
inline std::vector<SearchSetting> choiceSettings() {
    std::vector<SearchSetting> chosen;
    for (const SearchSetting& s : searchSettings())
        if (s.criteria.empty() && s.cache == 5) chosen.push_back(s);
    return chosen;
}

// The answer sets under a setting (the optimal ones, with their costs, when
// the program has weak constraints).
inline std::vector<std::string> answerSetsUnder(GroundProgram& p, const SearchSetting& s, int flags) {
    ScopedSearchSetting scope(s);
    RunOptions o;
    o.flags = flags;
    o.criteria = s.criteria;
    o.combinations = s.combinations;
    return p.levels ? optimalAnswerSets(p, o) : solve(p, o);
}

// Another arrangement of a program: its atom names exchanged along a
// rotation of their sorted list, so that the atoms' ids meet other places of
// the program, and, when mirrored, the rules and every rule's head in reverse
// order. The search's answers must not depend on either order.
struct Arrangement {
    size_t rotation = 0;
    bool mirrored = false;
};

// The arrangements under which the differential corpora run.
inline const std::vector<Arrangement>& arrangements() {
    static const std::vector<Arrangement> all = {{0, false}, {2, true}};
    return all;
}

// The program text under the rotation of its atom names, with the map that
// takes the names back.
inline std::string renamed(const std::string& text, size_t rotation, std::map<std::string, std::string>& back) {
    auto isName = [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; };
    std::vector<std::pair<size_t, size_t>> tokens;  // atom names: position, length
    std::set<std::string> names;
    for (size_t i = 0; i < text.size();) {
        bool starts = std::islower(static_cast<unsigned char>(text[i])) &&
                      (i == 0 || (!isName(text[i - 1]) && text[i - 1] != '#'));
        if (!starts) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < text.size() && isName(text[j])) ++j;
        std::string word = text.substr(i, j - i);
        if (word != "not") {
            tokens.push_back({i, j - i});
            names.insert(word);
        }
        i = j;
    }
    std::vector<std::string> sorted(names.begin(), names.end());
    std::map<std::string, std::string> to;
    for (size_t i = 0; i < sorted.size(); ++i) {
        to[sorted[i]] = sorted[(i + rotation) % sorted.size()];
        back[to[sorted[i]]] = sorted[i];
    }
    std::string out;
    size_t last = 0;
    for (auto [at, length] : tokens) {
        out += text.substr(last, at - last) + to[text.substr(at, length)];
        last = at + length;
    }
    return out + text.substr(last);
}

// An answer line ("{a b @ 1000}") with its atoms named back, sorted again.
inline std::string namedBack(const std::string& line, const std::map<std::string, std::string>& back) {
    size_t end = line.find_first_of("@}");
    std::istringstream atoms(line.substr(1, end - 1));
    std::vector<std::string> names;
    for (std::string a; atoms >> a;) names.push_back(back.count(a) ? back.at(a) : a);
    std::sort(names.begin(), names.end());
    std::string text;
    for (const std::string& n : names) text += (text.empty() ? "" : " ") + n;
    std::string rest = line.substr(end);
    return "{" + text + (rest[0] == '@' ? " " : "") + rest;
}

// The program of the text in an arrangement.
struct ArrangedProgram {
    GroundProgram program;
    std::map<std::string, std::string> back;
};

inline ArrangedProgram arrange(const std::string& text, const Arrangement& a) {
    ArrangedProgram r;
    r.program = parse(renamed(text, a.rotation, r.back));
    if (a.mirrored) {
        std::reverse(r.program.rules.begin(), r.program.rules.end());
        for (GROUND_RULE& rule : r.program.rules) std::reverse(rule.head->begin(), rule.head->end());
    }
    return r;
}

// The answer sets of a program text in an arrangement under a setting, named
// as in the text.
inline std::vector<std::string> answerSetsUnder(const std::string& text, const Arrangement& a,
                                                const SearchSetting& s, int flags) {
    ArrangedProgram r = arrange(text, a);
    std::vector<std::string> lines;
    for (const std::string& line : answerSetsUnder(r.program, s, flags)) lines.push_back(namedBack(line, r.back));
    std::sort(lines.begin(), lines.end());
    return lines;
}

// A program of a committed corpus with the answer sets it must have.
struct CorpusEntry {
    std::string program;
    std::vector<std::string> answers;
};

// Reads a corpus of tests/search/differential/: "program ..." lines, each
// followed by its "answer ..." lines.
inline std::vector<CorpusEntry> readCorpus(const std::string& file) {
    std::string path = std::string(__FILE__);
    path = path.substr(0, path.rfind('/')) + "/differential/" + file;
    std::ifstream in(path);
    std::vector<CorpusEntry> corpus;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("program ", 0) == 0)
            corpus.push_back({line.substr(8), {}});
        else if (line.rfind("answer ", 0) == 0 && !corpus.empty())
            corpus.back().answers.push_back(line.substr(7));
    }
    return corpus;
}

// The answer sets of clingo's text output, each written "{a b ...}" with its
// atoms sorted, the list sorted.
inline std::vector<std::string> clingoAnswerSets(const std::string& output) {
    std::vector<std::string> answers;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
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
    return answers;
}

}  // namespace zeb::testing_ground
