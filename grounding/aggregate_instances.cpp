// The instances of atoms, aggregate atoms and aggregate functions under a
// substitution.
#include "grounding/aggregate_instances.h"

#include <climits>

namespace zeb {

// Replaces bound variables in an atom through functions that call one another: copyGroundAtom
// hands an aggregate to substituteAggregateAtom, which gets its function from
// copyAggregateFunction, which in turn instantiates the first inner literal with copyGroundAtom.
// An aggregate nested in an aggregate is thus handled by recursion. Guards are read as 64-bit
// values, so that a strict one can be moved by one before it is limited to the 32-bit range of a
// term.
bool guardValue(const TERM& guard, const SUBSTITUTION& s, int64_t& value) {
    const TERM& v = guard.isVariable() ? s[guard.variableNumber()] : guard;
    if (!v.isInteger()) return false;
    value = v.integerValue();
    return true;
}

namespace {

TERM integerTerm(int64_t v) {
    if (v > INT32_MAX) v = INT32_MAX;
    if (v < INT32_MIN) v = INT32_MIN;
    return TERM::ofInteger(static_cast<int32_t>(v));
}

// A guard of the instance: its value under s, moved by `strictShift` when
// the guard is strict; a guard without integer value is kept as it is.
TERM groundGuard(const TERM& guard, bool nonStrict, int64_t strictShift, const SUBSTITUTION& s) {
    int64_t v;
    if (!guardValue(guard, s, v)) {
        // A variable bound to something other than an integer gives way to the bound term; an
        // unbound one stays a variable.
        if (guard.isVariable() && !s[guard.variableNumber()].isNull()) return s[guard.variableNumber()];
        return guard;
    }
    if (nonStrict) return guard.isInteger() ? guard : integerTerm(v);
    // A strict lower guard 3 comes with shift 1 and becomes 4; a strict upper guard 10 comes with
    // shift -1 and becomes 9.
    return integerTerm(v + strictShift);
}

}  // namespace

ATOM copyGroundAtom(const ATOM& atom, const SUBSTITUTION& s) {
    ATOM result;
    result.predicate = atom.predicate;
    if (atom.aggregate) {
        result.aggregate = std::make_unique<AGGREGATE_ATOM>(substituteAggregateAtom(*atom.aggregate, s));
        return result;
    }
    result.args.reserve(atom.args.size());
    for (const TERM& t : atom.args) {
        if (t.isVariable()) {
            const TERM& v = s[t.variableNumber()];
            result.args.push_back(v.isNull() ? t : v);
        } else if (t.isComplex() && !complexOf(t).ground) {
            result.args.push_back(substituteComplexTerm(complexOf(t), s));
        } else {
            result.args.push_back(t);
        }
    }
    return result;
}

AGGREGATE_ATOM substituteAggregateAtom(const AGGREGATE_ATOM& source, const SUBSTITUTION& s) {
    AGGREGATE_ATOM result;
    result.lowerGuard = groundGuard(source.lowerGuard, source.lowerNonStrict, 1, s);
    result.upperGuard = groundGuard(source.upperGuard, source.upperNonStrict, -1, s);
    // The shift now sits in the guard values, so the flags must say non-strict: another
    // substitution of the result would otherwise move the guards a second time.
    result.lowerNonStrict = true;
    result.upperNonStrict = true;
    result.assignment = source.assignment;
    result.values = source.values;
    result.sharedIndex = 0;
    result.function = copyAggregateFunction(source.effectiveFunction(), s);
    return result;
}

std::unique_ptr<AGGREGATEFUNCTION> copyAggregateFunction(const AGGREGATEFUNCTION& source, const SUBSTITUTION& s) {
    std::unique_ptr<AGGREGATEFUNCTION> f = source.clone();
    if (!f) return nullptr;
    if (!source.conjunction.empty()) {
        // The clone's whole conjunction is replaced, not extended; with an empty source
        // conjunction the clone stays as it is.
        CONJUNCTION instance;
        instance.add(LITERAL(copyGroundAtom(source.conjunction[0].atom, s), false));
        f->conjunction = std::move(instance);
    }
    return f;
}

}  // namespace zeb
