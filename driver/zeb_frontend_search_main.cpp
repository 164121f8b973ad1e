// zeb_frontend_search: the answers of a front-end problem. Runs zeb's phases
// (reading, the front-end translation, rewriting, grounding), keeps the
// ground program as records and searches it with the front-end's own
// callbacks, as a caller of the search would:
//   - diagnosis (-FD..., -FR...): every answer set printed as its diagnosis;
//     with weak constraints a first run finds the optimum and a second one
//     prints the diagnoses of that cost;
//   - SQL (-FS): the answer rows of the first query, per answer set;
//   - planning (-FP...): the ground program goes to the global ground
//     records, the planning set-up runs, and every plan is printed by the
//     planning callbacks (secure mode lets only secure plans through, -FP
//     asks on standard input); with costs, as for diagnosis, a first run
//     finds the optimum.
// When there is nothing to print, a note says so on standard error ("no
// diagnosis", "no answer set", "no plan").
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
#include "core/errors.h"
#include "core/settings.h"
#include "driver/ground_records.h"
#include "driver/options.h"
#include "driver/phases.h"
#include "frontends/diagnosis/diagnosis_printer.h"
#include "frontends/planning/plan_printing.h"
#include "frontends/planning/planning.h"
#include "frontends/sql/sql_printers.h"
#include "search/model_generator.h"

namespace zeb {
namespace {

using namespace solving;

// The program searched: the records of `in`, or for planning the global
// ground records with in's weak constraints.
struct Program {
    std::vector<GROUND_RULE>* rules;
    std::vector<GROUND_CONSTRAINT>* constraints;
    std::vector<GROUND_WEAK_CONSTRAINT>* weak;
    uint32_t levels;
    int modelLimit;
};

std::unique_ptr<MODEL_GENERATOR> makeGenerator(Program& p, void* data, int modelLimit, const COST_VECTOR& bound,
                                               ModelCallback found, ModelCallback candidate, bool optimize,
                                               bool bounded) {
    COST_VECTOR fixed(p.levels, 0);
    return std::make_unique<MODEL_GENERATOR>(p.rules, p.constraints, p.weak, nullptr, nullptr, data, modelLimit,
                                             &bound, 0, found, candidate, false, &fixed, optimize, false, false,
                                             bounded, p.levels, 0, heuristicCriteria, combinedHeuristicCriteria);
}

// Runs the search with a model-found callback; with weak constraints only
// the answer sets of optimal cost reach it. Without any, `none` goes to
// standard error.
void searchWith(Program& p, ModelCallback found, ModelCallback candidate, void* data, const char* none) {
    COST_VECTOR unlimited(p.levels, COST_UNLIMITED);
    std::unique_ptr<MODEL_GENERATOR> last;
    if (p.levels == 0) {
        last = makeGenerator(p, data, p.modelLimit, unlimited, found, candidate, false, false);
        last->run();
    } else {
        auto first = makeGenerator(p, nullptr, 0, unlimited, nullptr, candidate, true, false);
        first->run();
        if (first->lastModel) {
            COST_VECTOR optimum = first->lastModel->cost;
            last = makeGenerator(p, data, p.modelLimit, optimum, found, candidate, true, true);
            last->run();
        }
    }
    if (!last || last->answerSetsComputed == 0) std::cerr << programName << ": " << none << std::endl;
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
    in.grounderHeadOrder = true;
    programName = "zeb_frontend_search";
    if (readOptions(argc, argv) != OptionWalk::CONTINUE) return 255;
    refuseContradictoryOptions();
    RunState state;
    prepareProgram(state);
    ground(in);
    groundAtomCount = GROUND_ATOM_TABLE.size();
    lookaheadHeuristic = false;
    if (!GDG(in.rules, {}, 0).isHCF()) refuse("the program is not head-cycle-free");
    Program program{&in.rules, &in.constraints, &in.weak, in.levels, in.modelLimit};
    PREDICATE_ATOM_SETS noFacts;
    switch (FRONTEND_MODE) {
        case 3:
        case 4:
            searchWith(program, printDiagnosis, nullptr, nullptr, "no diagnosis");
            break;
        case 5:
            searchWith(program, printSqlAnswer, nullptr, nullptr, "no answer set");
            break;
        case 6:
        case 7:
            groundRules = std::move(in.rules);
            groundConstraints = std::move(in.constraints);
            prepareGroundPlanning();
            program.rules = &groundRules;
            program.constraints = &groundConstraints;
            // The facts of the ground program are rules here, so the plan's
            // states come from the interpretation alone.
            searchWith(program, onPlanFound, acceptPlan, &noFacts, "no plan");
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
