// Aggregate atoms in the reader: guards, the aggregate atom, and the checks
// and rewriting that make every aggregate of a body self-contained and give
// its conjunction one auxiliary "aux#" predicate.
#include "driver/grammar/aggregates.h"

#include <algorithm>
#include <climits>
#include <map>
#include <optional>
#include <string>

#include "builtins/aggregate_kinds.h"
#include "core/store.h"
#include "core/errors.h"
#include "driver/grammar/completion.h"
#include "driver/grammar/terms.h"

namespace zeb {

namespace {

void countedError(std::string_view message) {
    parseError(message);
    ++parseErrorCount;
}

GUARD invalidGuard() { return GUARD{makeConstant("#invalid_guard#"), true}; }

}  // namespace

GUARD defaultLowerGuard() { return GUARD{TERM::ofInteger(0), true}; }
GUARD defaultUpperGuard() { return GUARD{TERM::ofInteger(INT32_MAX), true}; }

GUARD checkGuard(const TERM& term, bool nonStrict, bool isLower) {
    if (!term.isVariable() && !term.isInteger()) {
        countedError("A guard should be a number or a variable");
        return invalidGuard();
    }
    if (term.isVariable()) return GUARD{term, nonStrict};
    const int32_t v = term.integerValue();
    if (v < 0) {
        countedError(isLower ? "Lower guard should be greater-or-equal than 0"
                             : "Upper guard should be greater-or-equal than 0");
        return invalidGuard();
    }
    if (!isLower && !nonStrict && v == 0) {
        countedError("Upper guard should be greater than 0");
        return invalidGuard();
    }
    if (isLower && !nonStrict && v == INT32_MAX) {
        countedError("Lower guard should be less than MAXINT");
        return invalidGuard();
    }
    if (nonStrict) return GUARD{term, true};
    return GUARD{TERM::ofInteger(isLower ? v + 1 : v - 1), true};
}

ATOM makeAggregateAtom(GUARD lower, GUARD upper, AGGREGATE_SPEC spec) {
    if (spec.kind == AGGR_ANY || spec.kind == AGGR_AVG) {
        std::string name(aggregateKindName(spec.kind));
        countedError("Unsupported aggregate predicate " + name);
        return ATOM(name, {}, PRED_UNKNOWN);
    }
    // An aggregate inside an aggregate's conjunction cannot be grounded:
    // it is reported and left out.
    auto nested = [](const LITERAL& l) { return l.atom.isAggregate(); };
    if (std::any_of(spec.conjunction.begin(), spec.conjunction.end(), nested)) {
        countedError("Nested aggregates are not supported");
        CONJUNCTION kept;
        for (const LITERAL& l : spec.conjunction)
            if (!nested(l)) kept.add(l);
        spec.conjunction = std::move(kept);
    }
    ATOM atom(aggregateKindName(spec.kind), {}, PRED_AGGREGATE);
    auto aggregate = std::make_unique<AGGREGATE_ATOM>();
    aggregate->function = makeAggregateFunction(spec);
    aggregate->lowerGuard = lower.term;
    aggregate->lowerNonStrict = lower.nonStrict;
    aggregate->upperGuard = upper.term;
    aggregate->upperNonStrict = upper.nonStrict;
    aggregate->assignment =
        lower.term.isVariable() && lower.term == upper.term && lower.nonStrict == upper.nonStrict;
    atom.aggregate = std::move(aggregate);
    return atom;
}

// ---- checks and rewriting of a body's aggregates ------------------------------

namespace {

const AGGREGATEFUNCTION& functionOf(const LITERAL& l) { return *l.atom.aggregate->function; }
AGGREGATEFUNCTION& functionOf(LITERAL& l) { return *l.atom.aggregate->function; }

bool sameLiteral(const LITERAL& a, const LITERAL& b) {
    return a.negated == b.negated && ATOM::compare(a.atom, b.atom) == 0;
}

// Inserts a literal into a canonical conjunction (positives, then negated
// literals, each part sorted by ATOM::compare, no repetitions).
void insertCanonically(CONJUNCTION& c, const LITERAL& l) {
    std::vector<LITERAL>& literals = c.mutableLiterals();
    auto first = literals.begin() + (l.negated ? static_cast<ptrdiff_t>(c.firstNegative()) : 0);
    auto last = l.negated ? literals.end() : literals.begin() + static_cast<ptrdiff_t>(c.firstNegative());
    auto at = std::lower_bound(first, last, l, [](const LITERAL& a, const LITERAL& b) {
        return ATOM::compare(a.atom, b.atom) < 0;
    });
    if (at != last && sameLiteral(*at, l)) return;
    literals.insert(at, l);
    c.recompute();
}

// The canonical form of a conjunction, the first of equal literals kept.
CONJUNCTION canonical(const CONJUNCTION& c) {
    std::vector<LITERAL> literals = c.literals();
    auto less = [](const LITERAL& a, const LITERAL& b) { return ATOM::compare(a.atom, b.atom) < 0; };
    auto boundary = literals.begin() + static_cast<ptrdiff_t>(c.firstNegative());
    std::stable_sort(literals.begin(), boundary, less);
    std::stable_sort(boundary, literals.end(), less);
    std::vector<LITERAL> distinct;
    distinct.reserve(literals.size());
    for (LITERAL& l : literals)
        if (distinct.empty() || !sameLiteral(distinct.back(), l)) distinct.push_back(std::move(l));
    return CONJUNCTION(std::move(distinct));
}

const BUILTIN_TYPE* builtinOf(const ATOM& a) { return a.isBuiltin() ? BUILTIN_TABLE.find(a.predicate) : nullptr; }

// The number of leading arguments of a builtin that are inputs.
size_t inputCount(const ATOM& a, const BUILTIN_TYPE& b) {
    int64_t k = b.getNumberOfInputs();
    if (k < 0) k += static_cast<int64_t>(a.args.size());
    return static_cast<size_t>(std::clamp<int64_t>(k, 0, static_cast<int64_t>(a.args.size())));
}

}  // namespace

bool aggregateTermsOccurIn(const std::vector<TERM>& terms, const std::vector<LITERAL>& literals) {
    if (terms.empty()) return true;
    if (!terms.front().isVariable()) return false;
    bool occurs = std::any_of(literals.begin(), literals.end(), [&](const LITERAL& l) {
        return !l.atom.isAggregate() && termsContain(l.atom.args, terms.front());
    });
    return occurs && std::all_of(terms.begin() + 1, terms.end(), [](const TERM& t) { return t.isVariable(); });
}

std::vector<TERM> unboundVariablesOf(const LITERAL& literal, const TERM_SET& boundVariables) {
    const ATOM& a = literal.atom;
    size_t n = a.args.size();
    if (const BUILTIN_TYPE* b = builtinOf(a); b && b->hasOutput()) n = inputCount(a, *b);
    auto unbound = [&](const TERM& v) { return boundVariables.count(v) == 0; };
    std::vector<TERM> result;
    for (size_t i = 0; i < n; ++i) {
        const TERM& t = a.args[i];
        if (t.isVariable()) {
            if (unbound(t)) result.push_back(t);
        } else if (t.isComplex()) {
            TERM_SET vars;
            collectVariables({t}, vars);
            if (std::any_of(vars.begin(), vars.end(), unbound)) result.push_back(t);
        }
    }
    return result;
}

namespace {

// Whether the builtin a computes x as one of its outputs.
bool bindsThroughOutput(const ATOM& a, const TERM& x) {
    const BUILTIN_TYPE* b = builtinOf(a);
    return b && b->hasOutput() && builtinBindsTerm(a, x);
}

// How the literals of a body bind its variables, ranked (see
// AggregateCheck::rankVariables).
struct VariableRanks {
    static constexpr uint32_t NONE = UINT32_MAX;
    std::vector<uint32_t> rank;                 // by variable number; NONE when nothing binds it
    std::vector<std::vector<uint32_t>> inputs;  // by body position: a builtin's input variables

    uint32_t of(uint32_t v) const { return v < rank.size() ? rank[v] : NONE; }
};

// What the checks of a body's aggregates ask about the body's variables,
// gathered in one walk over the body: a question then costs a lookup, not a
// walk over the body, and a body of many aggregates is checked in time
// about linear in its size. The body's literals keep their places and their
// arguments, guards and aggregated terms while it is checked.
class BodyVariables {
public:
    static constexpr size_t NONE = SIZE_MAX;

    explicit BodyVariables(const CONJUNCTION& body);

    // A variable of some non-aggregate literal (at any depth, negated literals
    // included), or a guard of some aggregate: no aggregate may aggregate
    // over it.
    bool takenOutsideAggregates(const TERM& v) const { return use(v).inLiteral || use(v).guard; }
    // The number of terms aggregated over, by all aggregates, that are v.
    uint32_t aggregatedCount(const TERM& v) const { return use(v).aggregated; }
    // Whether a positive literal holds v: a non-aggregate one at any depth,
    // an assignment aggregate as its lower guard.
    bool inPositiveLiteral(const TERM& v) const { return use(v).positive; }
    // The binders that aggregate i can borrow for v (positions or NONE):
    // the first positive ordinary atom holding it, the last assignment
    // aggregate other than i assigning it, the first builtin computing it.
    size_t firstAtom(const TERM& v) const { return use(v).firstAtom; }
    size_t lastAssignment(const TERM& v, size_t i) const {
        const Use& u = use(v);
        return u.lastAssignment != i ? u.lastAssignment : u.earlierAssignment;
    }
    size_t firstBuiltin(const TERM& v) const { return use(v).firstBuiltin; }

private:
    struct Use {
        bool inLiteral = false;
        bool guard = false;
        bool positive = false;
        uint32_t aggregated = 0;
        size_t firstAtom = NONE;
        size_t firstBuiltin = NONE;
        size_t lastAssignment = NONE;
        size_t earlierAssignment = NONE;  // the assignment before lastAssignment
    };
    const Use& use(const TERM& v) const {
        static const Use none;
        auto it = uses_.find(v.variableNumber());
        return it == uses_.end() ? none : it->second;
    }
    Use& at(const TERM& v) { return uses_[v.variableNumber()]; }

    std::unordered_map<uint32_t, Use> uses_;  // only looked up, never walked
};

BodyVariables::BodyVariables(const CONJUNCTION& body) {
    for (size_t j = 0; j < body.size(); ++j) {
        const LITERAL& l = body[j];
        const ATOM& a = l.atom;
        if (a.isAggregate()) {
            const AGGREGATE_ATOM& g = *a.aggregate;
            for (const TERM& t : functionOf(l).terms)
                if (t.isVariable()) ++at(t).aggregated;
            for (const TERM& guard : {g.lowerGuard, g.upperGuard})
                if (guard.isVariable()) at(guard).guard = true;
            if (g.assignment && g.lowerGuard.isVariable()) {
                Use& u = at(g.lowerGuard);
                u.earlierAssignment = u.lastAssignment;
                u.lastAssignment = j;
                if (!l.negated) u.positive = true;
            }
            continue;
        }
        TERM_SET vars;
        collectVariables(a.args, vars);
        for (const TERM& v : vars) {
            Use& u = at(v);
            u.inLiteral = true;
            if (!l.negated) u.positive = true;
            if (a.isBuiltin()) {
                if (u.firstBuiltin == NONE && bindsThroughOutput(a, v)) u.firstBuiltin = j;
            } else if (!l.negated && u.firstAtom == NONE) {
                u.firstAtom = j;
            }
        }
    }
}

void rewriteAggregateToAux(LITERAL& literal, const BodyVariables& body, const CONJUNCTION& definition);

// The working state of one checkAggregates call, indexed by body position.
struct AggregateCheck {
    CONJUNCTION& body;
    const BodyVariables variables;
    std::vector<std::vector<size_t>> deps;  // the aggregates that aggregate i waits for
    size_t counter = 0;                     // deps entries not yet processed
    struct Definition {
        CONJUNCTION conjunction;
        bool safe = false;
    };
    std::vector<Definition> R;        // the conjunction that will define aggregate i
    std::vector<CONJUNCTION> E;       // body literals copied into aggregate i
    std::vector<TERM> resolving;      // the terms bindVariable is looking for
    // Set while an aggregate is checked again with every binder in view.
    std::optional<VariableRanks> ranks;
    const VARIABLE_TABLE saved;       // the statement's variables, which completion empties

    explicit AggregateCheck(CONJUNCTION& b)
        : body(b), variables(b), deps(b.size()), R(b.size()), E(b.size()), saved(statementVariables) {}
    ~AggregateCheck() { statementVariables = saved; }

    // Rewrites aggregate i over its definition; every auxiliary rule is
    // completed with the statement's own variables in place.
    void rewrite(size_t i) {
        rewriteAggregateToAux(body[i], variables, R[i].conjunction);
        statementVariables = saved;
    }

    bool bindNeededVariables(const CONJUNCTION& S, size_t i);
    // A literal of the body that binds x for aggregate i.
    struct Binder {
        size_t atom = BodyVariables::NONE;        // a positive ordinary atom: taken at once
        size_t assignment = BodyVariables::NONE;  // an assignment aggregate: i waits for it
        const LITERAL* builtin = nullptr;         // a builtin: its inputs are bound in turn
    };
    Binder findBinder(const TERM& x, size_t i) const;
    bool bindVariable(const TERM& x, CONJUNCTION& e, size_t i);
    bool bindBuiltinInputs(const LITERAL& builtin, CONJUNCTION& e, size_t i);
    bool derivesBelow(size_t builtin, const TERM& x) const;
    void rankVariables(size_t i);
    void forget(size_t i);
    bool rewriteWaiting();
};

// Binds, for aggregate i, the variables that the negated literals, builtins
// and non-assignment aggregates of its canonical conjunction S need; false
// when one of them has no binder.
bool AggregateCheck::bindNeededVariables(const CONJUNCTION& S, size_t i) {
    bool resolved = true;
    const TERM_SET boundInS = variablesBoundInBody(S);
    for (const LITERAL& l : S) {
        bool needsBinding = l.negated || l.atom.isBuiltin() || (l.atom.isAggregate() && !l.atom.aggregate->assignment);
        if (!needsBinding) continue;
        for (const TERM& x : unboundVariablesOf(l, boundInS))
            if (!bindVariable(x, E[i], i)) resolved = false;
    }
    return resolved;
}

// Undoes what binding the variables of aggregate i has recorded.
void AggregateCheck::forget(size_t i) {
    counter -= deps[i].size();
    deps[i].clear();
    E[i] = CONJUNCTION();
}

// Ranks every variable the body can bind for aggregate i, as a least fixed
// point that does not depend on the order of the body: 0 for a variable of a
// positive ordinary atom or the variable of an assignment aggregate other
// than i; a variable that only builtins bind gets the smallest rank r for
// which a builtin computes it from inputs all ranked below r. The ranks are
// given stage by stage, each builtin counting its inputs still unranked, so
// the work is linear in the size of the body.
void AggregateCheck::rankVariables(size_t i) {
    VariableRanks r;
    r.inputs.resize(body.size());
    std::vector<std::vector<uint32_t>> outputs(body.size());
    std::vector<uint32_t> held;  // variables that rank 0 gives
    uint32_t variables = 0;
    TERM_SET vars;
    auto numbers = [&](std::vector<uint32_t>& into, bool outputsOf, const ATOM& a) {
        for (const TERM& v : vars) {
            if (outputsOf && !builtinBindsTerm(a, v)) continue;
            into.push_back(v.variableNumber());
            variables = std::max(variables, v.variableNumber() + 1);
        }
        vars.clear();
    };
    for (size_t j = 0; j < body.size(); ++j) {
        const ATOM& a = body[j].atom;
        if (a.isAggregate()) {
            if (j != i && a.aggregate->assignment && a.aggregate->lowerGuard.isVariable()) {
                vars.insert(a.aggregate->lowerGuard);
                numbers(held, false, a);
            }
        } else if (!a.isBuiltin()) {
            if (body[j].negated) continue;
            collectVariables(a.args, vars);
            numbers(held, false, a);
        } else if (builtinOf(a) && builtinOf(a)->hasOutput()) {
            const size_t n = inputCount(a, *builtinOf(a));
            collectVariables(std::vector<TERM>(a.args.begin(), a.args.begin() + static_cast<ptrdiff_t>(n)), vars);
            numbers(r.inputs[j], false, a);
            collectVariables(a.args, vars);
            numbers(outputs[j], true, a);
        }
    }
    r.rank.assign(variables, VariableRanks::NONE);
    std::vector<std::vector<size_t>> readers(variables);  // by variable: the builtins that read it
    std::vector<size_t> unranked(body.size(), 0);          // by builtin: its inputs still unranked
    std::vector<std::vector<uint32_t>> stages(2);          // by rank: the variables that reach it
    auto reach = [&](uint32_t v, size_t stage) {
        if (r.rank[v] != VariableRanks::NONE) return;
        r.rank[v] = static_cast<uint32_t>(stage);
        if (stages.size() <= stage) stages.resize(stage + 1);
        stages[stage].push_back(v);
    };
    for (uint32_t v : held) reach(v, 0);
    for (size_t j = 0; j < body.size(); ++j) {
        for (uint32_t v : r.inputs[j]) readers[v].push_back(j);
        unranked[j] = r.inputs[j].size();
        if (unranked[j] == 0)
            for (uint32_t v : outputs[j]) reach(v, 1);
    }
    for (size_t stage = 0; stage < stages.size(); ++stage)
        for (size_t k = 0; k < stages[stage].size(); ++k)
            for (size_t j : readers[stages[stage][k]])
                if (--unranked[j] == 0)
                    for (uint32_t out : outputs[j]) reach(out, stage + 1);
    ranks = std::move(r);
}

// Whether the builtin at body position j binds the variable x from inputs
// of lower rank, that is without needing x itself. A function term is looked
// for as before.
bool AggregateCheck::derivesBelow(size_t j, const TERM& x) const {
    if (!x.isVariable()) return true;
    const uint32_t own = ranks->of(x.variableNumber());
    if (own == VariableRanks::NONE) return false;
    return std::all_of(ranks->inputs[j].begin(), ranks->inputs[j].end(),
                       [&](uint32_t v) { return ranks->of(v) < own; });
}

// The first positive ordinary atom holding x, else the last assignment
// aggregate other than i that assigns x, else the first builtin that
// computes x; with ranks, the first builtin that computes x from inputs of
// lower rank, which are bound in turn without coming back to x. A variable
// is looked up; any other term (a function term or list that a literal
// needs) is looked for literal by literal.
AggregateCheck::Binder AggregateCheck::findBinder(const TERM& x, size_t i) const {
    Binder found;
    if (x.isVariable()) {
        found.atom = variables.firstAtom(x);
        found.assignment = variables.lastAssignment(x, i);
        if (!ranks) {
            const size_t builtin = variables.firstBuiltin(x);
            if (builtin != BodyVariables::NONE) found.builtin = &body[builtin];
            return found;
        }
        for (size_t j = 0; j < body.size() && !found.builtin; ++j)
            if (body[j].atom.isBuiltin() && bindsThroughOutput(body[j].atom, x) && derivesBelow(j, x))
                found.builtin = &body[j];
        return found;
    }
    for (size_t j = 0; j < body.size(); ++j) {
        const LITERAL& l = body[j];
        const ATOM& a = l.atom;
        if (a.isAggregate()) {
            if (j != i && a.aggregate->assignment && a.aggregate->lowerGuard == x) found.assignment = j;
        } else if (a.isBuiltin()) {
            if (!found.builtin && bindsThroughOutput(a, x)) found.builtin = &l;
        } else if (!l.negated && termsContain(a.args, x)) {
            found.atom = j;
            return found;
        }
    }
    return found;
}

// Finds a literal of the enclosing body that binds x for aggregate i (see
// findBinder): an atom is copied into e, an assignment aggregate makes i wait
// for it, and a builtin is copied once its own inputs are bound.
bool AggregateCheck::bindVariable(const TERM& x, CONJUNCTION& e, size_t i) {
    // A builtin chain that leads back to a term being looked for cannot bind it.
    if (std::find(resolving.begin(), resolving.end(), x) != resolving.end()) return false;
    const Binder binder = findBinder(x, i);
    if (binder.atom != BodyVariables::NONE) {
        e.add(body[binder.atom]);
        return true;
    }
    if (binder.assignment != BodyVariables::NONE) {
        deps[i].push_back(binder.assignment);
        ++counter;
        return true;
    }
    if (!binder.builtin) return false;
    resolving.push_back(x);
    bool bound = bindBuiltinInputs(*binder.builtin, e, i);
    resolving.pop_back();
    if (bound) e.add(*binder.builtin);
    return bound;
}

// Each input of the builtin that e does not bind must be bound in turn.
bool AggregateCheck::bindBuiltinInputs(const LITERAL& builtin, CONJUNCTION& e, size_t i) {
    const ATOM& a = builtin.atom;
    const size_t inputs = inputCount(a, *builtinOf(a));
    for (const TERM& y : unboundVariablesOf(builtin, variablesBoundInBody(e))) {
        size_t position = 0;
        while (position < a.args.size()) {
            const TERM& t = a.args[position];
            if ((t.isVariable() && t == y) || (t.isComplex() && COMPLEX_TERM::contains(complexOf(t), y))) break;
            ++position;
        }
        bool isOwnOutput = position < a.args.size() && position >= inputs;
        if (!isOwnOutput && !bindVariable(y, e, i)) return false;
    }
    return true;
}

// Appends the name piece of a term: "_n" for a variable (numbered by first
// occurrence in this name), "$i" for a constant, "#v" for an integer, "&i"
// for a function term or list.
void appendTermName(const TERM& t, std::string& name, std::map<uint32_t, uint32_t>& numbering) {
    switch (t.type) {
        case TERM_VARIABLE: {
            auto [it, inserted] =
                numbering.try_emplace(t.variableNumber(), static_cast<uint32_t>(numbering.size()));
            name += '_';
            name += std::to_string(it->second);
            break;
        }
        case TERM_CONSTANT:
            name += '$';
            name += std::to_string(t.value);
            break;
        case TERM_INTEGER:
            name += '#';
            name += std::to_string(t.integerValue());
            break;
        case TERM_COMPLEX:
            name += '&';
            name += std::to_string(t.value);
            break;
        default:
            break;
    }
}

// Replaces the conjunction of the aggregate at `literal` by one atom of an
// auxiliary predicate defined by `definition`:
//  1. its arguments are the aggregate's variables that a positive literal of
//     the body shares (each once, the aggregated terms left out), then the
//     aggregated terms;
//  2. its name spells the arguments and the shape of the definition, so equal
//     definitions share one predicate;
//  3. a new name gets its defining rule, completed like a read rule.
void rewriteAggregateToAux(LITERAL& literal, const BodyVariables& body, const CONJUNCTION& definition) {
    AGGREGATEFUNCTION& f = functionOf(literal);
    std::vector<TERM> args;
    TERM_SET taken(f.terms.begin(), f.terms.end());
    auto consider = [&](const TERM& v) {
        if (body.inPositiveLiteral(v) && taken.insert(v).second) args.push_back(v);
    };
    for (const LITERAL& l : f.conjunction) {
        if (l.atom.isAggregate()) continue;
        for (const TERM& t : l.atom.args) {
            if (t.isVariable()) {
                consider(t);
            } else if (t.isComplex()) {
                TERM_SET vars;
                collectVariables({t}, vars);
                for (const TERM& v : vars) consider(v);
            }
        }
    }
    args.insert(args.end(), f.terms.begin(), f.terms.end());

    std::string name = "aux#";
    std::map<uint32_t, uint32_t> numbering;
    for (const TERM& t : args) appendTermName(t, name, numbering);
    for (const LITERAL& l : definition) {
        if (l.negated) name += '!';
        name += '~';
        name += std::to_string(l.atom.predicate);
        if (!l.atom.isAggregate())
            for (const TERM& t : l.atom.args) appendTermName(t, name, numbering);
    }
    name += '|';
    name += std::to_string(args.size());

    ATOM aux;
    if (!makeExistingAtom(name, args, aux)) {
        aux = ATOM(name, args, PRED_IDB);
        completeRule(RULE({aux}, definition));
    }
    CONJUNCTION replaced;
    replaced.add(LITERAL(std::move(aux), false));
    f.conjunction = std::move(replaced);
}

// Whether a literal of the conjunction binds x: a positive ordinary atom
// holding it, a builtin that computes it, or an assignment aggregate of it.
bool bindsVariable(const CONJUNCTION& c, const TERM& x) {
    for (const LITERAL& l : c) {
        const ATOM& a = l.atom;
        if (l.negated) continue;
        if (a.isAggregate()) {
            if (a.aggregate->assignment && a.aggregate->lowerGuard == x) return true;
        } else if (a.isBuiltin()) {
            if (bindsThroughOutput(a, x)) return true;
        } else if (termsContain(a.args, x)) {
            return true;
        }
    }
    return false;
}

// The variables of an aggregate's conjunction that are not aggregated over:
// those the enclosing body must bind.
TERM_SET globalVariablesOf(const AGGREGATEFUNCTION& f) {
    TERM_SET variables;
    for (const LITERAL& l : f.conjunction) collectVariables(l.atom.args, variables);
    for (const TERM& t : f.terms) variables.erase(t);
    return variables;
}

// Rewrites the aggregates that wait for assignment aggregates, each once all
// the aggregates it waits for have been rewritten; false on a cycle. The
// copy of an assignment aggregate brings the binders of its own global
// variables along, which may make the waiting aggregate wait again.
bool AggregateCheck::rewriteWaiting() {
    while (counter != 0) {
        bool progress = false;
        for (size_t i = 0; i < deps.size(); ++i) {
            if (deps[i].empty()) continue;
            if (!std::all_of(deps[i].begin(), deps[i].end(), [&](size_t k) { return deps[k].empty(); })) continue;
            const std::vector<size_t> ready = std::move(deps[i]);
            deps[i].clear();
            for (size_t k : ready) {
                insertCanonically(R[i].conjunction, body[k]);
                E[i].add(body[k]);
                for (const LITERAL& l : E[k]) {
                    E[i].add(l);
                    insertCanonically(R[i].conjunction, l);
                }
                --counter;
                for (const TERM& x : globalVariablesOf(functionOf(body[k]))) {
                    if (bindsVariable(R[i].conjunction, x)) continue;
                    const size_t before = E[i].size();
                    if (!bindVariable(x, E[i], i)) continue;  // unbound: the grounder reports it
                    for (size_t n = before; n < E[i].size(); ++n) insertCanonically(R[i].conjunction, E[i][n]);
                }
            }
            if (deps[i].empty() && R[i].safe) rewrite(i);
            progress = true;
        }
        if (!progress) return false;
    }
    return true;
}

// Whether an aggregate whose definition is this one literal keeps it: the
// literal's arguments are all constants, integers or aggregated variables.
bool keepsOwnConjunction(const CONJUNCTION& definition, const AGGREGATEFUNCTION& f) {
    if (definition.size() != 1) return false;
    for (const TERM& t : definition[0].atom.args) {
        if (t.isConstant() || t.isInteger() || t.isNull()) continue;
        if (t.isVariable() && containsTerm(f.terms, t)) continue;
        return false;
    }
    return true;
}

// The aggregated terms are variables of the aggregate's conjunction (see
// aggregateTermsOccurIn) that no other literal of the body holds and no
// aggregate has as a guard.
bool aggregatedTermsAreFree(const AGGREGATEFUNCTION& f, const BodyVariables& body) {
    if (!aggregateTermsOccurIn(f.terms, f.conjunction.literals())) return false;
    return std::none_of(f.terms.begin(), f.terms.end(),
                        [&](const TERM& t) { return body.takenOutsideAggregates(t); });
}

// How many of the terms that the body's aggregates aggregate over are
// variables of f's conjunction that f does not aggregate over itself.
uint32_t termsAggregatedElsewhere(const AGGREGATEFUNCTION& f, const BodyVariables& body) {
    TERM_SET variables;
    for (const LITERAL& l : f.conjunction)
        if (!l.atom.isAggregate()) collectVariables(l.atom.args, variables);
    const TERM_SET own(f.terms.begin(), f.terms.end());
    uint32_t count = 0;
    for (const TERM& v : variables)
        if (!own.count(v)) count += body.aggregatedCount(v);
    return count;
}

}  // namespace

// Checks the aggregate literals of a body and rewrites them:
//  1. the aggregated terms must be free variables of their aggregate, and no
//     other aggregate may aggregate over them;
//  2. the aggregate's conjunction, made canonical, receives copies of the body
//     literals that bind the variables its negated literals and builtins need
//     (or waits for an assignment aggregate that binds them);
//  3. each aggregate whose definition is complete is rewritten over its
//     auxiliary predicate; those that wait are rewritten once the aggregates
//     they wait for are.
void checkAggregates(CONJUNCTION& body) {
    if (std::none_of(body.begin(), body.end(), [](const LITERAL& l) { return l.atom.isAggregate(); })) return;
    AggregateCheck check(body);
    for (size_t i = 0; i < body.size(); ++i) {
        if (!body[i].atom.isAggregate()) continue;
        const AGGREGATEFUNCTION& f = functionOf(body[i]);
        if (!aggregatedTermsAreFree(f, check.variables)) {
            countedError("Terms to be aggregated over must be free variables");
            continue;
        }
        for (uint32_t n = termsAggregatedElsewhere(f, check.variables); n > 0; --n)
            countedError("Variables to be aggregated over can not be used in a different aggregate atom");

        const CONJUNCTION own = canonical(f.conjunction);
        const size_t counterBefore = check.counter;
        bool resolved = check.bindNeededVariables(own, i);
        CONJUNCTION S = own;
        for (const LITERAL& l : check.E[i]) insertCanonically(S, l);
        if (!resolved && !S.isSafe()) {
            // The first binder of some variable needs, through a chain of
            // builtins, that variable itself. Another binder may not: look
            // again, with each variable bound from variables of lower rank.
            check.forget(i);
            check.rankVariables(i);
            resolved = check.bindNeededVariables(own, i);
            check.ranks.reset();
            S = own;
            for (const LITERAL& l : check.E[i]) insertCanonically(S, l);
        }

        if (!resolved && !S.isSafe()) {
            countedError("Aggregate conjunction is not safe");
            check.R[i] = {CONJUNCTION(), false};
        } else {
            check.R[i] = {std::move(S), true};
        }
        if (!check.R[i].safe || check.counter != counterBefore) continue;
        if (keepsOwnConjunction(check.R[i].conjunction, f))
            functionOf(body[i]).conjunction = check.R[i].conjunction;  // without repeated literals
        else
            check.rewrite(i);
    }
    if (!check.rewriteWaiting()) countedError("Cyclic dependency among aggregates");
}

}  // namespace zeb
