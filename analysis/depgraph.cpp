// Construction of the predicate dependency graph.
#include "analysis/depgraph.h"

#include <algorithm>

#include "core/aggregate_function.h"

namespace zeb {

// An aggregate whose conjunction is empty stands for itself. The result refers into `a` or its
// aggregate, so it lives no longer than they do.
const ATOM& DEPGRAPH::nodeAtom(const ATOM& a) {
    if (!a.aggregate) return a;
    const CONJUNCTION& conj = a.aggregate->effectiveFunction().conjunction;
    return conj.empty() ? a : conj[0].atom;
}

// A constraint may name a predicate that occurs in no rule; its index can be a gap in `nodes` or
// lie past the end.
unsigned DEPGRAPH::graphNodeOf(const ATOM& a) const {
    const uint32_t node = nodeOf(a);
    return hasNode(node) ? node : NO_COMPONENT;
}

// Construction stages:
//  1. nodes and their representatives from every atom of the rules;
//  2. the edges of the rules (and, on request, links between the atoms of
//     each constraint);
//  3. components, numbered in evaluation order;
//  4. rules and constraints assigned to components.
DEPGRAPH::DEPGRAPH(std::vector<RULE>& rules, const std::vector<CONSTRAINT>& constraints, uint64_t flags) {
    // Both switches are set before any stage runs, because adding the edges already depends on
    // `predicateNodes`.
    predicateNodes = (flags & DG_PREDICATE_NODES) != 0;
    negationAndDisjunction = (flags & DG_WITH_NEGATION_AND_DISJUNCTION) != 0;
    collectNodes(rules);
    // One successor list per slot, gaps included, so predicate indices can be used directly. The
    // size is known only after the nodes are collected.
    adjacency.assign(nodes.size(), {});
    addRuleEdges(rules);
    if (flags & DG_LINK_CONSTRAINT_ATOMS) linkConstraintAtoms(constraints);
    findComponents(nodes, flags);
    assignRulesToComponents(rules);
    if (!(flags & DG_SKIP_CONSTRAINT_COMPONENTS)) assignConstraintsToComponents(constraints);
}

void DEPGRAPH::collectNodes(const std::vector<RULE>& rules) {
    auto meet = [this](const ATOM& a) {
        const ATOM& rep = nodeAtom(a);
        // Growing leaves null gaps: meeting predicate 5 with 2 slots present makes 6 slots, and 2
        // to 4 stay null until met.
        if (rep.predicate >= nodes.size()) nodes.resize(rep.predicate + 1, nullptr);
        if (!nodes[rep.predicate]) nodes[rep.predicate] = &rep;
    };
    for (const RULE& r : rules) {
        if (r.head)
            for (const ATOM& h : *r.head) meet(h);
        if (r.body)
            for (const LITERAL& l : *r.body) meet(l.atom);
    }
}

void DEPGRAPH::addRuleEdges(const std::vector<RULE>& rules) {
    // One entry per rule, in rule order; rules without head or body keep 0.
    selfRecursive.assign(rules.size(), 0);
    std::vector<unsigned> headNodes;
    for (size_t r = 0; r < rules.size(); ++r) {
        const RULE& rule = rules[r];
        if (!rule.hasHead()) continue;
        const std::vector<ATOM>& head = *rule.head;
        if (head.size() >= 2) {
            headNodes.clear();
            for (const ATOM& h : head) headNodes.push_back(nodeOf(h));
            addDisjunctiveHead(headNodes);
        }
        if (!rule.body) continue;
        for (const LITERAL& b : *rule.body) {
            const uint32_t bodyNode = nodeOf(b.atom);
            for (const ATOM& h : head) {
                // By predicate, p(X) :- p(Y) counts as self-recursive; by whole atoms it does not,
                // since the arguments differ. Negated literals count as well.
                if (predicateNodes ? b.atom.predicate == h.predicate : ATOM::compare(nodeAtom(b.atom), h) == 0)
                    selfRecursive[r] = 1;
                // Runs for every pair of body literal and head atom: 2 head atoms and 3 literals
                // make 6 calls.
                addBodyDependency(bodyNode, nodeOf(h), b.negated, b.atom.isAggregate());
            }
        }
    }
}

void DEPGRAPH::linkConstraintAtoms(const std::vector<CONSTRAINT>& constraints) {
    // The spelled-out return type keeps the lambda from returning a copy of the body.
    linkConstraintNodes(
        constraints, [](const CONSTRAINT& c) -> const CONJUNCTION& { return c.body; },
        [this](const LITERAL& l) { return graphNodeOf(l.atom); });
}

// Needs the finished component numbers, so it runs after the component search. Both lambdas append
// to `out` without clearing it.
void DEPGRAPH::assignRulesToComponents(std::vector<RULE>& rules) {
    auto headNodes = [](const RULE& rule, std::vector<unsigned>& out) {
        if (!rule.hasHead()) return;
        for (const ATOM& h : *rule.head) out.push_back(nodeOf(h));
    };
    auto positiveBodyNodes = [](const RULE& rule, std::vector<unsigned>& out) {
        if (!rule.body) return;
        const CONJUNCTION& body = *rule.body;
        // Negated literals and aggregates are left out, so this list shows only the plain positive
        // dependencies of a rule.
        for (size_t i = 0; i < body.firstNegative(); ++i)
            if (!body[i].atom.isAggregate()) out.push_back(nodeOf(body[i].atom));
    };
    assignRules(rules, componentRules, headNodes, positiveBodyNodes);
}

// Literals whose predicate no rule mentions yield NO_COMPONENT instead of a node.
void DEPGRAPH::assignConstraintsToComponents(const std::vector<CONSTRAINT>& constraints) {
    assignConstraints(
        constraints, [](const CONSTRAINT& c) -> const CONJUNCTION& { return c.body; },
        [this](const LITERAL& l) { return graphNodeOf(l.atom); }, componentConstraints);
}

}  // namespace zeb
