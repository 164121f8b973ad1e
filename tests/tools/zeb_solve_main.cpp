// Test-only program: runs zeb's phases on a core program (reading, rewriting,
// grounding), turns the ground program into ground records and computes its
// answer sets with the search engine.
//
//   zeb_solve [zeb options] files...
//
// Output on standard output:
//   - answer sets, one a line, atoms sorted, lines sorted;
//   - with weak constraints, the optimal answer sets, each followed by its
//     cost as <[weight:level],...>: a first run finds the optimum, a second
//     one enumerates the answer sets of that cost;
//   - with -FB or -FC, what the brave or cautious printer writes ("-3 1 0 1"
//     or "-3 1 1 0" for a ground query), or for a non-ground query the
//     query atoms of the union or intersection, one a line, sorted;
//   - with -stats, the search statistics of each run after its answers.
// "-n=<n>" limits the number of answer sets. The search runs with the plain
// literal order, no model checks, on a thread with a 2 MB stack. Programs
// that are not head-cycle-free and aggregates are refused (status 3).
//
// Weights reach the search in whole units: the ground program passes
// through the numeric format, which keeps no decimals.
#include <pthread.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "analysis/depgraph.h"
#include "analysis/gdg.h"
#include "core/print.h"
#include "core/store.h"
#include "driver/errors.h"
#include "driver/options.h"
#include "driver/phases.h"
#include "grounding/ground_phase.h"
// The grounder's atom store names one of its truth values UNDEFINED, as the
// search names its undefined atom value; in this file the grounder's name is
// spelt differently (no inline code of these headers uses it).
#define UNDEFINED GROUNDER_UNDEFINED
#include "grounding/instantiator.h"
#undef UNDEFINED
#include "search/answer_printers.h"
#include "search/model_generator.h"
#include "search/statistics.h"

namespace zeb {
namespace {

struct SolveInput {
    std::vector<GROUND_RULE> rules;
    std::vector<GROUND_CONSTRAINT> constraints;
    std::vector<GROUND_WEAK_CONSTRAINT> weak;
    uint32_t levels = 0;
    int modelLimit = 0;
    int status = 0;
};

[[noreturn]] void refuse(const std::string& why) {
    std::cout.flush();
    std::cerr << "zeb_solve: " << why << std::endl;
    std::exit(3);
}

// The atom of an output name that the ground atom table does not hold (input
// facts, true atoms of the grounder, the builder's own atoms): a hidden
// atom's name carries an extra leading '#'; arguments become integers or
// constants with the same text.
uint32_t atomOfName(const std::string& name) {
    static const std::set<std::string> builderAtoms = {"#violated", "#fakeAtom", "#fake_hidden_atom_weak_constraint"};
    if (builderAtoms.count(name)) return internGroundAtom(ATOM(name + "/0", {}, PRED_UNKNOWN));
    std::string text = name[0] == '#' ? name.substr(1) : name;
    size_t open = text.find('(');
    std::vector<std::string> args;
    if (open != std::string::npos) {
        int depth = 0;
        std::string arg;
        for (size_t i = open + 1; i + 1 < text.size(); ++i) {
            char ch = text[i];
            if (ch == '(' || ch == '[') ++depth;
            if (ch == ')' || ch == ']') --depth;
            if (ch == ',' && depth == 0) {
                args.push_back(arg);
                arg.clear();
            } else {
                arg += ch;
            }
        }
        args.push_back(arg);
    }
    std::vector<TERM> terms;
    for (const std::string& a : args) {
        bool number = !a.empty() && a.find_first_not_of("-0123456789") == std::string::npos;
        terms.push_back(number ? TERM::ofInteger(std::stoi(a)) : makeConstant(a));
    }
    std::string predicate = text.substr(0, open) + "/" + std::to_string(terms.size());
    return internGroundAtom(ATOM(predicate, std::move(terms), PRED_UNKNOWN));
}

// The ground program of the grounder's numeric output, with the builder's
// atom numbers mapped to ground atom ids through the atoms' output names.
void collect(const std::string& text, const PrinterOutputBuilder& builder, SolveInput& in) {
    std::unordered_map<std::string, uint32_t> idOfName;
    for (uint32_t id = 0; id < GROUND_ATOM_TABLE.size(); ++id)
        idOfName.emplace(outputName(GROUND_ATOM_TABLE.atomOf(id)), id);
    std::vector<uint32_t> idOf(builder.nameCount());
    for (size_t n = 1; n < builder.nameCount(); ++n) {
        std::string name(builder.nameOf(static_cast<int32_t>(n)));
        auto it = idOfName.find(name);
        idOf[n] = it != idOfName.end() ? it->second : atomOfName(name);
    }
    auto atom = [&](int64_t n) { return idOf[static_cast<size_t>(n < 0 ? -n : n)]; };

    std::istringstream lines(text.substr(text.find("-1 Parsed program:")));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::vector<int64_t> v;
        for (int64_t x; fields >> x;) v.push_back(x);
        if (v.empty()) continue;
        switch (v[0]) {
            case 1: {
                int64_t heads = v[2];
                std::vector<uint32_t> head;
                std::vector<GROUND_LITERAL> body;
                for (size_t i = 3; i < v.size(); ++i) {
                    if (static_cast<int64_t>(i) < 3 + heads)
                        head.push_back(atom(v[i]));
                    else
                        body.push_back({atom(v[i]), v[i] < 0});
                }
                std::stable_partition(body.begin(), body.end(), [](const GROUND_LITERAL& l) { return !l.negated; });
                if (head.empty()) {
                    GROUND_CONSTRAINT c;
                    c.body = GROUND_CONJUNCTION(std::move(body));
                    in.constraints.push_back(std::move(c));
                } else {
                    GROUND_RULE r;
                    r.head = std::make_unique<std::vector<uint32_t>>(std::move(head));
                    if (!body.empty()) r.body = std::make_unique<GROUND_CONJUNCTION>(std::move(body));
                    in.rules.push_back(std::move(r));
                }
                break;
            }
            case 15: {
                GROUND_WEAK_CONSTRAINT w;
                w.weight = TERM::ofInteger(static_cast<int32_t>(v[1] * 1000));
                w.level = TERM::ofInteger(static_cast<int32_t>(v[2]));
                in.levels = std::max(in.levels, static_cast<uint32_t>(v[2]));
                std::vector<GROUND_LITERAL> body;
                for (size_t i = 4; i < v.size(); ++i) body.push_back({atom(v[i]), v[i] < 0});
                std::stable_partition(body.begin(), body.end(), [](const GROUND_LITERAL& l) { return !l.negated; });
                w.body = GROUND_CONJUNCTION(std::move(body));
                in.weak.push_back(std::move(w));
                break;
            }
            case 2:
                for (size_t i = 2; i < v.size(); ++i) {
                    GROUND_RULE r;
                    r.head = std::make_unique<std::vector<uint32_t>>(1, atom(v[i]));
                    in.rules.push_back(std::move(r));
                }
                break;
            case 3:
            case 4:
                for (size_t i = 2; i < v.size(); ++i) {
                    GROUND_CONSTRAINT c;
                    c.body = GROUND_CONJUNCTION({{atom(v[i]), v[0] == 3}});
                    in.constraints.push_back(std::move(c));
                }
                break;
            case 10:
            case 11:
                refuse("aggregates are not searched yet");
            default:
                break;
        }
    }
}

// Grounds the program with zeb's grounder, its output captured.
void ground(SolveInput& in) {
    static const std::vector<CONSTRAINT> noConstraints;
    DEPGRAPH graph(programRules, noConstraints, DG_PREDICATE_NODES | DG_ORDER_BY_NEGATION);
    if (finiteCheckOn) {
        std::ostringstream report;
        if (!graph.finiteCheck(report)) {
            std::cerr << report.str();
            std::exit(1);
        }
    }
    COMPONENT_PLAN plan = planOf(graph);
    std::ostringstream out;
    INSTANTIATOR grounder(plan, false, out);
    grounder.instantiate(in.status);
    if (in.status != 0) std::exit(in.status);
    collect(out.str(), grounder.outputBuilder(), in);
}

std::string atomText(uint32_t id) {
    std::string text;
    appendAtom(text, GROUND_ATOM_TABLE.atomOf(id));
    return text;
}

struct Printed {
    std::vector<std::string> lines;
    bool withCost = false;
};

bool collectAnswer(MODEL_GENERATOR*, void* data, INTERPRETATION* I) {
    auto* p = static_cast<Printed*>(data);
    std::vector<std::string> atoms;
    for (uint32_t a = 0; a < I->size(); ++a)
        if (I->values[a] > 3 && !isHidden(GROUND_ATOM_TABLE.atomOf(a))) atoms.push_back(atomText(a));
    std::sort(atoms.begin(), atoms.end());
    std::string line = "{";
    for (size_t i = 0; i < atoms.size(); ++i) line += (i ? ", " : "") + atoms[i];
    line += "}";
    if (p->withCost) {
        line += " <";
        for (uint32_t l = 0; l < I->cost.levels(); ++l)
            line += (l ? ",[" : "[") + std::to_string(I->cost[l] / 1000) + ":" + std::to_string(l + 1) + "]";
        line += ">";
    }
    p->lines.push_back(line);
    return true;
}

std::unique_ptr<MODEL_GENERATOR> makeGenerator(SolveInput& in, void* data, int modelLimit, const COST_VECTOR& bound,
                                               ModelCallback callback, bool optimize, bool bounded) {
    COST_VECTOR fixed(in.levels, 0);
    return std::make_unique<MODEL_GENERATOR>(&in.rules, &in.constraints, &in.weak, nullptr, nullptr, data,
                                             modelLimit, &bound, 0, callback, nullptr, false, &fixed, optimize,
                                             false, false, bounded, in.levels, 0, std::vector<uint32_t>{},
                                             std::vector<uint32_t>{});
}

// Stops after `limit` answer sets, as the model printer does.
struct Limited {
    Printed printed;
    int limit = 0;
};

bool collectLimited(MODEL_GENERATOR* g, void* data, INTERPRETATION* I) {
    auto* l = static_cast<Limited*>(data);
    collectAnswer(g, &l->printed, I);
    return l->limit == 0 || static_cast<int>(l->printed.lines.size()) < l->limit;
}

void printStatistics(const MODEL_GENERATOR& g) {
    if (statisticsLevel > 0) printSearchStatistics(g, std::cout);
}

void solve(SolveInput& in) {
    groundAtomCount = GROUND_ATOM_TABLE.size();
    lookaheadHeuristic = false;
    if (!GDG(in.rules, {}, 0).isHCF()) refuse("the program is not head-cycle-free");
    COST_VECTOR unlimited(in.levels, COST_UNLIMITED);

    if (FRONTEND_MODE == 1 || FRONTEND_MODE == 2) {
        ModelCallback printer = FRONTEND_MODE == 1 ? printBraveAnswer : printCautiousAnswer;
        if (!queryIsGround) printer(nullptr, nullptr, nullptr);  // the reset call
        auto g = makeGenerator(in, nullptr, 0, unlimited, printer, false, false);
        g->run();
        if (!queryIsGround) {
            std::vector<std::string> atoms;
            if (g->answerSetsComputed > 0)
                for (uint32_t a = 0; a < consequenceInterpretation->size(); ++a)
                    if (consequenceInterpretation->values[a] > 3 &&
                        PREDICATE_TABLE.shortName(GROUND_ATOM_TABLE.atomOf(a).predicate) == "#query")
                        atoms.push_back(atomText(a));
            std::sort(atoms.begin(), atoms.end());
            for (const std::string& a : atoms) std::cout << a << "\n";
        }
        printStatistics(*g);
        return;
    }

    Limited found;
    found.limit = in.modelLimit;
    if (in.levels == 0) {
        auto g = makeGenerator(in, &found, in.modelLimit, unlimited, collectLimited, false, false);
        g->run();
        std::sort(found.printed.lines.begin(), found.printed.lines.end());
        for (const std::string& l : found.printed.lines) std::cout << l << "\n";
        printStatistics(*g);
        return;
    }
    // The optimum first, then every answer set of that cost.
    auto first = makeGenerator(in, nullptr, 0, unlimited, nullptr, true, false);
    first->run();
    printStatistics(*first);
    if (!first->lastModel) return;
    COST_VECTOR optimum = first->lastModel->cost;
    found.printed.withCost = true;
    auto second = makeGenerator(in, &found, in.modelLimit, optimum, collectLimited, true, true);
    second->run();
    std::sort(found.printed.lines.begin(), found.printed.lines.end());
    for (const std::string& l : found.printed.lines) std::cout << l << "\n";
    printStatistics(*second);
}

struct Arguments {
    int argc;
    char** argv;
    int status = 0;
};

void* runAll(void* data) {
    auto* a = static_cast<Arguments*>(data);
    SolveInput in;
    std::vector<char*> words;
    for (int i = 0; i < a->argc; ++i) {
        std::string w = a->argv[i];
        if (w.rfind("-n=", 0) == 0) in.modelLimit = w == "-n=all" ? 0 : std::stoi(w.substr(3));
        words.push_back(a->argv[i]);
    }
    programName = "zeb_solve";
    if (readOptions(static_cast<int>(words.size()), words.data()) != OptionWalk::CONTINUE) {
        a->status = 255;
        return nullptr;
    }
    refuseContradictoryOptions();
    RunState state;
    readInputs();
    checkAndTranslate();
    addTrueNegationConstraints();
    handleQuery(state);
    rewriteAndAnalyse(state);
    ground(in);
    solve(in);
    std::cout.flush();
    return nullptr;
}

}  // namespace
}  // namespace zeb

int main(int argc, char** argv) {
    // Everything runs on a thread with a 2 MB stack: the search's depth must
    // not depend on the native stack.
    zeb::Arguments arguments{argc, argv};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 2 * 1024 * 1024);
    pthread_t thread;
    if (pthread_create(&thread, &attr, zeb::runAll, &arguments) != 0) return 99;
    pthread_join(thread, nullptr);
    return arguments.status;
}
