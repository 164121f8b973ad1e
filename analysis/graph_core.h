// What the predicate dependency graph and the ground dependency graph share:
// adjacency, recorded negative and head-to-head edges, components in
// evaluation order and the per-component properties with the cached tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "analysis/components.h"

namespace zeb {

// Flag bits of a graph's construction.
inline constexpr uint64_t DG_PREDICATE_NODES = 0x1;
inline constexpr uint64_t DG_WITH_NEGATION_AND_DISJUNCTION = 0x10;
inline constexpr uint64_t DG_LINK_CONSTRAINT_ATOMS = 0x100;
inline constexpr uint64_t DG_SKIP_CONSTRAINT_COMPONENTS = 0x1000;
inline constexpr uint64_t DG_ORDER_BY_NEGATION = 0x10000;

// Kind 0: from a negated body literal's node to a head atom's node.
// Kind 1: between two head atoms of one rule, entered in both directions.
struct DependencyEdge {
    uint32_t from = 0;
    uint32_t to = 0;
    uint32_t kind = 0;
};
inline constexpr uint32_t EDGE_NEGATIVE = 0;
inline constexpr uint32_t EDGE_DISJUNCTIVE = 1;

// The rules listed for one component: exit rules (no positive body literal
// in the component) in rules[0, split), recursive rules after, each group in
// input order. The pointers point into the graph's input vector.
template <class RuleT>
struct ComponentRulesOf {
    std::vector<RuleT*> rules;
    size_t split = 0;
};

class GRAPH_CORE {
public:
    ADJACENCY adjacency;  // successors per node, in the order edges were added
    bool predicateNodes = false;
    bool negationAndDisjunction = false;
    std::vector<DependencyEdge> edges;
    std::vector<std::vector<unsigned>> components;  // nodes per component, ascending
    std::vector<unsigned> nodeComponent;            // NO_COMPONENT outside the graph
    std::vector<uint8_t> cyclic;                    // per component: holds a self-recursive rule
    std::vector<uint8_t> selfRecursive;             // per input rule

    // Per-component flags built from `edges` on first use (empty before).
    mutable std::vector<uint8_t> notStratified;
    mutable std::vector<uint8_t> disjunctive;
    mutable bool componentFlagsBuilt = false;
    // Caches of the three tests: -1 unknown, 0 false, 1 true. Users that
    // compute a test themselves may store it here.
    mutable int isCyclicState = -1;
    mutable int isHCFState = -1;
    mutable int isStronglyHCFState = -1;

    unsigned componentCount() const { return static_cast<unsigned>(components.size()); }
    unsigned nodeCount() const { return static_cast<unsigned>(adjacency.size()); }
    // Component of a node; NO_COMPONENT for a node outside the graph or
    // beyond the node table.
    unsigned componentOfNode(uint64_t node) const {
        return node < nodeComponent.size() ? nodeComponent[node] : NO_COMPONENT;
    }
    // A component with a self-recursive rule or more than one node.
    bool isComponentCyclic(unsigned c) const { return cyclic[c] || components[c].size() > 1; }

    void computeComponentFlags() const;
    bool isComponentHCF(unsigned c) const;
    bool isCyclic() const;
    bool isHCF() const;
    bool isStronglyHCF() const;

protected:
    void addDisjunctivePair(unsigned h1, unsigned h2);
    // Adds the dependency of head node h on body node b.
    void addBodyDependency(unsigned b, unsigned h, bool negated, bool aggregate);
    // Component search, renumbering, the optional reordering along negative
    // edges and the component node lists, over the nodes marked in inGraph.
    void findComponents(const std::vector<bool>& inGraph, uint64_t flags);

private:
    void orderByNegativeEdges(const std::vector<ComponentLink>& links, const std::vector<bool>& inGraph);
};

}  // namespace zeb
