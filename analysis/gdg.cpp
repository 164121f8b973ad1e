// Construction of the ground dependency graph.
#include "analysis/gdg.h"

#include <algorithm>

#include "core/aggregate_function.h"

namespace zeb {

// Turns ground rules into a graph whose nodes are atom ids and whose edges run from body atoms to
// head atoms, then has GRAPH_CORE derive components and the rule and constraint lists. The nodes
// vector stores addresses inside the caller's rules and aggregate elements, and a non-null entry
// is the membership test. An id counts as an aggregate if its atom carries one or has kind
// PRED_AGGREGATE.
bool isGroundAggregate(uint32_t id) {
    const ATOM& a = GROUND_ATOM_TABLE.atomOf(id);
    return a.aggregate != nullptr || a.kind() == PRED_AGGREGATE;
}

namespace {

// Null also for an atom that isGroundAggregate accepts by its kind alone, so the result must be
// tested.
const GROUND_SET* groundSetOf(uint32_t id) {
    const ATOM& a = GROUND_ATOM_TABLE.atomOf(id);
    if (!a.aggregate) return nullptr;
    return a.aggregate->effectiveFunction().effectiveGroundSet();
}

}  // namespace

// Construction stages: nodes from the ids of the rules; edges (aggregate
// elements become nodes on the way); components in evaluation order; rules
// and constraints assigned to components.
GDG::GDG(std::vector<GROUND_RULE>& rules, const std::vector<GROUND_CONSTRAINT>& constraints, uint64_t flags) {
    predicateNodes = (flags & DG_PREDICATE_NODES) != 0;
    negationAndDisjunction = (flags & DG_WITH_NEGATION_AND_DISJUNCTION) != 0;
    for (const GROUND_RULE& r : rules) {
        if (r.head)
            for (const uint32_t& id : *r.head) meet(id);
        if (r.body)
            for (const GROUND_LITERAL& l : r.body->literals) meet(l.id);
    }
    adjacency.assign(nodes.size(), {});
    addRuleEdges(rules);
    if (flags & DG_LINK_CONSTRAINT_ATOMS) linkConstraintAtoms(constraints);
    // Nodes and edges must be complete here, constraint links included, because the steps below
    // read the component numbers this sets.
    findComponents(nodes, flags);
    assignRulesToComponents(rules);
    if (!(flags & DG_SKIP_CONSTRAINT_COMPONENTS)) assignConstraintsToComponents(constraints);
}

void GDG::meet(const uint32_t& id) {
    // Ids index the vector directly: ids 2 and 5 alone give six entries, four of them null.
    if (id >= nodes.size()) nodes.resize(id + 1, nullptr);
    if (!nodes[id]) nodes[id] = &id;
}

void GDG::addRuleEdges(const std::vector<GROUND_RULE>& rules) {
    selfRecursive.assign(rules.size(), 0);
    for (size_t r = 0; r < rules.size(); ++r) {
        const GROUND_RULE& rule = rules[r];
        if (!rule.head || rule.head->empty()) continue;
        const std::vector<uint32_t>& head = *rule.head;
        // Comes before the body test so that a disjunctive rule without a body still records its
        // head group.
        addDisjunctiveHead(std::span<const unsigned>(head.data(), head.size()));
        if (!rule.body) continue;
        for (const GROUND_LITERAL& b : rule.body->literals) {
            const GROUND_SET* set = isGroundAggregate(b.id) ? groundSetOf(b.id) : nullptr;
            for (uint32_t h : head) {
                if (predicateNodes || b.id == h) selfRecursive[r] = 1;
                addBodyDependency(b.id, h, b.negated, false);
                if (!set) continue;
                for (const GROUND_SET_ELEMENT& e : set->elements) {
                    // An element's id may exceed those in heads and bodies, so the adjacency grows
                    // before it is indexed. The edge is added even when the aggregate literal is
                    // negated.
                    if (e.atomId >= adjacency.size()) adjacency.resize(e.atomId + 1);
                    meet(e.atomId);
                    adjacency[e.atomId].push_back(h);
                }
            }
        }
    }
    if (adjacency.size() < nodes.size()) adjacency.resize(nodes.size());
}

void GDG::linkConstraintAtoms(const std::vector<GROUND_CONSTRAINT>& constraints) {
    linkConstraintNodes(
        constraints, [](const GROUND_CONSTRAINT& c) -> const std::vector<GROUND_LITERAL>& { return c.body.literals; },
        [this](const GROUND_LITERAL& l) { return inGraphNode(l.id); });
}

void GDG::assignRulesToComponents(std::vector<GROUND_RULE>& rules) {
    auto headNodes = [](const GROUND_RULE& rule, std::vector<unsigned>& out) {
        if (rule.head) out.insert(out.end(), rule.head->begin(), rule.head->end());
    };
    auto positiveBodyNodes = [](const GROUND_RULE& rule, std::vector<unsigned>& out) {
        if (!rule.body) return;
        for (size_t i = 0; i < rule.body->negativeStart; ++i) {
            const uint32_t id = rule.body->literals[i].id;
            // A rule that reaches its own component only through an aggregate is therefore listed
            // among the exit rules.
            if (!isGroundAggregate(id)) out.push_back(id);
        }
    };
    assignRules(rules, componentRules, headNodes, positiveBodyNodes);
}

void GDG::assignConstraintsToComponents(const std::vector<GROUND_CONSTRAINT>& constraints) {
    // With literals in components 1 and 4, a constraint is copied to list 4.
    assignConstraints(
        constraints, [](const GROUND_CONSTRAINT& c) -> const std::vector<GROUND_LITERAL>& { return c.body.literals; },
        [this](const GROUND_LITERAL& l) { return inGraphNode(l.id); }, componentConstraints);
}

}  // namespace zeb
