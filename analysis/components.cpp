// Component search and evaluation-order numbering of dependency graphs.
#include "analysis/components.h"

#include <algorithm>

namespace zeb {

namespace {

// Tarjan's algorithm from one root, iterative. `onLink(v, w, completed)` is
// called for the links, `onPop(u)` for every node of a completed component,
// `onComplete()` once before the nodes of a component are popped.
struct TarjanState {
    // Nodes entered but not yet assigned to a completed component, in visit order. Unlike the
    // frames, a node stays here after its own frame is gone, until the first-visited node of its
    // component closes it.
    std::vector<unsigned> stack;
    // Zero means not visited yet, so numbers start at 1. Callers also read this to skip nodes that
    // an earlier root already reached.
    std::vector<unsigned> visitNumber;
    std::vector<unsigned> lowLink;
    std::vector<bool> onStack;
    // Runs on across roots, so a number is never given twice and comparisons between nodes of
    // different searches stay meaningful.
    unsigned counter = 0;

    explicit TarjanState(size_t n) : visitNumber(n, 0), lowLink(n, 0), onStack(n, false) {}

    // Searches everything reachable from `root` that has no number yet. The root itself must be
    // unvisited, since `enter` would otherwise number it again.
    template <class OnLink, class OnComplete, class OnPop>
    void visit(const ADJACENCY& adjacency, unsigned root, OnLink onLink, OnComplete onComplete, OnPop onPop) {
        struct Frame {
            unsigned node;
            unsigned next;
        };
        std::vector<Frame> frames;
        auto enter = [&](unsigned v) {
            ++counter;
            visitNumber[v] = lowLink[v] = counter;
            stack.push_back(v);
            onStack[v] = true;
            frames.push_back({v, 0});
        };
        enter(root);
        while (!frames.empty()) {
            Frame& frame = frames.back();
            const unsigned v = frame.node;
            const std::vector<unsigned>& successors = adjacency[v];
            if (frame.next < successors.size()) {
                // The position advances before descending, so that the walk resumes at the
                // following successor once w is finished.
                const unsigned w = successors[frame.next++];
                if (visitNumber[w] == 0) {
                    enter(w);  // invalidates `frame`
                } else if (visitNumber[w] < visitNumber[v]) {
                    // If w is still on the stack, it can share a component with v and lowers its
                    // link. Otherwise w's component is complete, and the edge is reported only if
                    // w is numbered below the current low link: with v at 5, low link 2 and w at
                    // 3, nothing is reported.
                    if (onStack[w])
                        lowLink[v] = std::min(lowLink[v], visitNumber[w]);
                    else if (visitNumber[w] < lowLink[v])
                        onLink(v, w, false);
                }
                continue;
            }
            bool completed = false;
            // Nothing below v reaches an earlier open node, so v and all nodes above it on the
            // stack form one component. For 0->1 and 1->0, node 1 gets low link 1 but number 2 and
            // stays; node 0 then pops both.
            if (lowLink[v] == visitNumber[v]) {
                completed = true;
                onComplete();
                unsigned u;
                do {
                    u = stack.back();
                    stack.pop_back();
                    onStack[u] = false;
                    onPop(u);
                } while (u != v);
            }
            frames.pop_back();
            if (!frames.empty()) {
                const unsigned parent = frames.back().node;
                // A child that closed its own component lies in another one than its parent, so
                // the tree edge is a link. The minimum below then changes nothing, because the
                // child's number is the larger one.
                if (completed) onLink(parent, v, true);
                lowLink[parent] = std::min(lowLink[parent], lowLink[v]);
            }
        }
    }
};

}  // namespace

// Counters and links in `ordering` are added to, not reset, so it has to come in fresh.
ComponentFinder::ComponentFinder(const ADJACENCY& adjacency, ComponentOrdering& ordering) {
    const unsigned n = ordering.nodeCount;
    ordering.nodeComponent.assign(n, NO_COMPONENT);
    TarjanState state(n);
    unsigned completed = 0;
    for (unsigned v = 0; v < n; ++v) {
        if (state.visitNumber[v] != 0) continue;
        state.visit(
            adjacency, v,
            [&](unsigned from, unsigned to, bool done) { ordering.links.push_back({from, to, done}); },
            [&] { ++completed; },
            [&](unsigned u) {
                if (ordering.inGraph[u]) {
                    // `completed` already includes this component, hence the minus one. With 3
                    // completed, 1 of them outside, the number is 1.
                    ordering.nodeComponent[u] = completed - 1 - ordering.outsideCount;
                    ordering.componentCount = std::max(ordering.componentCount, completed - ordering.outsideCount);
                } else {
                    ordering.nodeComponent[u] = NO_COMPONENT;
                    // Counted per node, which matches the components only because an outside node
                    // is a component by itself.
                    ++ordering.outsideCount;
                }
            });
    }
}

// The counter rises before the nodes are popped, so the group number is the counter minus one.
std::vector<unsigned> completionGroups(const ADJACENCY& adjacency, unsigned& groupCount) {
    const size_t n = adjacency.size();
    std::vector<unsigned> group(n, 0);
    TarjanState state(n);
    groupCount = 0;
    for (unsigned v = 0; v < n; ++v) {
        if (state.visitNumber[v] != 0) continue;
        state.visit(
            adjacency, v, [](unsigned, unsigned, bool) {}, [&] { ++groupCount; },
            [&](unsigned u) { group[u] = groupCount - 1; });
    }
    return group;
}

void ComponentOrdering::renumber() {
    const unsigned n = componentCount;
    if (n == 0) return;
    // The links as an undirected graph over the provisional numbers; its
    // components are the weakly connected parts, met in the order of their
    // smallest provisional number.
    ADJACENCY undirected(n);
    // Entering each link in both directions makes strongly connected the same as connected. Both
    // ends need a real component number, as they index `undirected`.
    for (const ComponentLink& link : links) {
        const unsigned a = nodeComponent[link.from];
        const unsigned b = nodeComponent[link.to];
        undirected[a].push_back(b);
        undirected[b].push_back(a);
    }
    unsigned groupCount = 0;
    const std::vector<unsigned> group = completionGroups(undirected, groupCount);
    // With components 0, 1, 2 and one link between 0 and 2, the groups are {0,2} and {1}; the
    // positions 0, 2, 1 become the new numbers 2, 0, 1.
    renumberByGroups(nodeComponent, inGraph, group, groupCount, false);
}

void renumberByGroups(std::vector<unsigned>& nodeComponent, const std::vector<bool>& inGraph,
                      const std::vector<unsigned>& group, unsigned groupCount, bool membersDescending) {
    const unsigned n = static_cast<unsigned>(group.size());
    // A counting sort: the range of each group, filled from its start while
    // walking the components upwards, or from its end for descending members.
    std::vector<unsigned> next(groupCount + 1, 0);
    // Counts are stored one slot to the right, so that the running sums turn next[g] into the
    // start of group g.
    for (unsigned c = 0; c < n; ++c) ++next[group[c] + 1];
    for (unsigned g = 0; g < groupCount; ++g) next[g + 1] += next[g];
    // Moves each entry to the end of its range. Going upwards reads next[g + 1] before it is
    // overwritten.
    if (membersDescending)
        for (unsigned g = 0; g < groupCount; ++g) next[g] = next[g + 1];
    std::vector<unsigned> position(n);
    for (unsigned c = 0; c < n; ++c) position[c] = membersDescending ? --next[group[c]] : next[group[c]]++;
    // Nodes outside the graph keep NO_COMPONENT, which would be no valid index into `position`.
    for (size_t v = 0; v < inGraph.size(); ++v)
        if (inGraph[v]) nodeComponent[v] = n - 1 - position[nodeComponent[v]];
}

}  // namespace zeb
