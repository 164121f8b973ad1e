// What the grounder reads of the dependency graph, taken over once.
#include "analysis/depgraph.h"
#include "grounding/ground_phase.h"
#include "grounding/instantiator.h"

namespace zeb {

// Copies the dependency graph's components into flat lists, so that grounding can go on once the
// graph is freed. planOf counts first to reserve exact room, then appends component after
// component and at last maps predicates to component numbers. A component's number is its
// position, so the appends must follow the graph's order. Each append records where its predicates
// and rules end, which is where the next ones begin. Rules are held by pointer and must outlive
// the plan.
void COMPONENT_PLAN::addComponent(std::span<const uint32_t> predicates, std::span<const RULE* const> rules,
                                  size_t exitRules) {
    nodes_.insert(nodes_.end(), predicates.begin(), predicates.end());
    nodeStart_.push_back(static_cast<uint32_t>(nodes_.size()));
    rules_.insert(rules_.end(), rules.begin(), rules.end());
    ruleStart_.push_back(rules_.size());
    exitRules_.push_back(static_cast<uint32_t>(exitRules));
}

void COMPONENT_PLAN::setComponentOf(uint32_t predicate, uint32_t component) {
    // Gaps are filled with NO_COMPONENT_NUMBER: a first call for predicate 5 makes six entries, of
    // which 0 to 4 belong to no component.
    if (predicate >= nodeComponent_.size()) nodeComponent_.resize(predicate + 1, NO_COMPONENT_NUMBER);
    nodeComponent_[predicate] = component;
}

void COMPONENT_PLAN::reserve(size_t components, size_t nodes, size_t rules, size_t predicates) {
    nodes_.reserve(nodes);
    nodeStart_.reserve(components + 1);
    rules_.reserve(rules);
    ruleStart_.reserve(components + 1);
    exitRules_.reserve(components);
    nodeComponent_.reserve(predicates);
}

COMPONENT_PLAN planOf(const DEPGRAPH& graph) {
    COMPONENT_PLAN plan;
    // Exact room at once: a program with a component per input line would
    // otherwise keep up to half of every list unused while it is grounded.
    size_t nodeCount = 0, ruleCount = 0;
    for (size_t c = 0; c < graph.components.size(); ++c) {
        nodeCount += graph.components[c].size();
        if (c < graph.componentRules.size()) ruleCount += graph.componentRules[c].rules.size();
    }
    plan.reserve(graph.components.size(), nodeCount, ruleCount, graph.nodes.size());
    std::vector<uint32_t> nodes;
    std::vector<const RULE*> rules;
    for (size_t c = 0; c < graph.components.size(); ++c) {
        nodes.assign(graph.components[c].begin(), graph.components[c].end());
        rules.clear();
        size_t split = 0;
        // A component without an entry here is still added, with no rules and split 0, so the
        // numbering keeps no gaps.
        if (c < graph.componentRules.size()) {
            rules.assign(graph.componentRules[c].rules.begin(), graph.componentRules[c].rules.end());
            split = graph.componentRules[c].split;
        }
        plan.addComponent(nodes, rules, split);
    }
    for (uint32_t p = 0; p < graph.nodes.size(); ++p)
        if (graph.hasNode(p) && graph.componentOfNode(p) != NO_COMPONENT) plan.setComponentOf(p, graph.componentOfNode(p));
    return plan;
}

}  // namespace zeb
