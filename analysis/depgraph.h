// The predicate dependency graph of a non-ground program: nodes are predicate
// indices, components come in evaluation order (a component after every
// component it depends on), each with the rules that define it split into
// exit and recursive rules.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

#include "analysis/graph_core.h"
#include "core/atom.h"
#include "core/statement.h"

namespace zeb {

using ComponentRules = ComponentRulesOf<RULE>;

class DEPGRAPH : public GRAPH_CORE {
public:
    // Representative of each node: the first atom of that predicate met in
    // the rules (heads before bodies, rule by rule); null for a predicate
    // index below the largest node that occurs in no rule. Points into the
    // rules.
    std::vector<const ATOM*> nodes;
    ComponentRuleLists<RULE> componentRules;
    // Copies of the constraints per component; absent under
    // DG_SKIP_CONSTRAINT_COMPONENTS.
    std::optional<std::vector<std::vector<CONSTRAINT>>> componentConstraints;

    // Builds the whole graph. The rules must outlive it (`nodes` and
    // `componentRules` point into them); the constraints are copied.
    DEPGRAPH(std::vector<RULE>& rules, const std::vector<CONSTRAINT>& constraints, uint64_t flags);
    DEPGRAPH(const DEPGRAPH&) = delete;
    DEPGRAPH& operator=(const DEPGRAPH&) = delete;

    // The atom that stands for an atom's node: an aggregate atom is
    // represented by the first literal of its conjunction.
    static const ATOM& nodeAtom(const ATOM& a);
    static uint32_t nodeOf(const ATOM& a) { return nodeAtom(a).predicate; }

    // Whether a predicate index is a node with a component.
    bool hasNode(uint64_t pred) const { return pred < nodes.size() && nodes[pred] != nullptr; }
    unsigned componentOfPredicate(uint64_t pred) const { return componentOfNode(pred); }

    // Whether grounding the recursive rules is sure to terminate. On the
    // first violation writes the three lines of the report into `report`
    // and answers false.
    bool finiteCheck(std::ostream& report) const;

    // The --depgraph listing of this graph.
    void print(std::ostream& os) const;

private:
    void collectNodes(const std::vector<RULE>& rules);
    void addRuleEdges(const std::vector<RULE>& rules);
    void linkConstraintAtoms(const std::vector<CONSTRAINT>& constraints);
    void assignRulesToComponents(std::vector<RULE>& rules);
    void assignConstraintsToComponents(const std::vector<CONSTRAINT>& constraints);
    // Node of a literal when it has a representative, else NO_COMPONENT.
    unsigned graphNodeOf(const ATOM& a) const;
};

}  // namespace zeb
