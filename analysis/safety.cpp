// Safety checks. A variable is bound by a positive ordinary atom that holds
// it, by the output of a positive builtin, by a positive equality with a
// constant or integer, or as the guard of an assignment aggregate. Negated
// literals, builtins included, never bind: they only test. Everything else
// a literal needs must be bound by the least fixed point of the literals that
// are ready (closeBoundLiterals).
#include "analysis/safety.h"

#include <algorithm>

#include "builtins/aggregate_function.h"
#include "builtins/builtin_table.h"
#include "core/store.h"

namespace zeb {

static const BUILTIN_TYPE* builtinOf(const ATOM& atom) { return BUILTIN_TABLE.lookup(atom.predicate); }

static bool sameTerm(const TERM& a, const TERM& b) { return TERM::compare(a, b) == 0; }

static bool literalBinds(const LITERAL& l, const TERM& v) {
    const ATOM& atom = l.atom;
    if (atom.aggregate) return !l.negated && atom.aggregate->assignment && sameTerm(atom.aggregate->lowerGuard, v);
    if (l.negated) return false;
    if (atom.isBuiltin()) {
        const BUILTIN_TYPE* b = builtinOf(atom);
        if (!b) return false;
        if (b->getId() == BI_EQUAL) {
            if (atom.args.size() != 2) return false;
            auto value = [](const TERM& t) { return t.isConstant() || t.isInteger(); };
            if (sameTerm(atom.args[0], v)) return value(atom.args[1]);
            return sameTerm(atom.args[1], v) && value(atom.args[0]);
        }
        return b->hasOutput() && atom.builtinBindsTerm(v);
    }
    for (const TERM& a : atom.args) {
        if (a.isVariable() && sameTerm(a, v)) return true;
        if (a.isComplex() && COMPLEX_TERM::contains(complexOf(a), v)) return true;
    }
    return false;
}

static bool bindsIn(const std::vector<const LITERAL*>& literals, const TERM& v) {
    return std::any_of(literals.begin(), literals.end(), [&](const LITERAL* l) { return literalBinds(*l, v); });
}

bool CONJUNCTION::bindsVariable(const TERM& variable) const {
    return std::any_of(begin(), end(), [&](const LITERAL& l) { return literalBinds(l, variable); });
}

static TERM_SET variablesOf(const TERM& t) {
    TERM_SET vars;
    collectVariables({t}, vars);
    return vars;
}

// An argument is bound when it is a bound variable, a complex term whose
// variables are all bound, or anything else.
template <class Bound>
static bool argumentBound(const TERM& t, Bound bound) {
    if (t.isVariable()) return bound(t);
    if (t.isComplex() && !complexOf(t).ground) {
        for (const TERM& v : variablesOf(t))
            if (!bound(v)) return false;
    }
    return true;
}

// An aggregate literal waiting for its guards and for the variables that the
// negated and builtin literals of its conjunction need.
static bool aggregateReady(const AGGREGATE_ATOM& agg, const std::vector<const LITERAL*>& bound) {
    auto byBody = [&](const TERM& v) { return bindsIn(bound, v); };
    if (agg.lowerGuard.isVariable() && !byBody(agg.lowerGuard)) return false;
    if (agg.upperGuard.isVariable() && !byBody(agg.upperGuard)) return false;
    const CONJUNCTION& inner = agg.effectiveFunction().conjunction;
    auto byInner = [&](const TERM& v) { return inner.bindsVariable(v); };
    auto needed = [&](const TERM& t) {
        if (t.isVariable()) return byBody(t) || byInner(t);
        if (t.isComplex() && !complexOf(t).ground) return argumentBound(t, byBody) || argumentBound(t, byInner);
        return true;
    };
    for (const LITERAL& l : inner) {
        if (l.atom.aggregate) {
            // A nested aggregate: its guards are what it needs.
            if (l.negated || !l.atom.aggregate->assignment) {
                if (!needed(l.atom.aggregate->lowerGuard) || !needed(l.atom.aggregate->upperGuard)) return false;
            }
            continue;
        }
        if (!l.negated && !l.atom.isBuiltin()) continue;
        for (const TERM& a : l.atom.args)
            if (!needed(a)) return false;
    }
    return true;
}

static bool literalReady(const LITERAL& l, const std::vector<const LITERAL*>& bound) {
    if (l.atom.aggregate) return aggregateReady(*l.atom.aggregate, bound);
    const std::vector<TERM>& args = l.atom.args;
    if (args.empty()) return false;
    size_t relevant = args.size();
    if (!l.negated && l.atom.isBuiltin()) {
        const BUILTIN_TYPE* b = builtinOf(l.atom);
        if (b && b->hasOutput()) relevant = std::min(relevant, static_cast<size_t>(std::max(0, b->getNumberOfInputs())));
    }
    auto byBody = [&](const TERM& v) { return bindsIn(bound, v); };
    for (size_t i = 0; i < relevant; ++i)
        if (!argumentBound(args[i], byBody)) return false;
    return true;
}

bool closeBoundLiterals(std::vector<const LITERAL*>& pending, std::vector<const LITERAL*>& bound) {
    bool moved = true;
    while (moved && !pending.empty()) {
        moved = false;
        for (size_t i = 0; i < pending.size(); ++i) {
            if (!literalReady(*pending[i], bound)) continue;
            bound.push_back(pending[i]);
            pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
            moved = true;
            break;
        }
    }
    return pending.empty();
}

bool CONJUNCTION::isSafe() const {
    std::vector<const LITERAL*> bound;
    std::vector<const LITERAL*> pending;
    for (const LITERAL& l : *this) {
        const ATOM& atom = l.atom;
        bool bindsAtOnce;
        if (atom.aggregate)
            bindsAtOnce = !l.negated && atom.aggregate->assignment;
        else if (atom.isBuiltin())
            bindsAtOnce = false;
        else
            bindsAtOnce = !l.negated || atom.args.empty();
        (bindsAtOnce ? bound : pending).push_back(&l);
    }
    return closeBoundLiterals(pending, bound);
}

bool RULE::isSafe() const {
    if (head) {
        for (const ATOM& atom : *head) {
            for (const TERM& a : atom.args) {
                if (a.isVariable()) {
                    if (!body || !body->bindsVariable(a)) return false;
                } else if (a.isComplex() && !complexOf(a).ground) {
                    if (!body) return false;
                    for (const TERM& v : variablesOf(a))
                        if (!body->bindsVariable(v)) return false;
                }
            }
        }
    }
    return !body || body->isSafe();
}

bool areWeightAndLevelBound(const TERM& weight, const TERM& level, const CONJUNCTION& body) {
    if (weight.isVariable() && !body.bindsVariable(weight)) return false;
    if (level.isVariable() && !body.bindsVariable(level)) return false;
    return true;
}

void eraseLiteral(std::vector<LITERAL>& literals, size_t position) {
    literals.erase(literals.begin() + static_cast<std::ptrdiff_t>(position));
}

}  // namespace zeb
