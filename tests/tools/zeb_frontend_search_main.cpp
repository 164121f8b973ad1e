// Test-only program: runs zeb's phases on a front-end problem (reading, the
// front-end translation, rewriting, grounding), keeps the ground program as
// records and searches it with the front-end's own callbacks, as a caller of
// the search would:
//   - diagnosis (-FD..., -FR...): every answer set printed as its diagnosis;
//     with weak constraints a first run finds the optimum and a second one
//     prints the diagnoses of that cost;
//   - SQL (-FS): the answer rows of the first query, per answer set.
//
//   zeb_frontend_search [zeb options] [-n=<n>] files...
//
// "-n=<n>" is the model limit. The search runs with the plain literal order
// and without model checks; answer sets come in the search's order.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "core/store.h"
#include "driver/errors.h"
#include "driver/options.h"
#include "driver/phases.h"
#include "frontends/diagnosis/diagnosis_printer.h"
#include "frontends/sql/sql_printers.h"
#include "search/model_generator.h"
#include "tests/tools/ground_records.h"

namespace zeb {
namespace {

using namespace test_tools;

std::unique_ptr<MODEL_GENERATOR> makeGenerator(SolveInput& in, void* data, int modelLimit, const COST_VECTOR& bound,
                                               int flags, ModelCallback found, ModelCallback candidate,
                                               bool optimize, bool bounded) {
    COST_VECTOR fixed(in.levels, 0);
    return std::make_unique<MODEL_GENERATOR>(&in.rules, &in.constraints, &in.weak, nullptr, nullptr, data,
                                             modelLimit, &bound, flags, found, candidate, false, &fixed, optimize,
                                             false, false, bounded, in.levels, 0, heuristicCriteria,
                                             combinedHeuristicCriteria);
}

// Runs the search with a model-found callback; with weak constraints only
// the answer sets of optimal cost reach it.
void searchWith(SolveInput& in, ModelCallback found, void* data) {
    COST_VECTOR unlimited(in.levels, COST_UNLIMITED);
    if (in.levels == 0) {
        makeGenerator(in, data, in.modelLimit, unlimited, 0, found, nullptr, false, false)->run();
        return;
    }
    auto first = makeGenerator(in, nullptr, 0, unlimited, 0, nullptr, nullptr, true, false);
    first->run();
    if (!first->lastModel) return;
    COST_VECTOR optimum = first->lastModel->cost;
    makeGenerator(in, data, in.modelLimit, optimum, 0, found, nullptr, true, true)->run();
}

// The true atoms of an answer set as fact sets, handed to the SQL printer.
bool printSqlAnswer(MODEL_GENERATOR*, void*, INTERPRETATION* I) {
    PREDICATE_ATOM_SETS trueAtoms;
    for (uint32_t a = 0; a < I->size(); ++a)
        if (isTrueInAnswerSet(I->values[a])) trueAtoms.insert(GROUND_ATOM_TABLE.atomOf(a));
    printQueryAnswer(trueAtoms);
    return true;
}

int run(int argc, char** argv) {
    SolveInput in;
    for (int i = 1; i < argc; ++i) {
        std::string w = argv[i];
        if (w.rfind("-n=", 0) == 0) in.modelLimit = std::stoi(w.substr(3));
    }
    programName = "zeb_frontend_search";
    if (readOptions(argc, argv) != OptionWalk::CONTINUE) return 255;
    refuseContradictoryOptions();
    RunState state;
    readInputs();
    checkAndTranslate();
    addTrueNegationConstraints();
    handleQuery(state);
    rewriteAndAnalyse(state);
    ground(in);
    groundAtomCount = GROUND_ATOM_TABLE.size();
    lookaheadHeuristic = false;
    if (!GDG(in.rules, {}, 0).isHCF()) refuse("the program is not head-cycle-free");
    switch (FRONTEND_MODE) {
        case 3:
        case 4:
            searchWith(in, printDiagnosis, nullptr);
            break;
        case 5:
            searchWith(in, printSqlAnswer, nullptr);
            break;
        default:
            refuse("no front-end selected");
    }
    std::cout.flush();
    return 0;
}

}  // namespace
}  // namespace zeb

int main(int argc, char** argv) { return zeb::run(argc, argv); }
