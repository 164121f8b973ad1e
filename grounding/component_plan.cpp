// What the grounder reads of the dependency graph, taken over once.
#include "analysis/depgraph.h"
#include "grounding/ground_phase.h"
#include "grounding/instantiator.h"

namespace zeb {

COMPONENT_PLAN planOf(const DEPGRAPH& graph) {
    COMPONENT_PLAN plan;
    for (const auto& nodes : graph.components) plan.components.emplace_back(nodes.begin(), nodes.end());
    plan.nodeComponent.assign(graph.nodes.size(), NO_COMPONENT_NUMBER);
    for (uint32_t p = 0; p < graph.nodes.size(); ++p)
        if (graph.hasNode(p) && graph.componentOfNode(p) != NO_COMPONENT) plan.nodeComponent[p] = graph.componentOfNode(p);
    for (const ComponentRules& cr : graph.componentRules) {
        COMPONENT_PLAN::Rules rules;
        rules.rules.assign(cr.rules.begin(), cr.rules.end());
        rules.split = cr.split;
        plan.componentRules.push_back(std::move(rules));
    }
    return plan;
}

}  // namespace zeb
