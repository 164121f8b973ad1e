// Aggregate propagation: the bounds of each aggregate follow its elements,
// the aggregate atoms that the bounds settle are decided, and an aggregate
// atom that must hold or must not hold forces the elements left without a
// choice.
//
// #count and #sum move their bounds by each element (a negative #sum value
// moves the other bound than a positive one); #max, #min and #times
// recompute theirs from the elements. Every bound change is saved in
// aggregateUndo. Element forcing tries each undefined element both ways on
// the bounds and the effective guards: an element whose truth would rule out
// what the aggregate atom must be is forced the other way. The walks never
// rely on the order in which the grounder found the elements.
#include <algorithm>
#include <climits>

#include "builtins/aggregate_kinds.h"
#include "core/atom.h"
#include "search/model_generator.h"

namespace zeb {

namespace {

int32_t saturate(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
int64_t saturatedProduct(int64_t a, int64_t b) {
    if (a == 0 || b == 0) return 0;
    const int64_t limit = int64_t{1} << 40;
    if (a > limit || a < -limit || b > limit || b < -limit) return (a < 0) != (b < 0) ? -limit : limit;
    int64_t p = a * b;
    return std::clamp<int64_t>(p, -limit, limit);
}

struct Bounds {
    int64_t lower, upper;
    bool hasValue;  // #max/#min: some element is true
};

// The effective guards of an aggregate atom.
void guardsOf(uint32_t atom, int64_t& lo, int64_t& hi) {
    const AGGREGATE_ATOM& a = *GROUND_ATOM_TABLE.atomOf(atom).aggregate;
    lo = a.lowerGuard.isInteger() ? a.lowerGuard.integerValue() : INT32_MIN;
    hi = a.upperGuard.isInteger() ? a.upperGuard.integerValue() : INT32_MAX;
    if (!a.lowerNonStrict) ++lo;
    if (!a.upperNonStrict) --hi;
}

// Truth of an element atom for the bounds: 1 true, 0 false, -1 undefined.
int truthOf(const INTERPRETATION& I, uint32_t atom) {
    uint8_t v = I.values[atom];
    if (v == UNDEFINED) return -1;
    return isTrueForPropagation(v) ? 1 : 0;
}

// The bounds of a recomputed kind, with element `pick` taken as `as` (1
// true, 0 false) when pick is a valid position.
Bounds recompute(const AggregateState& s, const INTERPRETATION& I, size_t pick = SIZE_MAX, int as = -1) {
    auto truth = [&](size_t i) { return i == pick ? as : truthOf(I, s.elements[i].second); };
    if (s.kind == AGGR_MAX || s.kind == AGGR_MIN) {
        bool isMax = s.kind == AGGR_MAX;
        bool hasTrue = s.baseKnown, hasUndefined = false;
        int64_t best = s.base, possible = isMax ? INT64_MIN : INT64_MAX;
        for (size_t i = 0; i < s.elements.size(); ++i) {
            int t = truth(i);
            int64_t v = s.elements[i].first;
            if (t == 1) {
                best = !hasTrue ? v : isMax ? std::max(best, v) : std::min(best, v);
                hasTrue = true;
            } else if (t == -1) {
                possible = isMax ? std::max(possible, v) : std::min(possible, v);
                hasUndefined = true;
            }
        }
        if (!hasTrue && !hasUndefined) return {INT32_MIN, INT32_MIN, false};
        if (isMax) {
            int64_t lower = hasTrue ? best : possible;
            int64_t upper = hasTrue ? (hasUndefined ? std::max(best, possible) : best) : possible;
            // Without a true element the value is not fixed yet: the lowest
            // undefined value is its least possible value.
            if (!hasTrue) {
                lower = INT64_MAX;
                for (size_t i = 0; i < s.elements.size(); ++i)
                    if (truth(i) == -1) lower = std::min<int64_t>(lower, s.elements[i].first);
            }
            return {lower, upper, hasTrue};
        }
        int64_t upper = hasTrue ? best : possible;
        int64_t lower = hasTrue ? (hasUndefined ? std::min(best, possible) : best) : possible;
        if (!hasTrue) {
            upper = INT64_MIN;
            for (size_t i = 0; i < s.elements.size(); ++i)
                if (truth(i) == -1) upper = std::max<int64_t>(upper, s.elements[i].first);
        }
        return {lower, upper, hasTrue};
    }
    // #times: the true product times any subset of the undefined factors.
    int64_t product = s.base, positives = 1, magnitude = 1;
    bool nonPositive = false;
    for (size_t i = 0; i < s.elements.size(); ++i) {
        int t = truth(i);
        int64_t v = s.elements[i].first;
        if (t == 1) {
            product = saturatedProduct(product, v);
        } else if (t == -1) {
            if (v > 0) positives = saturatedProduct(positives, v);
            if (v <= 0) nonPositive = true;
            magnitude = saturatedProduct(magnitude, std::max<int64_t>(v < 0 ? -v : v, 1));
        }
    }
    if (!nonPositive) {
        int64_t a = product, b = saturatedProduct(product, positives);
        return {std::min(a, b), std::max(a, b), true};
    }
    // A factor of 0 or below may flip or clear the product: only its
    // magnitude is bounded.
    int64_t m = saturatedProduct(product < 0 ? -product : product, magnitude);
    return {-m, m, true};
}

bool recomputed(int32_t kind) { return kind == AGGR_MAX || kind == AGGR_MIN || kind == AGGR_TIMES; }

// Certainly within the guards, certainly outside, or open.
enum class Verdict { True, False, Open };
Verdict judge(const Bounds& b, int32_t kind, int64_t lo, int64_t hi, bool noElementLeft) {
    if (lo > hi || b.upper < lo || hi < b.lower) return Verdict::False;
    bool extremum = kind == AGGR_MAX || kind == AGGR_MIN;
    if (extremum && !b.hasValue) return noElementLeft ? Verdict::False : Verdict::Open;
    if (b.lower >= lo && b.upper <= hi) return Verdict::True;
    return Verdict::Open;
}

}  // namespace

void MODEL_GENERATOR::registerAggregateAtom(const GROUND_LITERAL& literal) {
    uint32_t b = literal.id;
    AggregateStore& store = aggregateStore;
    if (store.stateOfAtom.size() < atomCount) store.stateOfAtom.resize(atomCount, 0);
    if (store.stateOfAtom[b]) return;
    const ATOM& atom = GROUND_ATOM_TABLE.atomOf(b);
    if (!atom.aggregate) return;
    AGGREGATEFUNCTION* f = &atom.aggregate->effectiveFunction();
    const GROUND_SET* set = f->effectiveGroundSet();
    if (!set || set->elements.empty()) return;
    auto [it, inserted] = store.indexOf.emplace(f, static_cast<uint32_t>(store.states.size()));
    uint32_t index = it->second;
    if (inserted) {
        AggregateState s;
        s.function = f;
        s.kind = f->kind;
        for (const GROUND_SET_ELEMENT& e : set->elements)
            s.elements.push_back({e.value.isInteger() ? e.value.integerValue() : 0, e.atomId});
        std::sort(s.elements.begin(), s.elements.end());
        if (s.kind == AGGR_MAX) {
            s.baseKnown = f->getMaxTrue() != INT32_MIN;
            s.base = f->getMaxTrue();
        } else if (s.kind == AGGR_MIN) {
            s.baseKnown = f->getMinTrue() != INT32_MAX;
            s.base = f->getMinTrue();
        } else if (s.kind == AGGR_TIMES) {
            const auto* times = dynamic_cast<const TIMESFUNCTION*>(f);
            s.base = times ? times->trueProduct : 1;
        }
        store.states.push_back(std::move(s));
        // Each distinct (aggregate, value) pair of an element atom once.
        for (const auto& [value, element] : store.states.back().elements) {
            if (element >= atomCount) continue;
            bool known = false;
            for (uint32_t e : elementOccurrences[element]) {
                const ElementEntry& entry = store.entries[e];
                known = known || (entry.aggregate == index && entry.value == value);
            }
            if (known) continue;
            elementOccurrences[element].push_back(static_cast<uint32_t>(store.entries.size()));
            elementAtom[element] = 1;
            store.entries.push_back({index, value});
        }
    }
    store.stateOfAtom[b] = index + 1;
    store.states[index].atoms.push_back(b);
}

bool MODEL_GENERATOR::updateAggregateElements(uint32_t a, bool isTrue) {
    AggregateStore& store = aggregateStore;
    for (uint32_t e : elementOccurrences[a]) {
        const ElementEntry entry = store.entries[e];
        AggregateState& s = store.states[entry.aggregate];
        AGGREGATEFUNCTION& f = *s.function;
        auto setBound = [&](int32_t& bound, int64_t value) {
            int32_t v = saturate(value);
            if (bound == v) return;
            aggregateUndo.record(level, reinterpret_cast<uint32_t*>(&bound));
            bound = v;
        };
        int64_t x = entry.value;
        if (s.kind == AGGR_COUNT) {
            if (isTrue)
                setBound(f.lowerBound, int64_t{f.lowerBound} + 1);
            else
                setBound(f.upperBound, int64_t{f.upperBound} - 1);
        } else if (s.kind == AGGR_SUM) {
            // A true value joins the sum; a false one leaves what was possible.
            // Negative values sit in the lower bound while undefined.
            if (x >= 0) {
                if (isTrue)
                    setBound(f.lowerBound, int64_t{f.lowerBound} + x);
                else
                    setBound(f.upperBound, int64_t{f.upperBound} - x);
            } else if (isTrue) {
                setBound(f.upperBound, int64_t{f.upperBound} + x);
            } else {
                setBound(f.lowerBound, int64_t{f.lowerBound} - x);
            }
        } else if (recomputed(s.kind)) {
            Bounds b = recompute(s, *current);
            setBound(f.lowerBound, b.lower);
            setBound(f.upperBound, b.upper);
        }
        if (!checkAggregateAtoms(entry.aggregate)) return false;
    }
    return true;
}

bool MODEL_GENERATOR::checkAggregateAtoms(uint32_t index) {
    AggregateState& s = aggregateStore.states[index];
    Bounds bounds = recomputed(s.kind) ? recompute(s, *current)
                                       : Bounds{s.function->lowerBound, s.function->upperBound, true};
    bool noElementLeft = true;
    if (!bounds.hasValue)
        for (const auto& element : s.elements) noElementLeft = noElementLeft && truthOf(*current, element.second) == 0;
    for (uint32_t b : s.atoms) {
        int64_t lo, hi;
        guardsOf(b, lo, hi);
        Verdict verdict = judge(bounds, s.kind, lo, hi, noElementLeft);
        uint8_t v = current->values[b];
        if (verdict == Verdict::False) {
            if (isTrueForPropagation(v)) return false;
            if (v == UNDEFINED) assignFalse(b);
        } else if (verdict == Verdict::True) {
            if (v == FALSE) return false;
            if (v == UNDEFINED) assignTrue(b);
            if (v == MUST_BE_TRUE) confirmTrue(b);
        }
        v = current->values[b];
        if (v == MUST_BE_TRUE) forceAggregateElements(b, true);
        if (v == FALSE) forceAggregateElements(b, false);
    }
    return true;
}

bool MODEL_GENERATOR::aggregateMustBeTrue(uint32_t b) {
    uint8_t v = current->values[b];
    if (v == CONFIRMED_TRUE || v == TRUE) return true;
    forceAggregateElements(b, true);
    return true;
}

bool MODEL_GENERATOR::aggregateFalse(uint32_t b) {
    forceAggregateElements(b, false);
    return true;
}

// Each undefined element is tried both ways on the current bounds: when one
// way rules out what b must be (held within the guards, or not), the element
// takes the other way. Bounds of #max, #min and #times are recomputed per
// trial, so their forcing is limited to modest sets.
void MODEL_GENERATOR::forceAggregateElements(uint32_t b, bool mustHold) {
    if (b >= aggregateStore.stateOfAtom.size() || aggregateStore.stateOfAtom[b] == 0) return;
    const AggregateState& s = aggregateStore.states[aggregateStore.stateOfAtom[b] - 1];
    if (recomputed(s.kind) && s.elements.size() > 256) return;
    int64_t lo, hi;
    guardsOf(b, lo, hi);
    const AGGREGATEFUNCTION& f = *s.function;
    auto ruledOut = [&](const Bounds& hypothetical, bool lastUndefined) {
        Verdict v = judge(hypothetical, s.kind, lo, hi, lastUndefined);
        return mustHold ? v == Verdict::False : v == Verdict::True;
    };
    for (size_t i = 0; i < s.elements.size(); ++i) {
        auto [value, atom] = s.elements[i];
        if (current->values[atom] != UNDEFINED) continue;
        Bounds asTrue{}, asFalse{};
        if (recomputed(s.kind)) {
            asTrue = recompute(s, *current, i, 1);
            asFalse = recompute(s, *current, i, 0);
        } else {
            int64_t L = f.lowerBound, U = f.upperBound, x = s.kind == AGGR_COUNT ? 1 : value;
            asTrue = x >= 0 ? Bounds{L + x, U, true} : Bounds{L, U + x, true};
            asFalse = x >= 0 ? Bounds{L, U - x, true} : Bounds{L - x, U, true};
        }
        // Whether no other element stays undefined (for #max/#min without value).
        bool othersDecided = true;
        for (size_t j = 0; j < s.elements.size() && othersDecided; ++j)
            othersDecided = j == i || current->values[s.elements[j].second] != UNDEFINED;
        if (ruledOut(asTrue, othersDecided)) {
            assignFalse(atom);
        } else if (ruledOut(asFalse, othersDecided)) {
            assignMustBeTrue(atom);
        }
    }
}

}  // namespace zeb
