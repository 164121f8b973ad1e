// Strongly connected components of a dependency graph and their numbering in
// evaluation order; shared by the predicate graph and the ground atom graph.
#pragma once

#include <cstdint>
#include <vector>

namespace zeb {

using ADJACENCY = std::vector<std::vector<unsigned>>;

inline constexpr unsigned NO_COMPONENT = ~0u;

// An edge between two components met by the search: a tree edge whose target
// completed a component (`completed`), or a cross edge to a node of a
// component completed before.
struct ComponentLink {
    uint32_t from = 0;
    uint32_t to = 0;
    bool completed = false;
};

// What the component search produces: per node its component (provisional
// completion order first, evaluation order after `renumber`), the links
// between components and the number of components of nodes in the graph.
struct ComponentOrdering {
    std::vector<unsigned> nodeComponent;
    std::vector<ComponentLink> links;
    unsigned componentCount = 0;
    unsigned nodeCount = 0;
    std::vector<bool> inGraph;
    unsigned outsideCount = 0;

    // Turns the completion numbering into the evaluation order: the weakly
    // connected parts of the graph get contiguous ranges, the part that holds
    // provisional component 0 comes last, and inside a part the completion
    // order is reversed, so a component follows those it depends on.
    void renumber();
};

// Tarjan's search with an explicit stack, roots in ascending node order.
// Nodes outside the graph (no representative) form components that are not
// counted. The successor order, the recorded links and the completion order
// are those of the recursive formulation; the depth is bounded by memory only.
class ComponentFinder {
public:
    // Runs the whole search; `ordering.nodeCount` and `inGraph` must be set.
    ComponentFinder(const ADJACENCY& adjacency, ComponentOrdering& ordering);
};
// Strongly connected components of a graph whose vertices are all in it:
// the component of each vertex, numbered 0, 1, ... in completion order of a
// search with roots in ascending order.
std::vector<unsigned> completionGroups(const ADJACENCY& adjacency, unsigned& groupCount);

// Renumbers the components of the nodes marked in `inGraph` group by group:
// each of the N components gets a position (groups in ascending number,
// inside a group its members by ascending current number, or descending with
// `membersDescending`) and the new number N - 1 - position.
void renumberByGroups(std::vector<unsigned>& nodeComponent, const std::vector<bool>& inGraph,
                      const std::vector<unsigned>& group, unsigned groupCount, bool membersDescending);

}  // namespace zeb
