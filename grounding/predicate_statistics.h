// Per predicate and argument position, the number of distinct values the
// predicate's atoms have there: the body ordering's cost estimates and the
// index choice read them.
#pragma once

#include <cstdint>
#include <vector>

#include "core/atom.h"

namespace zeb {

class ATOM_STORE;

// The counts come from the atom store's argument indices, which are kept in
// step with I as atoms are committed, so they are never recomputed from
// scratch. A predicate's values are cached until `invalidate`; a value read
// while stale is taken afresh from the store.
class PREDICATE_STATISTICS {
public:
    explicit PREDICATE_STATISTICS(ATOM_STORE& store) : store_(store) {}

    // Distinct values at `position` in I, plus those in Delta when
    // `recursive` is set.
    double value(uint32_t predicate, uint32_t position, bool recursive);
    void invalidate(uint32_t predicate);
    void resetAll() {
        entryOf_.clear();
        entries_.clear();
    }

private:
    struct Entry {
        std::vector<double> values;  // -1: not computed
        bool recursive = false;
    };
    ATOM_STORE& store_;
    // Per predicate index: its entry's position + 1, 0 without one. Only
    // predicates with arguments that a body looks up get an entry.
    std::vector<uint32_t> entryOf_;
    std::vector<Entry> entries_;
};

// The argument on which the candidates of literal `l` at evaluation
// position `evalPos` are looked up: among the arguments bound before it (a
// variable whose binding position lies before, a constant, a term without
// such a variable), the one with the most distinct values, the earlier on
// ties. -1 when every argument is bound (a membership test) or none is.
// `statistic(i)` gives the distinct-value count of argument i.
template <class Statistic>
int chooseIndexArgument(const LITERAL& l, uint32_t evalPos, const std::vector<int32_t>& bindingPosition,
                        Statistic statistic) {
    const std::vector<TERM>& args = l.atom.args;
    if (args.empty()) return -1;
    auto boundBefore = [&](uint32_t v) {
        int32_t bp = v < bindingPosition.size() ? bindingPosition[v] : -1;
        return bp < static_cast<int32_t>(evalPos);
    };
    int best = -1;
    double bestValue = -1.0;
    bool allBound = true;
    for (uint32_t i = 0; i < args.size(); ++i) {
        const TERM& t = args[i];
        bool candidate = true;
        if (t.isVariable()) {
            candidate = boundBefore(t.variableNumber());
        } else if (t.isComplex() && !complexOf(t).ground) {
            std::vector<const COMPLEX_TERM*> stack{&complexOf(t)};
            while (candidate && !stack.empty()) {
                const COMPLEX_TERM* c = stack.back();
                stack.pop_back();
                for (const TERM& a : c->args) {
                    if (a.isVariable() && !boundBefore(a.variableNumber())) candidate = false;
                    if (a.isComplex() && !complexOf(a).ground) stack.push_back(&complexOf(a));
                }
            }
        }
        if (!candidate) {
            allBound = false;
            continue;
        }
        double value = statistic(i);
        if (value > bestValue) {
            best = static_cast<int>(i);
            bestValue = value;
        }
    }
    return allBound ? -1 : best;
}

}  // namespace zeb
