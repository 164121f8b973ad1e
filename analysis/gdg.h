// The dependency graph of a ground program: nodes are ground atom ids, with
// the components, rule lists and properties of the predicate graph.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

#include "analysis/graph_core.h"
#include "core/ground_program.h"

namespace zeb {

using GroundComponentRules = ComponentRulesOf<GROUND_RULE>;

class GDG : public GRAPH_CORE {
public:
    // Per id, the first occurrence of it met while building (a head id, a
    // body literal's id or the id inside an aggregate's ground-set element);
    // null for an id that occurs nowhere.
    std::vector<const uint32_t*> nodes;
    ComponentRuleLists<GROUND_RULE> componentRules;
    std::optional<std::vector<std::vector<GROUND_CONSTRAINT>>> componentConstraints;

    // The rules must outlive the graph; the constraints are copied.
    // DG_PREDICATE_NODES has no meaning here: it only makes every rule with
    // a body self-recursive.
    GDG(std::vector<GROUND_RULE>& rules, const std::vector<GROUND_CONSTRAINT>& constraints, uint64_t flags);
    GDG(const GDG&) = delete;
    GDG& operator=(const GDG&) = delete;

    bool hasNode(uint64_t id) const { return id < nodes.size() && nodes[id] != nullptr; }
    // The id itself when it is a node, else NO_COMPONENT.
    unsigned inGraphNode(uint32_t id) const { return hasNode(id) ? id : NO_COMPONENT; }

    // The --depgraph listing of this graph.
    void print(std::ostream& os) const;

private:
    void meet(const uint32_t& id);
    void addRuleEdges(const std::vector<GROUND_RULE>& rules);
    void linkConstraintAtoms(const std::vector<GROUND_CONSTRAINT>& constraints);
    void assignRulesToComponents(std::vector<GROUND_RULE>& rules);
    void assignConstraintsToComponents(const std::vector<GROUND_CONSTRAINT>& constraints);
};

// Whether a ground atom id stands for an aggregate atom.
bool isGroundAggregate(uint32_t id);

}  // namespace zeb
