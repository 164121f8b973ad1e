// Edges, components and properties shared by both dependency graphs.
#include "analysis/graph_core.h"

#include <algorithm>
#include <unordered_set>

namespace zeb {

void GRAPH_CORE::addDisjunctiveHead(std::span<const unsigned> nodes) {
    if (nodes.size() < 2) return;
    disjunctiveHeadNodes.insert(disjunctiveHeadNodes.end(), nodes.begin(), nodes.end());
    disjunctiveHeadStart.push_back(disjunctiveHeadNodes.size());
    if (!negationAndDisjunction) return;
    for (size_t i = 0; i < nodes.size(); ++i)
        for (size_t j = i + 1; j < nodes.size(); ++j) {
            adjacency[nodes[j]].push_back(nodes[i]);
            adjacency[nodes[i]].push_back(nodes[j]);
        }
}

void GRAPH_CORE::addBodyDependency(unsigned b, unsigned h, bool negated, bool aggregate) {
    if (negated && !aggregate && !negationAndDisjunction) {
        edges.push_back({b, h, EDGE_NEGATIVE});
        return;
    }
    adjacency[b].push_back(h);
    if (negated) edges.push_back({b, h, EDGE_NEGATIVE});
}

void GRAPH_CORE::findComponents(const std::vector<bool>& inGraph, uint64_t flags) {
    ComponentOrdering ordering;
    ordering.nodeCount = nodeCount();
    ordering.inGraph = inGraph;
    ComponentFinder(adjacency, ordering);
    ordering.renumber();
    nodeComponent = std::move(ordering.nodeComponent);
    const unsigned n = ordering.componentCount;
    components.startCounting(n);  // componentCount() is n from here on
    if (flags & DG_ORDER_BY_NEGATION) orderByNegativeEdges(ordering.links, inGraph);
    for (unsigned v = 0; v < nodeCount(); ++v)
        if (inGraph[v]) components.count(nodeComponent[v]);
    components.startPlacing();
    for (unsigned v = 0; v < nodeCount(); ++v)
        if (inGraph[v]) components.place(nodeComponent[v], v);
    components.finishPlacing();
}

// Reorders the components so that a component also follows those it depends
// on negatively. Stages:
//  1. a graph over components from the negative edges, keeping of two
//     opposite dependencies between the same components the first one met;
//  2. nothing more when it has no edge;
//  3. the links of the component search added in one direction;
//  4. its components (groups) in completion order;
//  5. positions: groups in ascending number, inside a group its members from
//     the highest component number down; the new number is N - 1 - position.
void GRAPH_CORE::orderByNegativeEdges(const std::vector<ComponentLink>& links, const std::vector<bool>& inGraph) {
    const unsigned n = componentCount();
    ADJACENCY cg(n);
    std::unordered_set<uint64_t> present;  // membership only, never iterated
    auto key = [](unsigned a, unsigned b) { return (uint64_t{a} << 32) | b; };
    bool added = false;
    for (const DependencyEdge& e : edges) {
        if (e.kind != EDGE_NEGATIVE) continue;
        const unsigned a = nodeComponent[e.from];
        const unsigned b = nodeComponent[e.to];
        if (a == b || present.count(key(a, b)) || present.count(key(b, a))) continue;
        cg[a].push_back(b);
        present.insert(key(a, b));
        added = true;
    }
    if (!added) return;
    for (const ComponentLink& link : links) cg[nodeComponent[link.from]].push_back(nodeComponent[link.to]);
    unsigned groupCount = 0;
    const std::vector<unsigned> group = completionGroups(cg, groupCount);
    renumberByGroups(nodeComponent, inGraph, group, groupCount, true);
}

void GRAPH_CORE::computeComponentFlags() const {
    if (componentFlagsBuilt) return;
    componentFlagsBuilt = true;
    notStratified.assign(componentCount(), 0);
    disjunctive.assign(componentCount(), 0);
    for (const DependencyEdge& e : edges) {
        const unsigned c = nodeComponent[e.from];
        if (c == NO_COMPONENT || c != nodeComponent[e.to]) continue;
        notStratified[c] = 1;
    }
    // A component is disjunctive when two atoms of one head lie in it: two
    // equal numbers among the head's components, found sorted.
    std::vector<unsigned> headComponents;
    for (size_t g = 0; g + 1 < disjunctiveHeadStart.size(); ++g) {
        headComponents.clear();
        for (size_t k = disjunctiveHeadStart[g]; k < disjunctiveHeadStart[g + 1]; ++k)
            if (nodeComponent[disjunctiveHeadNodes[k]] != NO_COMPONENT)
                headComponents.push_back(nodeComponent[disjunctiveHeadNodes[k]]);
        std::sort(headComponents.begin(), headComponents.end());
        for (size_t k = 1; k < headComponents.size(); ++k)
            if (headComponents[k] == headComponents[k - 1]) disjunctive[headComponents[k]] = 1;
    }
}

bool GRAPH_CORE::isComponentHCF(unsigned c) const {
    computeComponentFlags();
    if (!cyclic[c] && components[c].size() <= 1) return true;
    return !disjunctive[c];
}

namespace {

// Answers from `state` (-1 unknown, 0 false, 1 true), filling it on first use:
// whether every component passes `test` (`every`), or some component does.
template <class Test>
bool cachedOverComponents(int& state, unsigned count, bool every, Test test) {
    if (state < 0) {
        state = every ? 1 : 0;
        for (unsigned c = 0; c < count; ++c)
            if (test(c) != every) {
                state = every ? 0 : 1;
                break;
            }
    }
    return state == 1;
}

}  // namespace

bool GRAPH_CORE::isCyclic() const {
    return cachedOverComponents(isCyclicState, componentCount(), false,
                                [this](unsigned c) { return isComponentCyclic(c); });
}

bool GRAPH_CORE::isHCF() const {
    return cachedOverComponents(isHCFState, componentCount(), true, [this](unsigned c) { return isComponentHCF(c); });
}

bool GRAPH_CORE::isStronglyHCF() const {
    return cachedOverComponents(isStronglyHCFState, componentCount(), true,
                                [this](unsigned c) { return isComponentHCF(c) && !cyclic[c]; });
}

}  // namespace zeb
