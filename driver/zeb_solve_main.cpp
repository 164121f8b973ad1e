// zeb_solve: the answer sets of a core program. Runs zeb's phases (reading,
// rewriting, grounding), turns the ground program into ground records and
// computes its answer sets with the search engine.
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
// When the search finds no answer set, a note says so on standard error.
// "-n=<n>" limits the number of answer sets. The search runs with the
// look-ahead settings of the command line (-OH, --heuristic=, ...), with model
// checks (mode from -OMm=) and component support checks, on a thread with a
// 2 MB stack. "#count" and "#sum" records become ground aggregate atoms again;
// "#min" and "#max" arrive as rules.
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
#include "core/errors.h"
#include "core/settings.h"
#include "driver/ground_records.h"
#include "driver/options.h"
#include "driver/phases.h"
#include "grounding/ground_phase.h"
#include "search/answer_printers.h"
#include "search/model_generator.h"
#include "search/statistics.h"

namespace zeb {
namespace {

using namespace solving;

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
                                             modelLimit, &bound, MODEL_CHECKS | COMPONENT_CHECKS, callback,
                                             nullptr, false, &fixed, optimize,
                                             false, false, bounded, in.levels, 0, heuristicCriteria,
                                             combinedHeuristicCriteria);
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

// The note on standard error when the search found no answer set; the
// answers on standard output stay as they are.
void noteNone(const char* what) { std::cerr << programName << ": " << what << std::endl; }

void printStatistics(const MODEL_GENERATOR& g) {
    if (statisticsLevel > 0) printSearchStatistics(g, std::cout);
}

void solve(SolveInput& in) {
    groundAtomCount = GROUND_ATOM_TABLE.size();
    COST_VECTOR unlimited(in.levels, COST_UNLIMITED);

    if (FRONTEND_MODE == 1 || FRONTEND_MODE == 2) {
        ModelCallback printer = FRONTEND_MODE == 1 ? printBraveAnswer : printCautiousAnswer;
        if (!queryIsGround) printer(nullptr, nullptr, nullptr);  // the reset call
        auto g = makeGenerator(in, nullptr, 0, unlimited, printer, false, false);
        g->run();
        // A ground query became constraints: brave ones keep the answer sets
        // that satisfy it, the cautious one those that violate it.
        if (g->answerSetsComputed == 0)
            noteNone(!queryIsGround          ? "no answer set"
                     : FRONTEND_MODE == 1 ? "no answer set satisfies the query"
                                          : "no answer set violates the query");
        if (!queryIsGround) {
            std::vector<std::string> atoms;
            if (g->answerSetsComputed > 0) {
                for (uint32_t a = 0; a < consequenceInterpretation->size(); ++a)
                    if (consequenceInterpretation->values[a] > 3 &&
                        PREDICATE_TABLE.shortName(GROUND_ATOM_TABLE.atomOf(a).predicate) == "#query")
                        atoms.push_back(atomText(a));
                // The query atoms that grounding already made true never
                // reach the ground output: they hold in every answer set.
                for (size_t pred = 0; pred < globalInterpretation.truePart.predicateCount(); ++pred) {
                    if (PREDICATE_TABLE.shortName(pred) != "#query") continue;
                    for (const ATOM& atom : *globalInterpretation.truePart.setOf(static_cast<uint32_t>(pred))) {
                        std::string text;
                        appendAtom(text, atom);
                        atoms.push_back(text);
                    }
                }
            }
            std::sort(atoms.begin(), atoms.end());
            atoms.erase(std::unique(atoms.begin(), atoms.end()), atoms.end());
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
        if (found.printed.lines.empty()) noteNone("no answer set");
        printStatistics(*g);
        return;
    }
    // The optimum first, then every answer set of that cost.
    auto first = makeGenerator(in, nullptr, 0, unlimited, nullptr, true, false);
    first->run();
    printStatistics(*first);
    if (!first->lastModel) {
        noteNone("no answer set");
        return;
    }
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
    refuseSimpleOrderingWithBuiltins(state.builtinsUsed);
    ground(in, state.builtinsUsed);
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
