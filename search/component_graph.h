// The search's view of the ground dependency graph: the strongly connected
// components of the positive body-to-head edges over ground atom ids, in
// dependency order (a component after those it depends on), with the
// per-component properties the search asks for.
#pragma once

#include <cstdint>
#include <vector>

#include "grounding/ground_program.h"

namespace zeb {

class GroundComponentGraph {
public:
    // Builds the graph over the rules; only the atoms that occur in a rule
    // are nodes.
    explicit GroundComponentGraph(const std::vector<GROUND_RULE>& rules);

    // The component of an atom; -1 for an atom without node.
    int componentOf(uint32_t atom) const {
        return atom < componentOfAtom_.size() ? componentOfAtom_[atom] : -1;
    }
    uint32_t componentCount() const { return static_cast<uint32_t>(components_.size()); }
    const std::vector<uint32_t>& componentAtoms(uint32_t k) const { return components_[k]; }
    // The cyclic flag: some rule with a head atom here has one of its head
    // atoms in its body.
    bool hasCyclicFlag(uint32_t k) const { return cyclicFlag_[k]; }
    // Cyclic: the cyclic flag, or more than one atom.
    bool isCyclicComponent(uint32_t k) const { return cyclicFlag_[k] || components_[k].size() > 1; }
    // A single atom without its cyclic flag, or no two head atoms of one rule
    // inside the component.
    bool isComponentHCF(uint32_t k) const {
        return (components_[k].size() == 1 && !cyclicFlag_[k]) || !headHeadInside_[k];
    }
    // Some component is cyclic.
    bool isCyclic() const;
    // Every component is head-cycle-free.
    bool isHCF() const;
    // Some head atom of the rule other than `atom` lies in atom's component
    // (two atoms without node count as one component).
    bool sharesComponentWithOtherHead(const GROUND_RULE& rule, uint32_t atom) const;

private:
    std::vector<int32_t> componentOfAtom_;
    std::vector<std::vector<uint32_t>> components_;
    std::vector<bool> cyclicFlag_;
    std::vector<bool> headHeadInside_;
    mutable int cyclic_ = -1;  // cached tri-states: -1 unknown
    mutable int hcf_ = -1;
};

}  // namespace zeb
