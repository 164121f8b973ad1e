// The encoding of aggregate body literals in the ground output. "#count"
// and "#sum" literals become threshold records (types 10 and 11) over their
// undefined elements, measured from what is already true; "#min" and "#max"
// literals become rules over a hidden atom.
#include <algorithm>
#include <climits>
#include <iostream>
#include <string>

#include "core/print.h"
#include "core/errors.h"
#include "core/aggregate_tables.h"
#include "core/ground_program.h"
#include "grounding/output_builder.h"

namespace zeb {

namespace {

int32_t clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

int64_t guardOf(const TERM& t) { return t.isInteger() ? t.integerValue() : 0; }

}  // namespace

int32_t PrinterOutputBuilder::elementNumber(uint32_t atomId) {
    GROUND_ATOM_TABLE.copyAtom(atomId, elementAtom_);
    return atomNumber(elementAtom_);
}

void PrinterOutputBuilder::addAggregateElements(const GROUND_SET& set, OutputAggregate& record) {
    for (const GROUND_SET_ELEMENT& e : set.elements) {
        int32_t n = elementNumber(e.atomId);
        int32_t w = record.kind == AGGR_SUM ? e.value.integerValue() : 1;
        record.elements.push_back({n, w});
    }
}

// Stores the record of a threshold atom the first time the atom is numbered.
int32_t PrinterOutputBuilder::thresholdAtom(const std::string& name, int32_t kind, int64_t lower,
                                            const GROUND_SET& set) {
    auto [n, fresh] = internName(name);
    if (fresh) {
        OutputAggregate record;
        record.atomId = n;
        record.kind = kind;
        record.lower = clamp32(lower);
        addAggregateElements(set, record);
        addAggregateRecord(std::move(record));
    }
    return n;
}

// The minimum lies in [L, U] when no element below L is true (F says one
// is) and some element in [L, U] is true: an undefined one, or one already
// true. The maximum alike, with the elements above U.
void PrinterOutputBuilder::addExtremumAggregateRules(int32_t n, const AGGREGATEFUNCTION& fn, const GROUND_SET& set,
                                                     int64_t lower, int64_t upper) {
    const bool isMin = fn.kind == AGGR_MIN;
    int32_t f = internName("#aggregate_id_" + std::to_string(n) + "F").first;
    for (const GROUND_SET_ELEMENT& e : set.elements) {
        int64_t v = e.value.integerValue();
        if (isMin ? v < lower : v > upper) storeRule(1, {-f, elementNumber(e.atomId)});
    }
    for (const GROUND_SET_ELEMENT& e : set.elements) {
        int64_t v = e.value.integerValue();
        if (v >= lower && v <= upper) storeRule(1, {-n, elementNumber(e.atomId), -f});
    }
    bool someTrue = isMin ? fn.getMinTrue() != INT32_MAX : fn.getMaxTrue() != INT32_MIN;
    int64_t trueValue = isMin ? fn.getMinTrue() : fn.getMaxTrue();
    if (someTrue && trueValue >= lower && trueValue <= upper) storeRule(1, {-n, -f});
}

void PrinterOutputBuilder::addMinAggregateRules(int32_t n, const AGGREGATEFUNCTION& fn, const GROUND_SET& set,
                                                int64_t lower, int64_t upper) {
    addExtremumAggregateRules(n, fn, set, lower, upper);
}

void PrinterOutputBuilder::addMaxAggregateRules(int32_t n, const AGGREGATEFUNCTION& fn, const GROUND_SET& set,
                                                int64_t lower, int64_t upper) {
    addExtremumAggregateRules(n, fn, set, lower, upper);
}

void PrinterOutputBuilder::addAggregateLiteral(bool negated, const ATOM& atom) {
    ATOM copy(atom);
    AGGREGATE_ATOM& a = *copy.aggregate;
    if (a.function)
        internAggregateFunction(a);
    else
        internGroundSet(a.sharedFunction());
    const AGGREGATEFUNCTION& fn = a.sharedFunction();
    static const GROUND_SET noElements;
    const GROUND_SET* found = fn.effectiveGroundSet();
    const GROUND_SET& set = found ? *found : noElements;
    if (fn.kind != AGGR_COUNT && fn.kind != AGGR_SUM && fn.kind != AGGR_MIN && fn.kind != AGGR_MAX) {
        // The format has no record for it; leaving the literal out would
        // change what the rule means.
        out_.flush();
        std::cerr << "Error, only #COUNT,#SUM,#MIN,#MAX are currently supported." << std::endl;
        terminate(1);
    }
    const int64_t lower = guardOf(a.lowerGuard);
    const int64_t upper = guardOf(a.upperGuard);
    // Aggregates over the same undefined elements differ by what is true.
    std::string name = outputName(copy);
    name += '[';
    name += std::to_string(fn.lowerBound);
    name += ',';
    name += std::to_string(fn.upperBound);
    name += ']';

    if (fn.kind == AGGR_MIN || fn.kind == AGGR_MAX) {
        auto [n, fresh] = internName(name);
        addBodyLiteral(negated ? -n : n);
        if (fresh && fn.kind == AGGR_MIN) addMinAggregateRules(n, fn, set, lower, upper);
        if (fresh && fn.kind == AGGR_MAX) addMaxAggregateRules(n, fn, set, lower, upper);
        return;
    }

    // The value is trueSum plus the weights of the undefined elements that
    // become true; it ranges over [trueSum + negatives, trueSum + positives].
    int64_t negatives = 0, positives = 0;
    for (const GROUND_SET_ELEMENT& e : set.elements) {
        int64_t w = fn.kind == AGGR_SUM ? e.value.integerValue() : 1;
        (w < 0 ? negatives : positives) += w;
    }
    const int64_t trueSum = static_cast<int64_t>(fn.lowerBound) - negatives;
    const int64_t need = lower - trueSum;
    const bool hasCap = trueSum + positives > upper;
    const int64_t cap = upper - trueSum;
    const bool lowerVacuous = negatives == 0 && trueSum >= 0 ? lower == 0 : trueSum + negatives >= lower;

    if (lowerVacuous && hasCap) {
        // n holds when the value exceeds the upper guard.
        int32_t n = thresholdAtom(name, fn.kind, cap + 1, set);
        addBodyLiteral(negated ? n : -n);
        return;
    }
    if (!hasCap) {
        int32_t n = thresholdAtom(name, fn.kind, need, set);
        addBodyLiteral(negated ? -n : n);
        return;
    }
    const std::string lowName = name + "_1";
    const std::string highName = lowName + "_2";
    if (!negated) {
        int32_t lo = thresholdAtom(lowName, fn.kind, need, set);
        int32_t hi = thresholdAtom(highName, fn.kind, cap + 1, set);
        addBodyLiteral(lo);
        addBodyLiteral(-hi);
        return;
    }
    auto [n, fresh] = internName(name);
    addBodyLiteral(-n);
    if (fresh) {
        int32_t lo = thresholdAtom(lowName, fn.kind, need, set);
        int32_t hi = thresholdAtom(highName, fn.kind, cap + 1, set);
        storeRule(1, {-n, lo, -hi});
    }
}

}  // namespace zeb
