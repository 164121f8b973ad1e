// Test helper: ground programs written as text ("a | b :- c, not d.",
// ":- a.", ":~ a, not b. [2@1]", decimals allowed in weights) are turned into
// ground records over propositional atoms, and a generator's answer sets are
// collected as sorted lines.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/atom.h"
#include "core/print.h"
#include "grounding/ground_program.h"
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
    std::vector<uint32_t> criteria;  // the look-ahead's (--heuristic=)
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
                                               std::vector<uint32_t>{});
    g->run();
    if (keep) *keep = std::move(g);
    std::sort(c.lines.begin(), c.lines.end());
    return c.lines;
}

// The optimal answer sets: a first run finds the optimum (its answer set is
// reported only when it reaches the certain cost), a second run enumerates
// the answer sets within that cost.
inline std::vector<std::string> optimalAnswerSets(GroundProgram& p, int flags = 0,
                                                  const std::vector<uint32_t>& criteria = {}) {
    std::unique_ptr<MODEL_GENERATOR> g;
    RunOptions first;
    first.flags = flags;
    first.criteria = criteria;
    first.optimize = true;
    solve(p, first, &g);
    if (!g->lastModel) return {};
    RunOptions second;
    second.flags = flags;
    second.criteria = criteria;
    second.optimize = true;
    second.bounded = true;
    second.bound = g->lastModel->cost;
    return solve(p, second);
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
