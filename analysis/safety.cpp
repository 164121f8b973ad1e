// Safety checks. A variable is bound by a positive ordinary atom that holds
// it, by the output of a positive builtin, by a positive equality with a
// constant or integer, or as the guard of an assignment aggregate. Negated
// literals, builtins included, never bind: they only test. Everything else
// a literal needs must be bound by the least fixed point of the literals that
// are ready (closeBoundLiterals), which keeps the bound variables in a set and
// lets each waiting literal wait for one variable at a time, so a body costs
// time about linear in its size.
#include "analysis/safety.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "core/aggregate_function.h"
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
        return b->hasOutput() && builtinBindsTerm(atom, v);
    }
    for (const TERM& a : atom.args) {
        if (a.isVariable() && sameTerm(a, v)) return true;
        if (a.isComplex() && COMPLEX_TERM::contains(complexOf(a), v)) return true;
    }
    return false;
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

namespace {

// The variables that the literals of the bound set bind (literalBinds), as
// a set: a question costs one lookup instead of a walk over the literals.
class BoundVariables {
public:
    bool has(const TERM& v) const { return numbers_.count(v.variableNumber()) > 0; }
    // Adds the variables that the literal binds; those new to the set are
    // appended to added.
    void addBoundBy(const LITERAL& l, std::vector<TERM>& added);

private:
    void add(const TERM& v, std::vector<TERM>& added) {
        if (v.isVariable() && numbers_.insert(v.variableNumber()).second) added.push_back(v);
    }
    std::unordered_set<uint32_t> numbers_;
};

void BoundVariables::addBoundBy(const LITERAL& l, std::vector<TERM>& added) {
    const ATOM& atom = l.atom;
    if (atom.aggregate) {
        if (!l.negated && atom.aggregate->assignment) add(atom.aggregate->lowerGuard, added);
        return;
    }
    if (l.negated) return;
    TERM_SET vars;
    if (atom.isBuiltin()) {
        const BUILTIN_TYPE* b = builtinOf(atom);
        if (!b) return;
        if (b->getId() == BI_EQUAL) {
            if (atom.args.size() != 2) return;
            auto value = [](const TERM& t) { return t.isConstant() || t.isInteger(); };
            if (value(atom.args[1])) add(atom.args[0], added);
            if (value(atom.args[0])) add(atom.args[1], added);
            return;
        }
        if (!b->hasOutput()) return;
        collectVariables(atom.args, vars);
        for (const TERM& v : vars)
            if (builtinBindsTerm(atom, v)) add(v, added);
        return;
    }
    collectVariables(atom.args, vars);
    for (const TERM& v : vars) add(v, added);
}

// What a pending literal still waits for: nothing (it is ready), a variable
// that the bound set does not bind yet, or something that never comes.
struct Need {
    enum Kind { READY, VARIABLE, NEVER } kind = READY;
    TERM variable;
};

Need waitFor(const TERM& v) { return {Need::VARIABLE, v}; }

// A variable argument needs itself bound, a complex one all its variables;
// anything else is bound.
Need argumentNeed(const TERM& t, const BoundVariables& bound) {
    if (t.isVariable()) return bound.has(t) ? Need{} : waitFor(t);
    if (t.isComplex() && !complexOf(t).ground)
        for (const TERM& v : variablesOf(t))
            if (!bound.has(v)) return waitFor(v);
    return {};
}

// An aggregate literal waits for its guards and for what the negated and
// builtin literals of its conjunction need; a variable (or all the variables
// of a complex term) that the conjunction binds itself needs nothing.
Need aggregateNeed(const AGGREGATE_ATOM& agg, const BoundVariables& bound) {
    for (const TERM& g : {agg.lowerGuard, agg.upperGuard})
        if (g.isVariable() && !bound.has(g)) return waitFor(g);
    const CONJUNCTION& inner = agg.effectiveFunction().conjunction;
    auto byInner = [&](const TERM& v) { return inner.bindsVariable(v); };
    auto needed = [&](const TERM& t) -> Need {
        if (t.isVariable()) return bound.has(t) || byInner(t) ? Need{} : waitFor(t);
        if (t.isComplex() && !complexOf(t).ground) {
            const Need fromBody = argumentNeed(t, bound);
            return fromBody.kind == Need::READY || argumentBound(t, byInner) ? Need{} : fromBody;
        }
        return {};
    };
    for (const LITERAL& l : inner) {
        if (l.atom.aggregate) {
            // A nested aggregate: its guards are what it needs.
            if (l.negated || !l.atom.aggregate->assignment)
                for (const TERM& g : {l.atom.aggregate->lowerGuard, l.atom.aggregate->upperGuard})
                    if (const Need n = needed(g); n.kind != Need::READY) return n;
            continue;
        }
        if (!l.negated && !l.atom.isBuiltin()) continue;
        for (const TERM& a : l.atom.args)
            if (const Need n = needed(a); n.kind != Need::READY) return n;
    }
    return {};
}

// A builtin or negated literal needs its relevant arguments bound: a builtin
// with an output only its inputs, every other literal all its arguments. A
// literal without arguments is never ready.
Need literalNeed(const LITERAL& l, const BoundVariables& bound) {
    if (l.atom.aggregate) return aggregateNeed(*l.atom.aggregate, bound);
    const std::vector<TERM>& args = l.atom.args;
    if (args.empty()) return {Need::NEVER, {}};
    size_t relevant = args.size();
    if (!l.negated && l.atom.isBuiltin()) {
        const BUILTIN_TYPE* b = builtinOf(l.atom);
        if (b && b->hasOutput()) relevant = std::min(relevant, static_cast<size_t>(std::max(0, b->getNumberOfInputs())));
    }
    for (size_t i = 0; i < relevant; ++i)
        if (const Need n = argumentNeed(args[i], bound); n.kind != Need::READY) return n;
    return {};
}

}  // namespace

// Each pending literal is tested once, and again only when the variable it
// waits for becomes bound; the order in which literals become ready does not
// change the fixed point.
bool closeBoundLiterals(std::vector<const LITERAL*>& pending, std::vector<const LITERAL*>& bound) {
    BoundVariables variables;
    std::unordered_map<uint32_t, std::vector<size_t>> waiting;  // variable number -> pending positions
    std::vector<size_t> toTest;
    std::vector<TERM> added;
    auto bind = [&](const LITERAL& l) {
        added.clear();
        variables.addBoundBy(l, added);
        for (const TERM& v : added) {
            auto it = waiting.find(v.variableNumber());
            if (it == waiting.end()) continue;
            toTest.insert(toTest.end(), it->second.begin(), it->second.end());
            waiting.erase(it);
        }
    };
    for (const LITERAL* l : bound) bind(*l);
    std::vector<char> moved(pending.size(), 0);
    for (size_t i = pending.size(); i-- > 0;) toTest.push_back(i);
    while (!toTest.empty()) {
        const size_t i = toTest.back();
        toTest.pop_back();
        const Need need = literalNeed(*pending[i], variables);
        if (need.kind == Need::VARIABLE) {
            waiting[need.variable.variableNumber()].push_back(i);
        } else if (need.kind == Need::READY) {
            moved[i] = 1;
            bound.push_back(pending[i]);
            bind(*pending[i]);
        }
    }
    size_t kept = 0;
    for (size_t i = 0; i < pending.size(); ++i)
        if (!moved[i]) pending[kept++] = pending[i];
    pending.resize(kept);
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
