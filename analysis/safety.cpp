// Safety checks. A variable is bound by a positive ordinary atom that holds
// it, by the output of a positive builtin, by a positive equality with a
// constant or integer, or as the guard of an assignment aggregate. Negated
// literals, builtins included, never bind: they only test. Everything else
// a literal needs must be bound by the least fixed point of the literals that
// are ready (closeBoundLiterals), which keeps the bound variables in a set and
// lets each waiting literal wait for one variable at a time, so a body costs
// time about linear in its size, however many arguments its literals have.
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

// What a pending literal needs before it is ready: the variables that the
// bound set must bind, in the order the checks look at them, or something
// that never comes. The part of the test that does not depend on the bound
// set (what an aggregate's own conjunction binds) is settled here once, so
// the closure only moves a cursor along the list as variables become bound.
struct Needs {
    bool never = false;
    std::vector<TERM> variables;
};

// A variable argument needs itself bound, a complex one all its variables;
// anything else is bound.
void needArgument(const TERM& t, std::vector<TERM>& out) {
    if (t.isVariable()) {
        out.push_back(t);
    } else if (t.isComplex() && !complexOf(t).ground) {
        const TERM_SET vars = variablesOf(t);
        out.insert(out.end(), vars.begin(), vars.end());
    }
}

// An aggregate literal waits for its guards and for what the negated and
// builtin literals of its conjunction need; a variable (or all the variables
// of a complex term) that the conjunction binds itself needs nothing.
Needs aggregateNeeds(const AGGREGATE_ATOM& agg) {
    Needs needs;
    for (const TERM& g : {agg.lowerGuard, agg.upperGuard})
        if (g.isVariable()) needs.variables.push_back(g);
    const CONJUNCTION& inner = agg.effectiveFunction().conjunction;
    BoundVariables byInner;
    std::vector<TERM> scratch;
    for (const LITERAL& l : inner) byInner.addBoundBy(l, scratch);
    auto need = [&](const TERM& t) {
        if (t.isVariable()) {
            if (!byInner.has(t)) needs.variables.push_back(t);
        } else if (t.isComplex() && !complexOf(t).ground) {
            const TERM_SET vars = variablesOf(t);
            if (!std::all_of(vars.begin(), vars.end(), [&](const TERM& v) { return byInner.has(v); }))
                needs.variables.insert(needs.variables.end(), vars.begin(), vars.end());
        }
    };
    for (const LITERAL& l : inner) {
        if (l.atom.aggregate) {
            // A nested aggregate: its guards are what it needs.
            if (l.negated || !l.atom.aggregate->assignment)
                for (const TERM& g : {l.atom.aggregate->lowerGuard, l.atom.aggregate->upperGuard}) need(g);
            continue;
        }
        if (!l.negated && !l.atom.isBuiltin()) continue;
        for (const TERM& a : l.atom.args) need(a);
    }
    return needs;
}

// A builtin or negated literal needs its relevant arguments bound: a builtin
// with an output only its inputs, every other literal all its arguments. A
// literal without arguments is never ready.
Needs literalNeeds(const LITERAL& l) {
    if (l.atom.aggregate) return aggregateNeeds(*l.atom.aggregate);
    const std::vector<TERM>& args = l.atom.args;
    Needs needs;
    if (args.empty()) {
        needs.never = true;
        return needs;
    }
    size_t relevant = args.size();
    if (!l.negated && l.atom.isBuiltin()) {
        const BUILTIN_TYPE* b = builtinOf(l.atom);
        if (b && b->hasOutput()) relevant = std::min(relevant, static_cast<size_t>(std::max(0, b->getNumberOfInputs())));
    }
    for (size_t i = 0; i < relevant; ++i) needArgument(args[i], needs.variables);
    return needs;
}

}  // namespace

// Each pending literal waits for one variable at a time and is looked at
// again only when that variable becomes bound, going on from where it
// stopped; the order in which literals become ready does not change the
// fixed point. The closure thus costs time about linear in the size of the
// literals.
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
    std::vector<Needs> needs;
    needs.reserve(pending.size());
    for (const LITERAL* l : pending) needs.push_back(literalNeeds(*l));
    std::vector<size_t> satisfied(pending.size(), 0);  // needs met so far, per pending literal
    std::vector<char> moved(pending.size(), 0);
    for (size_t i = pending.size(); i-- > 0;) toTest.push_back(i);
    while (!toTest.empty()) {
        const size_t i = toTest.back();
        toTest.pop_back();
        if (needs[i].never) continue;
        const std::vector<TERM>& wanted = needs[i].variables;
        size_t& next = satisfied[i];
        while (next < wanted.size() && variables.has(wanted[next])) ++next;
        if (next < wanted.size()) {
            waiting[wanted[next].variableNumber()].push_back(i);
        } else {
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

// Every head variable must be bound by a single body literal (no closure):
// the body's binders are gathered once into a set.
bool RULE::isSafe() const {
    if (head) {
        BoundVariables byBody;
        if (body) {
            std::vector<TERM> scratch;
            for (const LITERAL& l : *body) byBody.addBoundBy(l, scratch);
        }
        for (const ATOM& atom : *head) {
            for (const TERM& a : atom.args) {
                if (a.isVariable()) {
                    if (!body || !byBody.has(a)) return false;
                } else if (a.isComplex() && !complexOf(a).ground) {
                    if (!body) return false;
                    for (const TERM& v : variablesOf(a))
                        if (!byBody.has(v)) return false;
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
