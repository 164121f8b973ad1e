// Construction of the ground dependency graph.
#include "analysis/gdg.h"

#include <algorithm>

#include "builtins/aggregate_function.h"

namespace zeb {

bool isGroundAggregate(uint32_t id) {
    const ATOM& a = GROUND_ATOM_TABLE.atomOf(id);
    return a.aggregate != nullptr || a.kind() == PRED_AGGREGATE;
}

namespace {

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
    std::vector<bool> inGraph(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) inGraph[i] = nodes[i] != nullptr;
    findComponents(inGraph, flags);
    assignRulesToComponents(rules);
    if (!(flags & DG_SKIP_CONSTRAINT_COMPONENTS)) assignConstraintsToComponents(constraints);
}

void GDG::meet(const uint32_t& id) {
    if (id >= nodes.size()) nodes.resize(id + 1, nullptr);
    if (!nodes[id]) nodes[id] = &id;
}

void GDG::addRuleEdges(const std::vector<GROUND_RULE>& rules) {
    selfRecursive.assign(rules.size(), 0);
    for (size_t r = 0; r < rules.size(); ++r) {
        const GROUND_RULE& rule = rules[r];
        if (!rule.head || rule.head->empty()) continue;
        const std::vector<uint32_t>& head = *rule.head;
        for (size_t i = 0; i < head.size(); ++i)
            for (size_t j = i + 1; j < head.size(); ++j) addDisjunctivePair(head[i], head[j]);
        if (!rule.body) continue;
        for (const GROUND_LITERAL& b : rule.body->literals) {
            const GROUND_SET* set = isGroundAggregate(b.id) ? groundSetOf(b.id) : nullptr;
            for (uint32_t h : head) {
                if (predicateNodes || b.id == h) selfRecursive[r] = 1;
                addBodyDependency(b.id, h, b.negated, false);
                if (!set) continue;
                for (const GROUND_SET_ELEMENT& e : set->elements) {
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
    for (const GROUND_CONSTRAINT& c : constraints) {
        unsigned first = NO_COMPONENT;
        for (const GROUND_LITERAL& l : c.body.literals) {
            if (!hasNode(l.id)) continue;
            if (first == NO_COMPONENT) {
                first = l.id;
                continue;
            }
            adjacency[first].push_back(l.id);
            adjacency[l.id].push_back(first);
        }
    }
}

void GDG::assignRulesToComponents(std::vector<GROUND_RULE>& rules) {
    const unsigned n = componentCount();
    componentRules.assign(n, {});
    cyclic.assign(n, 0);
    std::vector<std::vector<GROUND_RULE*>> recursive(n);
    std::vector<uint8_t> marked(n, 0);
    std::vector<unsigned> headComponents;
    for (size_t r = 0; r < rules.size(); ++r) {
        GROUND_RULE& rule = rules[r];
        if (!rule.head || rule.head->empty()) continue;
        headComponents.clear();
        for (uint32_t h : *rule.head) {
            const unsigned c = nodeComponent[h];
            if (std::find(headComponents.begin(), headComponents.end(), c) == headComponents.end())
                headComponents.push_back(c);
        }
        for (unsigned c : headComponents) {
            if (selfRecursive[r]) cyclic[c] = 1;
            marked[c] = 0;
        }
        if (rule.body)
            for (size_t i = 0; i < rule.body->negativeStart; ++i) {
                const uint32_t id = rule.body->literals[i].id;
                if (!isGroundAggregate(id)) marked[nodeComponent[id]] = 1;
            }
        for (unsigned c : headComponents) (marked[c] ? recursive[c] : componentRules[c].rules).push_back(&rule);
    }
    for (unsigned c = 0; c < n; ++c) {
        GroundComponentRules& list = componentRules[c];
        list.split = list.rules.size();
        list.rules.insert(list.rules.end(), recursive[c].begin(), recursive[c].end());
    }
}

void GDG::assignConstraintsToComponents(const std::vector<GROUND_CONSTRAINT>& constraints) {
    componentConstraints.emplace(componentCount());
    if (componentCount() == 0) return;
    for (const GROUND_CONSTRAINT& c : constraints) {
        unsigned highest = 0;
        bool inGraph = false;
        bool dropped = false;
        for (const GROUND_LITERAL& l : c.body.literals) {
            if (!hasNode(l.id)) {
                if (!l.negated) {
                    dropped = true;
                    break;
                }
                continue;
            }
            highest = inGraph ? std::max(highest, nodeComponent[l.id]) : nodeComponent[l.id];
            inGraph = true;
        }
        if (inGraph && !dropped) (*componentConstraints)[highest].push_back(c);
    }
}

}  // namespace zeb
