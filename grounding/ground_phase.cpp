// The grounding phase of a non-ground program: dependency graph, finite-domain
// check (with the fallback to the rules from before magic sets) and grounder.
#include "grounding/ground_phase.h"

#include <iostream>
#include <memory>
#include <sstream>

#include "analysis/depgraph.h"
#include "core/store.h"
#include "core/timer.h"
#include "core/errors.h"
#include "core/settings.h"
#include "grounding/instantiator.h"

namespace zeb {

namespace {

// The grounder reads no constraint of the graph: it is built without them,
// and without a list per component for them.
constexpr uint64_t GROUNDING_GRAPH_FLAGS = DG_PREDICATE_NODES | DG_ORDER_BY_NEGATION | DG_SKIP_CONSTRAINT_COMPONENTS;

std::unique_ptr<DEPGRAPH> buildGraph(std::vector<RULE>& rules) {
    static const std::vector<CONSTRAINT> noConstraints;
    phaseTimers[TIMER_DEPGRAPH].start();
    auto graph = std::make_unique<DEPGRAPH>(rules, noConstraints, GROUNDING_GRAPH_FLAGS);
    phaseTimers[TIMER_DEPGRAPH].stop();
    return graph;
}

}  // namespace

int groundNonGroundProgram(bool instantiateOnly, std::vector<RULE>* rulesBeforeMagic) {
    std::unique_ptr<DEPGRAPH> graph = buildGraph(programRules);
    if (finiteCheckOn) {
        std::ostringstream report;
        if (!graph->finiteCheck(report)) {
            if (!rulesBeforeMagic) {
                std::cerr << report.str();
                graph.reset();
                terminate(1);
            }
            phaseTimers[TIMER_DEPGRAPH].start();
            graph.reset();
            phaseTimers[TIMER_DEPGRAPH].stop();
            graph = buildGraph(*rulesBeforeMagic);
            std::ostringstream again;
            if (!graph->finiteCheck(again)) {
                std::cerr << again.str();
                graph.reset();
                terminate(1);
            }
            if (magicSetsRequested) {
                std::cerr << "The magic set rewriting generated a program, for which termination is not guaranteed.\n"
                          << "Use option -nofinitecheck in order to evaluate this program anyway.\n";
                graph.reset();
                terminate(1);
            }
            // Moving the vector keeps its elements where they are, so the
            // graph's rule pointers stay valid.
            programRules = std::move(*rulesBeforeMagic);
        }
    }
    COMPONENT_PLAN plan = planOf(*graph);
    // The grounder reads only the plan: the graph goes before the ground
    // program grows.
    phaseTimers[TIMER_DEPGRAPH].start();
    graph.reset();
    phaseTimers[TIMER_DEPGRAPH].stop();
    int status = 0;
    {
        INSTANTIATOR grounder(plan, instantiateOnly, std::cout);
        // Only the interpretation listing reads the interpretation after
        // the grounder.
        grounder.setKeepInterpretation((listingRequests & LIST_INTERPRETATION) != 0);
        // The statistics count the input facts in edbFacts.
        grounder.setKeepInputFacts(statsLevel != 0);
        // Nothing after grounding reads the ids of the head atoms.
        grounder.setKeepHeadAtomIds(false);
        // The statistics and the dependency graph listing read the program
        // after grounding; otherwise nothing does.
        if (statsLevel == 0 && !printDepGraphsRequested) grounder.releaseStatementsWhenGround(programRules);
        grounder.instantiate(status);
    }
    return status;
}

}  // namespace zeb
