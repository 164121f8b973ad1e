// What the predicate dependency graph and the ground dependency graph share:
// adjacency, recorded negative and head-to-head edges, components in
// evaluation order and the per-component properties with the cached tests.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "analysis/components.h"

namespace zeb {

// Flag bits of a graph's construction.
inline constexpr uint64_t DG_PREDICATE_NODES = 0x1;
inline constexpr uint64_t DG_WITH_NEGATION_AND_DISJUNCTION = 0x10;
inline constexpr uint64_t DG_LINK_CONSTRAINT_ATOMS = 0x100;
inline constexpr uint64_t DG_SKIP_CONSTRAINT_COMPONENTS = 0x1000;
inline constexpr uint64_t DG_ORDER_BY_NEGATION = 0x10000;

// From a negated body literal's node to a head atom's node (the only kind;
// the head-to-head pairs of disjunctive heads are kept as head groups).
struct DependencyEdge {
    uint32_t from = 0;
    uint32_t to = 0;
    uint32_t kind = 0;
};
inline constexpr uint32_t EDGE_NEGATIVE = 0;

// One list per component, all of them one after another in one vector, so
// that a graph with a component per input line (a front-end's hypotheses)
// pays a few words per component: list c is items [start[c], start[c + 1]).
// Built in two passes: every item's list is counted, then the items are
// placed, each list in the order its items come.
template <class T>
class ComponentLists {
public:
    size_t size() const { return start_.size() - 1; }
    std::span<const T> operator[](size_t c) const {
        return {items_.data() + start_[c], items_.data() + start_[c + 1]};
    }

    // Walks the lists as spans, in component order.
    class Iterator {
    public:
        Iterator(const ComponentLists& lists, size_t c) : lists_(&lists), c_(c) {}
        std::span<const T> operator*() const { return (*lists_)[c_]; }
        Iterator& operator++() {
            ++c_;
            return *this;
        }
        bool operator!=(const Iterator& o) const { return c_ != o.c_; }

    private:
        const ComponentLists* lists_;
        size_t c_;
    };
    Iterator begin() const { return Iterator(*this, 0); }
    Iterator end() const { return Iterator(*this, size()); }

    void startCounting(size_t lists) {
        items_.clear();
        start_.assign(lists + 1, 0);
    }
    void count(size_t c) { ++start_[c + 1]; }
    // Ends the counting; `place` may follow.
    void startPlacing() {
        for (size_t c = 1; c < start_.size(); ++c) start_[c] += start_[c - 1];
        items_.assign(start_.back(), T{});
        next_.assign(start_.begin(), start_.end() - 1);
    }
    void place(size_t c, T item) { items_[next_[c]++] = item; }
    // Places an item at position k of list c (counted from the list's start).
    void placeAt(size_t c, size_t k, T item) { items_[start_[c] + k] = item; }
    void finishPlacing() { std::vector<uint32_t>().swap(next_); }

private:
    std::vector<T> items_;
    std::vector<uint32_t> start_{0};
    std::vector<uint32_t> next_;  // while placing: where list c's next item goes
};

// The rules listed for one component: exit rules (no positive body literal
// in the component) in rules[0, split), recursive rules after, each group in
// input order. The pointers point into the graph's input vector.
template <class RuleT>
struct ComponentRulesOf {
    std::span<RuleT* const> rules;
    size_t split = 0;
};

// The rule lists of all components, by component.
template <class RuleT>
class ComponentRuleLists {
public:
    size_t size() const { return lists_.size(); }
    ComponentRulesOf<RuleT> operator[](size_t c) const { return {lists_[c], split_[c]}; }

private:
    friend class GRAPH_CORE;
    ComponentLists<RuleT*> lists_;
    std::vector<uint32_t> split_;  // per component: its exit rules
};

class GRAPH_CORE {
public:
    ADJACENCY adjacency;  // successors per node, in the order edges were added
    bool predicateNodes = false;
    bool negationAndDisjunction = false;
    std::vector<DependencyEdge> edges;              // negative edges
    std::vector<unsigned> disjunctiveHeadNodes;     // the groups of addDisjunctiveHead, one after the other
    std::vector<size_t> disjunctiveHeadStart{0};    // group g is [start[g], start[g + 1])
    ComponentLists<unsigned> components;            // nodes per component, ascending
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
    // The nodes of one disjunctive head, kept as one group: a head of n
    // atoms stands for its n(n-1)/2 head-to-head pairs without recording
    // them (a single-error diagnosis guesses among all hypotheses in one
    // head). With negation and disjunction as links, every pair is also
    // linked both ways in the adjacency, in the order of the pairs.
    void addDisjunctiveHead(std::span<const unsigned> nodes);
    // Adds the dependency of head node h on body node b.
    void addBodyDependency(unsigned b, unsigned h, bool negated, bool aggregate);
    // Component search, renumbering, the optional reordering along negative
    // edges and the component node lists, over the nodes marked in inGraph.
    void findComponents(const std::vector<bool>& inGraph, uint64_t flags);
    // The same over the nodes that have a representative (non-null entry).
    template <class Representative>
    void findComponents(const std::vector<Representative*>& representatives, uint64_t flags) {
        std::vector<bool> inGraph(representatives.size());
        for (size_t i = 0; i < representatives.size(); ++i) inGraph[i] = representatives[i] != nullptr;
        findComponents(inGraph, flags);
    }

    // Links the in-graph nodes of each constraint to its first in-graph node,
    // in both directions. `nodeOf(literal)` answers NO_COMPONENT for a
    // literal outside the graph.
    template <class ConstraintT, class LiteralsOf, class NodeOf>
    void linkConstraintNodes(const std::vector<ConstraintT>& constraints, LiteralsOf literalsOf, NodeOf nodeOf);

    // Lists every rule with a head under each component of its head nodes
    // (exit rules first, then recursive ones, each in input order) and marks
    // the components of self-recursive rules cyclic. `headNodes(rule, out)`
    // and `positiveBodyNodes(rule, out)` append the nodes of the head and of
    // the positive non-aggregate body literals.
    template <class RuleT, class HeadNodes, class PositiveBodyNodes>
    void assignRules(std::vector<RuleT>& rules, ComponentRuleLists<RuleT>& lists, HeadNodes headNodes,
                     PositiveBodyNodes positiveBodyNodes);

    // Copies each constraint to the last component among its in-graph
    // literals; a constraint with a positive literal outside the graph, or
    // with no literal inside it, goes nowhere.
    template <class ConstraintT, class LiteralsOf, class NodeOf>
    void assignConstraints(const std::vector<ConstraintT>& constraints, LiteralsOf literalsOf, NodeOf nodeOf,
                           std::optional<std::vector<std::vector<ConstraintT>>>& lists) const;

private:
    void orderByNegativeEdges(const std::vector<ComponentLink>& links, const std::vector<bool>& inGraph);
};

template <class ConstraintT, class LiteralsOf, class NodeOf>
void GRAPH_CORE::linkConstraintNodes(const std::vector<ConstraintT>& constraints, LiteralsOf literalsOf,
                                     NodeOf nodeOf) {
    for (const ConstraintT& c : constraints) {
        unsigned first = NO_COMPONENT;
        for (const auto& l : literalsOf(c)) {
            const unsigned node = nodeOf(l);
            if (node == NO_COMPONENT) continue;
            if (first == NO_COMPONENT) {
                first = node;
                continue;
            }
            adjacency[first].push_back(node);
            adjacency[node].push_back(first);
        }
    }
}

template <class RuleT, class HeadNodes, class PositiveBodyNodes>
void GRAPH_CORE::assignRules(std::vector<RuleT>& rules, ComponentRuleLists<RuleT>& lists, HeadNodes headNodes,
                             PositiveBodyNodes positiveBodyNodes) {
    const unsigned n = componentCount();
    cyclic.assign(n, 0);
    lists.split_.assign(n, 0);
    lists.lists_.startCounting(n);
    std::vector<uint8_t> marked(n, 0);
    std::vector<unsigned> nodes;
    std::vector<unsigned> headComponents;
    // Calls listed(c, recursive) for each component the rule is listed
    // under; on the first pass also marks self-recursive components.
    auto forEachListing = [&](size_t r, bool firstPass, auto listed) {
        RuleT& rule = rules[r];
        nodes.clear();
        headNodes(rule, nodes);
        if (nodes.empty()) return;
        headComponents.clear();
        for (unsigned h : nodes) {
            const unsigned c = nodeComponent[h];
            if (std::find(headComponents.begin(), headComponents.end(), c) == headComponents.end())
                headComponents.push_back(c);
        }
        for (unsigned c : headComponents) {
            if (firstPass && selfRecursive[r]) cyclic[c] = 1;
            marked[c] = 0;
        }
        nodes.clear();
        positiveBodyNodes(rule, nodes);
        for (unsigned b : nodes) marked[nodeComponent[b]] = 1;
        for (unsigned c : headComponents) listed(c, marked[c] != 0);
    };
    // Counting: the lists' sizes and their exit rules.
    for (size_t r = 0; r < rules.size(); ++r)
        forEachListing(r, true, [&](unsigned c, bool recursive) {
            lists.lists_.count(c);
            if (!recursive) ++lists.split_[c];
        });
    // Placing: exit rules from the list's start, recursive rules after its
    // exit rules, each in input order.
    lists.lists_.startPlacing();
    std::vector<uint32_t> nextRecursive(n);
    for (unsigned c = 0; c < n; ++c) nextRecursive[c] = lists.split_[c];
    for (size_t r = 0; r < rules.size(); ++r)
        forEachListing(r, false, [&](unsigned c, bool recursive) {
            if (recursive)
                lists.lists_.placeAt(c, nextRecursive[c]++, &rules[r]);
            else
                lists.lists_.place(c, &rules[r]);
        });
    lists.lists_.finishPlacing();
}

template <class ConstraintT, class LiteralsOf, class NodeOf>
void GRAPH_CORE::assignConstraints(const std::vector<ConstraintT>& constraints, LiteralsOf literalsOf, NodeOf nodeOf,
                                   std::optional<std::vector<std::vector<ConstraintT>>>& lists) const {
    lists.emplace(componentCount());
    if (componentCount() == 0) return;
    for (const ConstraintT& c : constraints) {
        unsigned highest = 0;
        bool inGraph = false;
        bool dropped = false;
        for (const auto& l : literalsOf(c)) {
            const unsigned node = nodeOf(l);
            if (node == NO_COMPONENT) {
                if (!l.negated) {
                    dropped = true;
                    break;
                }
                continue;
            }
            highest = inGraph ? std::max(highest, nodeComponent[node]) : nodeComponent[node];
            inGraph = true;
        }
        if (inGraph && !dropped) (*lists)[highest].push_back(c);
    }
}

}  // namespace zeb
