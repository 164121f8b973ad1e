// Components of the ground program for the search (iterative Tarjan, so a
// long chain of rules never deepens the native stack).
#include "search/component_graph.h"

#include <algorithm>

namespace zeb {

// Builds the strongly connected components of the positive body-to-head graph and records two
// facts per component from which cycle questions are answered. The constructor works in a fixed
// order: it counts and places the edges, finds the components, reverses them, and sets the flags
// last because they need the final component numbers. After that the graph does not change. The
// two whole-graph questions scan the components on their first call and keep the answer in mutable
// fields.
GroundComponentGraph::GroundComponentGraph(const std::vector<GROUND_RULE>& rules) {
    // 1. Nodes and positive body-to-head edges (compressed adjacency).
    uint32_t n = 0;
    std::vector<uint8_t> isNode;
    auto touch = [&](uint32_t a) {
        if (a >= isNode.size()) isNode.resize(a + 1, 0);
        isNode[a] = 1;
        n = std::max(n, a + 1);
    };
    for (const GROUND_RULE& r : rules) {
        if (r.head)
            for (uint32_t h : *r.head) touch(h);
        if (r.body)
            for (const GROUND_LITERAL& l : r.body->literals) touch(l.id);
    }
    // Counts go one slot to the right of their atom, so that after the prefix sum the edges of
    // atom i lie from start[i] up to start[i + 1]. With 2 edges for atom 0 and 1 for atom 1, the
    // array goes from 0, 2, 1 to 0, 2, 3.
    std::vector<uint32_t> start(n + 1, 0);
    for (const GROUND_RULE& r : rules)
        if (r.head && r.body)
            for (size_t i = 0; i < r.body->negativeStart; ++i) start[r.body->literals[i].id + 1] += r.head->size();
    for (uint32_t i = 0; i < n; ++i) start[i + 1] += start[i];
    std::vector<uint32_t> edges(start[n]);
    // Write cursors per atom, advanced as edges are placed; start itself must stay intact for the
    // search below.
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
    for (const GROUND_RULE& r : rules)
        if (r.head && r.body)
            for (size_t i = 0; i < r.body->negativeStart; ++i)
                for (uint32_t h : *r.head) edges[fill[r.body->literals[i].id]++] = h;

    // 2. Tarjan's algorithm with an explicit stack; components come out
    // heads-first and are renumbered into dependency order below.
    const uint32_t unvisited = UINT32_MAX;
    std::vector<uint32_t> index(n, unvisited), low(n, 0), stack;
    std::vector<uint8_t> onStack(n, 0);
    std::vector<std::pair<uint32_t, uint32_t>> calls;  // node, next edge
    std::vector<std::vector<uint32_t>> found;
    uint32_t counter = 0;
    for (uint32_t root = 0; root < n; ++root) {
        if (!isNode[root] || index[root] != unvisited) continue;
        calls.push_back({root, start[root]});
        index[root] = low[root] = counter++;
        stack.push_back(root);
        onStack[root] = 1;
        while (!calls.empty()) {
            // Both names refer into calls, so neither may be used after a push or pop; the edge
            // cursor is therefore advanced before the push.
            auto& [v, e] = calls.back();
            if (e < start[v + 1]) {
                uint32_t w = edges[e++];
                if (index[w] == unvisited) {
                    index[w] = low[w] = counter++;
                    stack.push_back(w);
                    onStack[w] = 1;
                    calls.push_back({w, start[w]});
                } else if (onStack[w]) {
                    // An atom already off the stack belongs to a finished component and must not
                    // lower low.
                    low[v] = std::min(low[v], index[w]);
                }
                continue;
            }
            uint32_t done = v;
            calls.pop_back();
            if (!calls.empty()) low[calls.back().first] = std::min(low[calls.back().first], low[done]);
            if (low[done] == index[done]) {
                std::vector<uint32_t> comp;
                uint32_t w;
                do {
                    w = stack.back();
                    stack.pop_back();
                    onStack[w] = 0;
                    comp.push_back(w);
                } while (w != done);
                std::sort(comp.begin(), comp.end());
                found.push_back(std::move(comp));
            }
        }
    }
    // For a single rule b :- a the edge runs from a to b, so b is found first; the reversal puts
    // a's component before b's.
    components_.assign(found.rbegin(), found.rend());
    componentOfAtom_.assign(n, -1);
    for (uint32_t k = 0; k < components_.size(); ++k)
        for (uint32_t a : components_[k]) componentOfAtom_[a] = static_cast<int32_t>(k);

    // 3. Per-component flags: self-recursive rules and head-head edges.
    cyclicFlag_.assign(components_.size(), false);
    headHeadInside_.assign(components_.size(), false);
    for (const GROUND_RULE& r : rules) {
        if (!r.head) continue;
        const std::vector<uint32_t>& head = *r.head;
        // Negated body literals count for the cyclic flag although they give no edge, and one
        // match flags the components of all head atoms of the rule.
        if (r.body)
            for (const GROUND_LITERAL& l : r.body->literals)
                if (std::find(head.begin(), head.end(), l.id) != head.end())
                    for (uint32_t h : head) cyclicFlag_[componentOfAtom_[h]] = true;
        for (size_t i = 0; i < head.size(); ++i)
            for (size_t j = i + 1; j < head.size(); ++j)
                if (componentOfAtom_[head[i]] == componentOfAtom_[head[j]])
                    headHeadInside_[componentOfAtom_[head[i]]] = true;
    }
}

bool GroundComponentGraph::isCyclic() const {
    if (cyclic_ < 0) {
        cyclic_ = 0;
        for (uint32_t k = 0; k < componentCount(); ++k)
            if (isCyclicComponent(k)) {
                cyclic_ = 1;
                break;
            }
    }
    return cyclic_ == 1;
}

bool GroundComponentGraph::isHCF() const {
    if (hcf_ < 0) {
        hcf_ = 1;
        for (uint32_t k = 0; k < componentCount(); ++k)
            if (!isComponentHCF(k)) {
                hcf_ = 0;
                break;
            }
    }
    return hcf_ == 1;
}

bool GroundComponentGraph::sharesComponentWithOtherHead(const GROUND_RULE& rule, uint32_t atom) const {
    if (!rule.head) return false;
    int k = componentOf(atom);
    for (uint32_t h : *rule.head)
        if (h != atom && componentOf(h) == k) return true;
    return false;
}

}  // namespace zeb
