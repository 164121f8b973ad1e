// The five aggregate functions: how each one moves its bounds as elements
// arrive, and which values an assignment aggregate of its kind may take.
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "builtins/aggregate_kinds.h"

namespace zeb {

namespace {

// Clamps to the 32-bit range. Callers do their arithmetic in 64 bits first, so 2147483647 + 1
// arrives here as 2147483648 and leaves as 2147483647 instead of wrapping.
int32_t saturate(int64_t v) {
    if (v < INT32_MIN) return INT32_MIN;
    if (v > INT32_MAX) return INT32_MAX;
    return static_cast<int32_t>(v);
}

int64_t addSaturated(int64_t a, int64_t b) {
    int64_t r;
    // A signed sum overflows only when both operands have the same sign, so the sign of b alone
    // tells which limit was crossed.
    if (__builtin_add_overflow(a, b, &r)) return b < 0 ? INT64_MIN : INT64_MAX;
    return r;
}

// The 64-bit product of two 32-bit factors is exact, so clamping happens once, at the end: 100000
// * 100000 gives 2147483647.
int32_t multiplySaturated(int32_t a, int32_t b) { return saturate(static_cast<int64_t>(a) * b); }

// Appends v to out unless it was appended before or does not fit an int.
void appendOnce(std::list<int32_t>& out, std::unordered_set<int64_t>& seen, int64_t v) {
    if (v < INT32_MIN || v > INT32_MAX) return;
    if (seen.insert(v).second) out.push_back(static_cast<int32_t>(v));
}

}  // namespace

// ---- creation ----------------------------------------------------------------

std::unique_ptr<AGGREGATEFUNCTION> makeAggregateFunction(const AGGREGATE_SPEC& spec) {
    std::unique_ptr<AGGREGATEFUNCTION> f;
    switch (spec.kind) {
        case AGGR_COUNT: f = std::make_unique<COUNTFUNCTION>(spec); break;
        case AGGR_MAX: f = std::make_unique<MAXFUNCTION>(spec); break;
        case AGGR_MIN: f = std::make_unique<MINFUNCTION>(spec); break;
        case AGGR_SUM: f = std::make_unique<SUMFUNCTION>(spec); break;
        case AGGR_TIMES: f = std::make_unique<TIMESFUNCTION>(spec); break;
        // Returns before the reset below, which would otherwise dereference a null pointer.
        default: return nullptr;
    }
    // The starting bounds depend on the kind (#times begins with upperBound 1, #max with
    // INT32_MIN), so they are set through the virtual reset once the object exists.
    f->reset();
    return f;
}

// ---- #count ------------------------------------------------------------------

void COUNTFUNCTION::reset() {
    lowerBound = 0;
    upperBound = 0;
}

// An arriving element may still become true, so only upperBound grows. Three elements give 0..3;
// after one turns true and another false, setTruth has narrowed that to 1..2.
void COUNTFUNCTION::addPossibleValue(const TERM&) { upperBound = saturate(int64_t{upperBound} + 1); }

void COUNTFUNCTION::setTruth(const TERM&, bool truth) {
    if (truth)
        lowerBound = saturate(int64_t{lowerBound} + 1);
    else
        upperBound = saturate(int64_t{upperBound} - 1);
}

std::unique_ptr<AGGREGATEFUNCTION> COUNTFUNCTION::cloneByKind() const { return std::make_unique<COUNTFUNCTION>(*this); }

// ---- #sum --------------------------------------------------------------------

SUMFUNCTION::SUMFUNCTION(const SUMFUNCTION& o)
    : AGGREGATEFUNCTION(o), negativeUndefinedSum(0), lowerSum_(o.lowerSum_), upperSum_(o.upperSum_) {}

// Picks the value the next addition starts from. Strictly inside the int range the published bound
// is taken, so a direct change to lowerBound is respected; at either limit it may have been
// clamped, and lowerSum_ is used instead. With lowerSum_ at 2147483657, adding -20 gives
// 2147483637, where the clamped bound would give 2147483627.
int64_t SUMFUNCTION::exactLower() const {
    return lowerBound == INT32_MIN || lowerBound == INT32_MAX ? lowerSum_ : lowerBound;
}

int64_t SUMFUNCTION::exactUpper() const {
    return upperBound == INT32_MIN || upperBound == INT32_MAX ? upperSum_ : upperBound;
}

// The sum is stored before it is clamped, so both fields agree after each addition and exactLower
// can recover what the clamping cut off.
void SUMFUNCTION::addToLower(int64_t v) {
    lowerSum_ = addSaturated(exactLower(), v);
    lowerBound = saturate(lowerSum_);
}

void SUMFUNCTION::addToUpper(int64_t v) {
    upperSum_ = addSaturated(exactUpper(), v);
    upperBound = saturate(upperSum_);
}

void SUMFUNCTION::reset() {
    lowerBound = upperBound = 0;
    lowerSum_ = upperSum_ = 0;
    negativeUndefinedSum = 0;
}

void SUMFUNCTION::addPossibleValue(const TERM& v) { addToUpper(integerOf(v)); }

// Settles a value that addPossibleValue has already put into upperBound: true adds it to
// lowerBound, false takes it out of upperBound again. With possible values 4 and 6 the bounds are
// 0..10; 4 true and 6 false leave 4..4.
void SUMFUNCTION::setTruth(const TERM& v, bool truth) {
    // Widened to 64 bits so that negating INT32_MIN below is defined.
    int64_t x = integerOf(v);
    if (truth)
        addToLower(x);
    else
        addToUpper(-x);
}

// Moves both bounds in one call, for a value not passed to addPossibleValue as well; otherwise
// upperBound would count it twice.
void SUMFUNCTION::addTrueElement(const TERM& v) {
    int64_t x = integerOf(v);
    addToLower(x);
    if (x >= 0) addToUpper(x);
}

void SUMFUNCTION::addUndefinedElement(const TERM& v) {
    int64_t x = integerOf(v);
    if (x < 0) {
        addToLower(x);
        // Remembers how far undefined negatives pulled lowerBound down, so enumerateValues can
        // undo it. True 5 and undefined -3 give lowerBound 2 and negativeUndefinedSum 3, and the
        // walk starts at 2 + 3 = 5.
        negativeUndefinedSum = addSaturated(negativeUndefinedSum, -x);
    } else {
        addToUpper(x);
    }
}

void SUMFUNCTION::enumerateValues(std::list<int32_t>& out, int32_t from) const {
    const GROUND_SET* set = effectiveGroundSet();
    if (!set || set->elements.empty()) {
        out.push_back(from);
        return;
    }
    // The grounder passes lowerBound; its exact value may lie beyond int.
    int64_t start = addSaturated(from == lowerBound ? exactLower() : from, negativeUndefinedSum);
    std::vector<int64_t> values;
    values.reserve(set->elements.size());
    for (const GROUND_SET_ELEMENT& e : set->elements) values.push_back(integerOf(e.value));

    std::unordered_set<int64_t> seen;
    appendOnce(out, seen, start);
    // Depth first over the subsets, taking each element before leaving it
    // out: the sums below (position, sum) depend on that pair alone, so a
    // pair met again adds no new value and is not expanded twice. This keeps
    // the order of the plain subset walk at a cost of positions times
    // distinct sums.
    struct Frame {
        size_t position;
        int64_t sum;
        bool tookElement;
    };
    // One set of sums per position. The end position has no set, which is why the loop tests for
    // it before indexing.
    std::vector<std::unordered_set<int64_t>> expanded(values.size());
    std::vector<Frame> stack{{0, start, false}};
    // With values 1, 2 and start 0 the output is 0, 3, 1, 2: the start, both taken, only 1, only
    // 2. The final empty subset gives 0 again and is dropped as seen.
    while (!stack.empty()) {
        Frame f = stack.back();
        stack.pop_back();
        if (f.position == values.size()) {
            appendOnce(out, seen, f.sum);
            continue;
        }
        if (!f.tookElement) {
            if (!expanded[f.position].insert(f.sum).second) continue;
            // The stack is last in, first out: the "leave it out" frame goes in first so that the
            // whole "take it" branch is finished before it is popped.
            stack.push_back({f.position, f.sum, true});
            stack.push_back({f.position + 1, addSaturated(f.sum, values[f.position]), false});
        } else {
            stack.push_back({f.position + 1, f.sum, false});
        }
    }
}

// Runs the copy constructor above, so the clone keeps the 64-bit sums but not
// negativeUndefinedSum.
std::unique_ptr<AGGREGATEFUNCTION> SUMFUNCTION::cloneByKind() const { return std::make_unique<SUMFUNCTION>(*this); }

// ---- #times ------------------------------------------------------------------

void TIMESFUNCTION::reset() {
    trueProduct = 1;
    upperBound = 1;
    lowerBound = 0;
}

void TIMESFUNCTION::addPossibleValue(const TERM& v) {
    int32_t x = integerOf(v);
    if (x > 0) upperBound = multiplySaturated(upperBound, x);
}

// While lowerBound is 0, true values collect in trueProduct. Once a 0 has become false, lowerBound
// takes over that product and later true values multiply it directly.
void TIMESFUNCTION::setTruth(const TERM& v, bool truth) {
    // All three at 0 means a true 0 has fixed the product, so no further value can change it.
    if (lowerBound == 0 && upperBound == 0 && trueProduct == 0) return;
    int32_t x = integerOf(v);
    if (truth) {
        if (lowerBound == 0)
            trueProduct = multiplySaturated(trueProduct, x);
        else
            lowerBound = multiplySaturated(lowerBound, x);
        if (trueProduct == 0) upperBound = 0;
    } else if (x == 0) {
        lowerBound = trueProduct;
    } else {
        // Takes a false value back out of upperBound: 24 without 4 is 6. The branch above keeps 0
        // from being the divisor.
        upperBound = saturate(int64_t{upperBound} / x);
    }
}

void TIMESFUNCTION::finalize() {
    const GROUND_SET* set = effectiveGroundSet();
    // Publishes trueProduct unless the first element is the integer 0. Only that first position is
    // looked at; with a 0 there, lowerBound stays as setTruth left it. True 2 and 3 in a set
    // starting with 2 give lowerBound 6.
    if (!set || set->elements.empty() || !(set->elements.front().value.isInteger() &&
                                           set->elements.front().value.integerValue() == 0))
        lowerBound = trueProduct;
    if (trueProduct == 0) upperBound = 0;
}

std::unique_ptr<AGGREGATEFUNCTION> TIMESFUNCTION::cloneByKind() const { return std::make_unique<TIMESFUNCTION>(*this); }

// ---- #max --------------------------------------------------------------------

void MAXFUNCTION::reset() { lowerBound = upperBound = maxPossible = maxTrue = INT32_MIN; }

void MAXFUNCTION::recompute() {
    lowerBound = maxTrue;
    // maxTrue takes part as well, so upperBound never falls below lowerBound even if a true value
    // was not announced as possible.
    upperBound = std::max(maxPossible, maxTrue);
}

void MAXFUNCTION::addPossibleValue(const TERM& v) {
    maxPossible = std::max(maxPossible, integerOf(v));
    recompute();
}

void MAXFUNCTION::setTruth(const TERM& v, bool truth) {
    if (truth) maxTrue = std::max(maxTrue, integerOf(v));
    // Also runs for a false value, because setMaxPossible and setMaxTrue only store their argument
    // and the bounds follow here.
    recompute();
}

bool MAXFUNCTION::hasNoValue() const {
    return groundSetEmpty() && lowerBound == INT32_MIN && upperBound == INT32_MIN;
}

// The candidates of #max and #min: `from` (unless it means "none" while
// there are elements), then the distinct element values in set order.
static void enumerateExtremum(const GROUND_SET* set, std::list<int32_t>& out, int32_t from) {
    bool noElements = !set || set->elements.empty();
    std::unordered_set<int64_t> seen;
    if (from != INT32_MIN || noElements) appendOnce(out, seen, from);
    if (noElements) return;
    for (const GROUND_SET_ELEMENT& e : set->elements) appendOnce(out, seen, e.value.integerValue());
}

void MAXFUNCTION::enumerateValues(std::list<int32_t>& out, int32_t from) const {
    enumerateExtremum(effectiveGroundSet(), out, from);
}

std::unique_ptr<AGGREGATEFUNCTION> MAXFUNCTION::cloneByKind() const { return std::make_unique<MAXFUNCTION>(*this); }

// ---- #min --------------------------------------------------------------------

void MINFUNCTION::reset() {
    // Both bounds start at INT32_MIN, which hasNoValue tests for. The first recompute moves
    // upperBound to minTrue, INT32_MAX while nothing is true.
    lowerBound = upperBound = minPossible = INT32_MIN;
    minTrue = INT32_MAX;
}

void MINFUNCTION::recompute() {
    upperBound = minTrue;
    lowerBound = std::min(minPossible, minTrue);
}

void MINFUNCTION::addPossibleValue(const TERM& v) {
    int32_t x = integerOf(v);
    // INT32_MIN means "none" here and no value is smaller, so the first value needs its own test.
    // Possible values 7 and 3 give minPossible 3; once 7 is true the bounds are 3..7.
    if (minPossible == INT32_MIN || x < minPossible) minPossible = x;
    recompute();
}

void MINFUNCTION::setTruth(const TERM& v, bool truth) {
    if (truth) {
        int32_t x = integerOf(v);
        if (minTrue == INT32_MAX || x < minTrue) minTrue = x;
    }
    recompute();
}

bool MINFUNCTION::hasNoValue() const {
    return groundSetEmpty() && lowerBound == INT32_MIN && upperBound == INT32_MIN;
}

void MINFUNCTION::enumerateValues(std::list<int32_t>& out, int32_t from) const {
    enumerateExtremum(effectiveGroundSet(), out, from);
}

std::unique_ptr<AGGREGATEFUNCTION> MINFUNCTION::cloneByKind() const { return std::make_unique<MINFUNCTION>(*this); }

}  // namespace zeb
