// The look-ahead, its candidate cache and the heuristic criteria (see
// lookahead.h).
#include "search/lookahead.h"

#include <algorithm>
#include <iostream>

#include "core/errors.h"
#include "core/settings.h"
#include "search/interpretation.h"

namespace zeb {

// ---- record arithmetic ----

namespace {

// The result starts as a copy of x, so x fixes its number of cost levels. Levels that both records
// have go through f, and levels that y lacks keep x's cost: with three levels in x and one in y,
// levels 1 and 2 stay as they are in x.
template <class F>
HeuristicCounters combineRecords(const HeuristicCounters& x, const HeuristicCounters& y, F&& f) {
    HeuristicCounters r = x;
    for (size_t i = 0; i < r.c.size(); ++i) r.c[i] = f(x.c[i], y.c[i]);
    for (auto [out, in] : {std::pair{&r.costA, &y.costA}, std::pair{&r.costB, &y.costB}})
        for (uint32_t l = 0; l < out->levels() && l < in->levels(); ++l)
            (*out)[l] = static_cast<uint64_t>(f((*out)[l], (*in)[l]));
    return r;
}

// Counters are kept unsigned so that sums and differences wrap instead of overflowing, and they
// are read as signed only to judge which side is ahead. For example, 2 - 5 wraps to 4294967293,
// which reads back as -3.
int32_t s32(uint32_t v) { return static_cast<int32_t>(v); }
uint32_t u32(int32_t v) { return static_cast<uint32_t>(v); }
// The difference of two wrapped values as a signed 32-bit number.
int32_t diff(uint32_t a, uint32_t b) { return s32(a - b); }

// Cost comparisons: 0 when either vector is missing.
int lowerCost(const COST_VECTOR& a, const COST_VECTOR& b) {
    if (a.levels() == 0 || b.levels() == 0) return 0;
    // A positive result favours the first argument, as in the counter comparisons: when b costs
    // more than a, a wins with 1.
    if (b.greater(a)) return 1;
    if (a.greater(b)) return -1;
    return 0;
}
int higherCost(const COST_VECTOR& a, const COST_VECTOR& b) { return -lowerCost(a, b); }

// The weighted sums of criteria 14 and 29 to 34 over the six first counters.
uint32_t weighted(const HeuristicCounters& x, uint32_t w0, uint32_t w1, uint32_t w2) {
    // Each difference may wrap below zero. That does no harm, because the callers pass two such
    // sums to `diff`, which recovers the signed distance between them.
    const auto& c = x.c;
    return w0 * (c[0] - c[3]) + w1 * (c[4] - c[1]) + w2 * (c[5] - c[2]);
}

// Callers pass the reduced index, so a criterion given as 1038 is reported as 38. As the function
// does not return, the `default` cases that call it need no value.
[[noreturn]] void invalidCriterion(uint32_t index) {
    std::cerr << index << ": Invalid heuristic comparison index." << std::endl;
    terminate(1);
}

// Each thousand taken off a criterion number flips the direction of its comparison. 1007 becomes
// criterion 7 with sign -1, and 2007 becomes criterion 7 with sign 1 again.
uint32_t reduce(uint32_t n, int& sign) {
    sign = 1;
    while (n >= 1000) {
        n -= 1000;
        sign = -sign;
    }
    return n;
}

// The negation goes through unsigned arithmetic because negating the smallest 32-bit integer
// directly would overflow. That value maps to itself, so a decided comparison does not turn into a
// tie.
int32_t applySign(int sign, int32_t v) { return sign > 0 ? v : s32(0u - u32(v)); }

}  // namespace

HeuristicCounters addCounters(const HeuristicCounters& x, const HeuristicCounters& y) {
    return combineRecords(x, y, [](auto a, auto b) { return a + b; });
}

// A counter that is zero in either record is zero in the product, so this combination rewards
// candidates whose two sides both have an effect.
HeuristicCounters multiplyCounters(const HeuristicCounters& x, const HeuristicCounters& y) {
    return combineRecords(x, y, [](auto a, auto b) { return a * b; });
}

// The cost vectors stay as they are in x. Adding 1 before a multiplication keeps a zero counter on
// one side from wiping out the other side: 0 and 4 give 1 * 5 = 5 instead of 0.
HeuristicCounters addScalar(const HeuristicCounters& x, uint32_t n) {
    HeuristicCounters r = x;
    for (uint32_t& v : r.c) v += n;
    return r;
}

HeuristicCounters scaleCounters(const HeuristicCounters& x, uint32_t n) {
    HeuristicCounters r = x;
    for (uint32_t& v : r.c) v *= n;
    for (COST_VECTOR* cost : {&r.costA, &r.costB})
        for (uint32_t l = 0; l < std::min(n, cost->levels()); ++l) (*cost)[l] = 0;
    return r;
}

// ---- criteria ----

bool isValidCriterion(uint32_t n) {
    int sign;
    uint32_t i = reduce(n, sign);
    // These are the indices that have a case in both `compareByCriterion` and `compareCandidates`.
    // The three places must change together: an index accepted here without a case there would end
    // the program at its first comparison.
    return i <= 16 || i == 21 || i == 29 || i == 30 || i == 31 || i == 33 || i == 34 || i == 37;
}

// These four criteria are the ones that read counters 6 to 8: 6 reads c[6], 12 and 15 read c[7],
// and 16 reads c[7] and c[8]. A new criterion that reads any of them has to be listed here too.
bool criteriaReadSatisfiedCounts(const std::vector<uint32_t>& criteria) {
    for (uint32_t n : criteria) {
        int sign;
        uint32_t i = reduce(n, sign);
        if (i == 6 || i == 12 || i == 15 || i == 16) return true;
    }
    return false;
}

void refuseInvalidCriteria(const std::vector<uint32_t>& criteria) {
    for (uint32_t n : criteria) {
        int sign;
        if (!isValidCriterion(n)) invalidCriterion(reduce(n, sign));
    }
}

// The comparison is lexicographic: the net differences of the first three counter pairs and c[7],
// then a lower costA, then a higher costB, then the raw first three counters. A complete tie gives
// 1 and not 0, so criterion 12 settles every comparison and the criteria listed after it are not
// reached.
int compareComposite(const HeuristicCounters& a, const HeuristicCounters& b) {
    const auto &x = a.c, &y = b.c;
    int32_t steps[] = {diff(x[0] - x[3], y[0] - y[3]), diff(x[1] - x[4], y[1] - y[4]),
                       diff(x[2] - x[5], y[2] - y[5]), diff(x[7], y[7])};
    for (int32_t d : steps)
        if (d) return d;
    if (int d = lowerCost(a.costA, b.costA)) return d;
    if (int d = higherCost(a.costB, b.costB)) return d;
    for (int i = 0; i < 3; ++i)
        if (int32_t d = diff(x[i], y[i])) return d;
    return 1;
}

// A positive result means that a is better, a negative one that b is, and 0 leaves the decision to
// the next criterion. With n = 1009 and c[0] of 5 against 3, the index is 9, the difference is 2,
// and the sign turns it into -2, so b wins.
int compareByCriterion(const std::vector<uint32_t>& /*criteria*/, uint32_t n, const HeuristicCounters& a,
                       const HeuristicCounters& b) {
    int sign;
    uint32_t index = reduce(n, sign);
    const auto &x = a.c, &y = b.c;
    // True when exactly one of the records has a zero c[0]. Criteria 1, 3 and 5 are criteria 0, 2
    // and 4 with this gate: they abstain with 0 when it holds.
    bool gated = (x[0] == 0) != (y[0] == 0);
    int32_t v = 0;
    switch (index) {
        case 0: v = diff(x[0] - x[3], y[0] - y[3]); break;
        case 1: v = gated ? 0 : diff(x[0] - x[3], y[0] - y[3]); break;
        case 2: v = diff(x[1] - x[4], y[1] - y[4]); break;
        case 3: v = gated ? 0 : diff(x[1] - x[4], y[1] - y[4]); break;
        case 4: v = diff(x[2] - x[5], y[2] - y[5]); break;
        case 5: v = gated ? 0 : diff(x[2] - x[5], y[2] - y[5]); break;
        case 6: v = diff(x[6], y[6]); break;
        case 7: v = lowerCost(a.costA, b.costA); break;
        case 8: v = higherCost(a.costB, b.costB); break;
        case 9: v = diff(x[0], y[0]); break;
        case 10: v = diff(x[1], y[1]); break;
        case 11: v = diff(x[2], y[2]); break;
        case 12: v = compareComposite(a, b); break;
        // What counts is whether c[0] is zero, not its size: 5 against 0 gives 1, but 5 against 2
        // is a tie.
        case 13: v = (x[0] != 0) - (y[0] != 0); break;
        case 14: {
            auto w = [](const auto& c) { return (c[3] - c[0]) + 2 * (c[4] - c[1]) + (c[5] - c[2]); };
            v = diff(w(x), w(y));
            break;
        }
        case 15: v = diff(x[7], y[7]); break;
        case 16: v = diff(x[7] - x[8], y[7] - y[8]); break;
        case 21: v = diff(x[9], y[9]); break;
        case 29: v = diff(weighted(a, 1, 24, 4), weighted(b, 1, 24, 4)); break;
        case 30: v = diff(weighted(a, 1, 8, 2), weighted(b, 1, 8, 2)); break;
        case 31: v = diff(weighted(a, 1, 3, 1), weighted(b, 1, 3, 1)); break;
        case 33: v = diff(weighted(a, 4, 5, 2), weighted(b, 4, 5, 2)); break;
        case 34: v = diff(weighted(a, 9, 7, 3), weighted(b, 9, 7, 3)); break;
        // A ratio in thousandths by integer division, where the added 1 avoids dividing by a zero
        // c[11]. With c[10] = 3 and c[11] = 5 it is 3000 / 6 = 500. The product wraps once c[10]
        // exceeds 4294967.
        case 37: v = diff(x[10] * 1000u / (x[11] + 1), y[10] * 1000u / (y[11] + 1)); break;
        default: invalidCriterion(index);
    }
    return applySign(sign, v);
}

// Folds the values of a candidate's two sides into one number. The kinds 0 to 8 follow those of
// `combineCounters`, but here the inputs are signed, so lo and hi are picked by signed order while
// the arithmetic is done unsigned to wrap.
int32_t combineValues(uint32_t k, int32_t a, int32_t b) {
    uint32_t x = u32(a), y = u32(b);
    uint32_t lo = u32(std::min(a, b)), hi = u32(std::max(a, b));
    switch (k) {
        case 0: return s32(x + y);
        case 1: return s32(x * y);
        case 2:
            // The product is meant to raise the result only for sides that do well together. For 3
            // and -1 the sum is 2 and the product is -3, so subtracting 1024 times the product
            // gives 3074. For -3 and 1 the sum is negative and is returned alone as -2.
            if (a >= 0 && b >= 0) return s32(x + y + 1024u * x * y);
            if (s32(x + y) < 0) return s32(x + y);
            return s32(x + y - 1024u * x * y);
        case 3: return s32((x + 1) * (y + 1));
        case 4: return s32(y + 2 * x);
        case 5: return s32(lo);
        case 6: return s32(hi);
        case 7: return s32(3 * lo + 2 * hi);
        case 8: return s32(4 * lo + 3 * hi);
        // An unknown kind gives 0 for both candidates, so a criterion computed from these values
        // ends in a tie.
        default: return 0;
    }
}

// Each candidate owns its complement record, so a copy allocates a record of its own. A candidate
// without a complement copies as one without.
LookaheadCandidate::LookaheadCandidate(const LookaheadCandidate& o)
    : atom(o.atom),
      negative(o.negative),
      positive(o.positive),
      complement(o.complement ? std::make_unique<HeuristicCounters>(*o.complement) : nullptr) {}

LookaheadCandidate& LookaheadCandidate::operator=(const LookaheadCandidate& o) {
    if (this != &o) {
        atom = o.atom;
        negative = o.negative;
        positive = o.positive;
        // The new record is built before the old one is released, so a failed allocation leaves
        // the old complement in place.
        complement = o.complement ? std::make_unique<HeuristicCounters>(*o.complement) : nullptr;
    }
    return *this;
}

// The candidate must have a complement record, since it is dereferenced without a test.
// `LookaheadCache::compare` takes this path only when both of its candidates have one.
HeuristicCounters combineCounters(const std::vector<uint32_t>& criteria, uint32_t k, const LookaheadCandidate& x) {
    const HeuristicCounters& P = x.positive;
    const HeuristicCounters& Q = *x.complement;
    // The better and the worse of the two records along the criteria.
    auto order = [&](bool& qBetter) {
        // Q is compared with P, so a negative d means that Q is the worse record. d stays 0 when
        // the list is empty or every criterion ties.
        int d = 0;
        for (uint32_t n : criteria)
            if ((d = compareByCriterion(criteria, n, Q, P)) != 0) break;
        qBetter = d > 0;
        return d;
    };
    bool qBetter = false;
    switch (k) {
        case 0: return addCounters(P, Q);
        case 1: return multiplyCounters(P, Q);
        // The product term dominates the sum: counters of 1 and 1 give 2 + 1024 = 1026, while 30
        // and 0 give just 30. The counters are unsigned, so no case for negative values is needed
        // as in `combineValues`.
        case 2: return addCounters(addCounters(P, Q), scaleCounters(multiplyCounters(P, Q), 1024));
        case 3: return multiplyCounters(addScalar(P, 1), addScalar(Q, 1));
        case 4: return addCounters(Q, scaleCounters(P, 2));
        // Kind 5 returns the worse record and kind 6 the better one. On a tie kind 5 takes P and
        // kind 6 takes Q.
        case 5: {
            int d = order(qBetter);
            return d < 0 ? Q : P;
        }
        case 6: {
            int d = order(qBetter);
            return d < 0 ? P : Q;
        }
        case 7:
        case 8: {
            int d = order(qBetter);
            const HeuristicCounters& worse = d < 0 ? Q : P;
            uint32_t m = k == 7 ? 2 : 3;
            // Adding the worse record once more gives it weight 3 against 2 for kind 7, and 4
            // against 3 for kind 8. With kind 7, a better counter of 10 and a worse one of 4 give
            // 20 + 8 + 4 = 32.
            return addCounters(addCounters(scaleCounters(P, m), scaleCounters(Q, m)), worse);
        }
        default: {
            // Kinds above 8 have no meaning: they weigh nothing.
            HeuristicCounters zero = scaleCounters(P, 0);
            return zero;
        }
    }
}

// The gate of criteria 1, 3 and 5 for whole candidates: it asks whether exactly one of the two
// combined records has a zero first counter.
bool criterionGate(const std::vector<uint32_t>& criteria, uint32_t k, const LookaheadCandidate& p,
                   const LookaheadCandidate& q) {
    return (combineCounters(criteria, k, p).c[0] == 0) != (combineCounters(criteria, k, q).c[0] == 0);
}

// The net-value criteria subtract within each side first and combine afterwards, which differs
// from comparing combined records. With kind 1, c[0] and c[3] of 5 and 3 on one side and 4 and 1
// on the other give 2 * 3 = 6, whereas multiplying the records first would give 20 - 3 = 17. Both
// candidates must have complement records.
int compareCandidates(const std::vector<uint32_t>& criteria, uint32_t n, uint32_t k, const LookaheadCandidate& p,
                      const LookaheadCandidate& q) {
    int sign;
    uint32_t index = reduce(n, sign);
    auto x = [&](const LookaheadCandidate& c, int i) {
        return u32(combineValues(k, diff(c.positive.c[i], c.positive.c[i + 3]),
                                 diff(c.complement->c[i], c.complement->c[i + 3])));
    };
    auto w = [&](const LookaheadCandidate& c, uint32_t w0, uint32_t w1, uint32_t w2) {
        return w0 * x(c, 0) + w1 * x(c, 1) + w2 * x(c, 2);
    };
    auto combined = [&](int i) {
        return diff(combineCounters(criteria, k, p).c[i], combineCounters(criteria, k, q).c[i]);
    };
    int32_t v = 0;
    switch (index) {
        case 0: v = diff(x(p, 0), x(q, 0)); break;
        case 1: v = criterionGate(criteria, k, p, q) ? 0 : diff(x(p, 0), x(q, 0)); break;
        case 2: v = diff(x(p, 1), x(q, 1)); break;
        case 3: v = criterionGate(criteria, k, p, q) ? 0 : diff(x(p, 1), x(q, 1)); break;
        case 4: v = diff(x(p, 2), x(q, 2)); break;
        case 5: v = criterionGate(criteria, k, p, q) ? 0 : diff(x(p, 2), x(q, 2)); break;
        case 6: v = combined(6); break;
        case 9: v = combined(0); break;
        case 10: v = combined(1); break;
        case 11: v = combined(2); break;
        case 15: v = combined(7); break;
        case 21: v = combined(9); break;
        case 7:
        case 8:
        case 12:
        case 13:
            // The reduced `index` is passed, not n, because the sign is applied at the end of this
            // function. Passing 1007 would flip the result twice and lose the reversal.
            v = compareByCriterion(criteria, index, combineCounters(criteria, k, p), combineCounters(criteria, k, q));
            break;
        case 14: v = diff(w(p, 1, 2, 1), w(q, 1, 2, 1)); break;
        case 16: {
            auto y = [&](const LookaheadCandidate& c) {
                return u32(combineValues(k, diff(c.positive.c[7], c.positive.c[8]),
                                         diff(c.complement->c[7], c.complement->c[8])));
            };
            v = diff(y(p), y(q));
            break;
        }
        case 29: v = diff(w(p, 1, 24, 4), w(q, 1, 24, 4)); break;
        case 30: v = diff(w(p, 1, 8, 2), w(q, 1, 8, 2)); break;
        case 31: v = diff(w(p, 1, 3, 1), w(q, 1, 3, 1)); break;
        case 33: v = diff(w(p, 4, 5, 2), w(q, 4, 5, 2)); break;
        case 34: v = diff(w(p, 9, 7, 3), w(q, 9, 7, 3)); break;
        case 37: {
            auto y = [&](const LookaheadCandidate& c) {
                return u32(combineValues(k, s32(c.positive.c[10] * 1000u / (c.positive.c[11] + 1)),
                                         s32(c.complement->c[10] * 1000u / (c.complement->c[11] + 1))));
            };
            v = diff(y(p), y(q));
            break;
        }
        default: invalidCriterion(index);
    }
    return applySign(sign, v);
}

// ---- the generator's side ----

void MODEL_GENERATOR::startImplications() {
    if (!skipImpliedLookaheads()) return;
    // On first use, or after a change in the number of atoms, the marks are sized and zeroed. A
    // stamp of 0 matches no epoch, since the epoch is raised to at least 1 before anything is
    // compared with it.
    if (derivedStamp.size() != atomCount) {
        derivedStamp.assign(atomCount, 0);
        derivedValue.assign(atomCount, UNDEFINED);
    }
    // Raising the epoch makes all earlier marks stale at once, without clearing the arrays. This
    // is needed whenever the interpretation changes for good, because the marks describe what held
    // under the old one.
    if (++derivedEpoch == 0) {  // wrapped: no stamp may look current
        std::fill(derivedStamp.begin(), derivedStamp.end(), 0);
        derivedEpoch = 1;
    }
}

bool MODEL_GENERATOR::implied(uint32_t atom, uint8_t value) const {
    // A current mark says that an earlier look-ahead under the same interpretation derived this
    // value and did not fail, so assuming the value alone need not be tried. Epoch 0 means that no
    // marking has been started.
    if (derivedEpoch == 0 || derivedStamp[atom] != derivedEpoch) return false;
    uint8_t derived = derivedValue[atom];
    // A true atom does at least what a must-be-true one does, a supported
    // one (TRUE, CONFIRMED_TRUE) what an atom assumed TRUE does.
    return value == FALSE ? derived == FALSE : value == TRUE ? isTrueInAnswerSet(derived) : isTrueForPropagation(derived);
}

// Runs the look-ahead that was skipped as implied and stops with an internal error if it fails.
// The value is translated into the arguments of `assumeAndUndo`: FALSE sets the second one, and
// the third one separates TRUE from MUST_BE_TRUE.
void MODEL_GENERATOR::verifyImpliedLookahead(uint32_t atom, uint8_t value) {
    verifyingImplied = true;
    bool failed = value == FALSE ? assumeAndUndo(atom, true, false, *current)
                                 : assumeAndUndo(atom, false, value == TRUE, *current);
    verifyingImplied = false;
    if (failed) internalError("look-ahead implied by an earlier one");
}

// Tries the literal and then its complement, each one taken back before the next step. A null
// output pointer leaves out that half. The result is false when a half that was run failed, and
// the caller then has to call `assertComplement`. The counters of the first half are copied out
// before the second one produces its own.
bool MODEL_GENERATOR::lookaheadWithCounters(uint32_t atom, bool negative, INTERPRETATION& I,
                                            HeuristicCounters* positiveOut, HeuristicCounters* complementOut) {
    // Entries that were in the list before this call must survive it, so the cleanup at the end
    // resets just the flags appended after this length.
    size_t flaggedLength = flaggedTrueList.size();
    bool result = true;
    bool positiveFailed = false;
    // Asked before the first assumption, whose own derivations do not count
    // for the second.
    const uint8_t assumed = negative ? FALSE : TRUE, complement = negative ? MUST_BE_TRUE : FALSE;
    const bool positiveImplied = positiveOut && implied(atom, assumed);
    const bool complementImplied = complementOut && implied(atom, complement);
    if (positiveOut) {
        ++lookaheadCount;
        if (positiveImplied) {
            // a successful look-ahead whose counters nobody reads
            ++impliedLookaheads;
            if (verifyImplied) verifyImpliedLookahead(atom, assumed);
        } else if (assumeAndUndo(atom, negative, true, I)) {
            ++failedLookaheadCount;
            result = false;
            positiveFailed = true;
        } else if (keepLookaheadCounters()) {
            *positiveOut = counters;
        }
    }
    // Once the literal itself has failed, its complement is going to be asserted by the caller, so
    // a look-ahead on it would tell nothing new.
    if (complementOut && !positiveFailed) {
        ++lookaheadCount;
        // The complement: a negated literal's atom must be true, a positive
        // literal's atom is false.
        if (complementImplied) {
            ++impliedLookaheads;
            if (verifyImplied) verifyImpliedLookahead(atom, complement);
            result = true;
        } else if (assumeAndUndo(atom, !negative, false, I)) {
            ++failedLookaheadCount;
            result = false;
        } else {
            if (keepLookaheadCounters()) *complementOut = counters;
            result = true;
        }
    }
    for (size_t i = flaggedLength; i < flaggedTrueList.size(); ++i) flaggedTrue[flaggedTrueList[i]] = 0;
    flaggedTrueList.resize(flaggedLength);
    return result;
}

// ---- the cache ----

bool LookaheadCache::negativeCandidateOf(const MODEL_GENERATOR& g, uint32_t a) {
    const GROUND_RULE* const rs = g.rules->data();
    for (uint32_t ri : g.occurrences.of(a, OccurrenceTable::NEGATIVE_BODY)) {
        const GROUND_RULE& r = rs[ri];
        // One open rule whose positive body has nothing left open is enough. Whether the atom
        // itself is undefined is not tested here; the callers check that first.
        if (r.state == 0 && r.openPositive == 0) return true;
    }
    return false;
}

bool LookaheadCache::positiveHeadCandidateOf(const MODEL_GENERATOR& g, uint32_t a) {
    const GROUND_RULE* const rs = g.rules->data();
    for (uint32_t ri : g.occurrences.of(a, OccurrenceTable::HEAD)) {
        const GROUND_RULE& r = rs[ri];
        if (r.state == 0 && hasNoUndefinedPositiveBodyLiteral(r)) return true;
    }
    return false;
}

// The test depends on the kind of literals in use. Without negated ones, an undefined head atom
// suffices once no positive body literal is undefined. With them, a head atom counts only if the
// negative body is settled too, and otherwise an undefined negated atom is the candidate. The
// rule's `state` is not looked at here.
bool LookaheadCache::ruleOffersCandidate(const MODEL_GENERATOR& g, const GROUND_RULE& r, const INTERPRETATION& I) {
    // With negated literals an aggregate atom is possibly true by a test of
    // its own, not by its rules.
    auto undefinedHeadAtom = [&](bool skipAggregates) {
        if (!r.head) return false;
        for (uint32_t h : *r.head)
            if (I.values[h] == UNDEFINED && !(skipAggregates && g.aggregatesPossiblyTrue && g.aggregateAtom[h]))
                return true;
        return false;
    };
    if (!negativePtLiterals) return hasNoUndefinedPositiveBodyLiteral(r) && undefinedHeadAtom(false);
    if (r.openPositive != 0) return false;
    if (r.openNegative == 0 && undefinedHeadAtom(true)) return true;
    // The negated literals start at `negativeStart`, so the positive part is skipped. A rule
    // without a body leaves the loop at once.
    for (size_t i = r.body ? r.body->negativeStart : 0; r.body && i < r.body->size(); ++i)
        if (I.values[r.body->literals[i].id] == UNDEFINED) return true;
    return false;
}

// A cached candidate can be decided by complements asserted after it was inserted or by later
// propagation, so the test that admitted it is asked again. A positive literal in the mode with
// negated ones is left to `isPossiblyTrue`, without requiring UNDEFINED here.
bool LookaheadCache::stillCandidate(const LookaheadCandidate& c) const {
    bool undefined = interpretation_.values[c.atom] == UNDEFINED;
    if (!negativePtLiterals) return undefined && positiveHeadCandidate(c.atom);
    if (c.negative) return undefined && negativeCandidate(c.atom);
    return generator_.isPossiblyTrue(c.atom, interpretation_);
}

// Repeats whole look-ahead passes until one leaves a usable candidate or finds none at all. False
// means that asserting a complement led to a contradiction; true with `exhausted_` set means that
// there is nothing left to choose.
bool LookaheadCache::run() {
    MODEL_GENERATOR& g = generator_;
    for (;;) {
        std::fill(g.testedPositive.begin(), g.testedPositive.end(), false);
        std::fill(g.testedNegative.begin(), g.testedNegative.end(), false);
        std::fill(g.positiveScore.begin(), g.positiveScore.end(), 0);
        std::fill(g.negativeScore.begin(), g.negativeScore.end(), 0);
        if (!lookaheadAll()) return false;
        if (candidates_.empty()) {
            exhausted_ = true;
            return true;
        }
        prune();
        // The pass found candidates, but complements asserted later in it can have settled all of
        // them. The list is empty then, and a new pass under the changed interpretation is needed.
        if (exhausted_ || !candidates_.empty()) return true;
    }
}

// The look-ahead pass asks again whether each atom is a candidate, since
// complements asserted earlier in the pass change the interpretation. Until
// the first of them the interpretation is the score pass's (a look-ahead is
// taken back exactly, and tested bits are only ever set), so the pass reads
// the answers the score pass recorded in `scoredCandidates`.
bool LookaheadCache::lookaheadAll() {
    MODEL_GENERATOR& g = generator_;
    const INTERPRETATION& I = interpretation_;
    std::vector<uint8_t>& scored = g.scoredCandidates;
    if (scored.size() != g.atomCount) scored.assign(g.atomCount, 0);
    constexpr uint8_t POSITIVE = 1, NEGATIVE = 2;
    // The count restarts at 0 without clearing the list, so the list must be empty on entry. The
    // repeat in `run` and the call from `advance` both happen only in that state.
    count_ = 0;
    firstOfCall_ = true;
    do {
        evaluated_ = 0;
        // Resetting this together with a new score pass makes the recorded answers usable again.
        // The round is repeated when every look-ahead in it failed, since the asserted complements
        // may have opened other candidates; the tested marks stay set, so no literal is tried
        // twice.
        failed_ = 0;
        g.startImplications();
        // Score pass: the nearly-unit rules and constraints each candidate touches.
        uint64_t j = 0, s = 0;
        for (uint32_t a = 0; a < g.atomCount; ++a) {
            uint8_t kinds = 0;
            if (negativePtLiterals) {
                if (!g.testedPositive[a] && g.isPossiblyTrue(a, I)) {
                    g.scorePositive(a);
                    kinds |= POSITIVE;
                    // j counts literals and not atoms: an atom that is a candidate in both signs
                    // adds 2 to the divisor of the average.
                    ++j;
                    s += g.positiveScore[a] + g.negativeScore[a];
                }
                if (I.values[a] == UNDEFINED && !g.testedNegative[a] && negativeCandidate(a)) {
                    const OccurrenceTable::AtomParts parts = g.occurrences.at(a);
                    const GROUND_RULE* const rs = g.rules->data();
                    uint32_t score = 0;
                    // A rule with two open literals becomes unit as soon as one of them is
                    // decided, so such rules promise further inferences from this atom.
                    for (uint32_t ri : parts[OccurrenceTable::HEAD])
                        if (rs[ri].state == 0 && openLiterals(rs[ri]) == 2) ++score;
                    for (uint32_t ri : parts[OccurrenceTable::NEGATIVE_BODY])
                        if (rs[ri].state == 0 && openLiterals(rs[ri]) == 2) ++score;
                    score += g.countTwoOpenLiterals(a, parts[OccurrenceTable::NEGATIVE_CONSTRAINT]);
                    g.negativeScore[a] += score;
                    kinds |= NEGATIVE;
                    ++j;
                    s += g.positiveScore[a] + g.negativeScore[a];
                }
            } else if (!g.testedPositive[a] && I.values[a] == UNDEFINED && positiveHeadCandidate(a)) {
                g.scorePositive(a);
                kinds |= POSITIVE;
                ++j;
                s += g.positiveScore[a] + g.negativeScore[a];
            }
            // Stored even when it is 0, so that an answer left by an earlier pass cannot be read
            // as current.
            scored[a] = kinds;
        }
        // With s = 11 and j = 2 the threshold is 5. An average between 0 and 1 is raised to 1, so
        // s = 3 and j = 5 leave out the atoms with score 0. At levels 0 and 1 every candidate is
        // tried, and the test for j = 0 also avoids a division by zero.
        uint64_t threshold = (j == 0 || g.level <= 1) ? 0 : (s > 0 && s < j) ? 1 : s / j;
        // Look-ahead pass over the candidates at or above the average score.
        for (uint32_t a = 0; a < g.atomCount; ++a) {
            // The sum is formed in 64 bits because two 32-bit scores could wrap and fall below the
            // threshold.
            if (uint64_t{g.positiveScore[a]} + g.negativeScore[a] < threshold) continue;
            auto look = [&](bool negative) {
                // A choice point is counted once per call, at its first look-ahead. A call that
                // finds no candidate counts none.
                if (firstOfCall_) {
                    ++g.choicePoints;
                    firstOfCall_ = false;
                }
                return lookaheadLiteral(a, negative);
            };
            // The score pass's answers hold while nothing was asserted.
            auto positive = [&] {
                if (failed_ == 0) return (scored[a] & POSITIVE) != 0;
                return negativePtLiterals ? g.isPossiblyTrue(a, I)
                                          : I.values[a] == UNDEFINED && positiveHeadCandidate(a);
            };
            auto negative = [&] {
                if (failed_ == 0) return (scored[a] & NEGATIVE) != 0;
                return I.values[a] == UNDEFINED && negativeCandidate(a);
            };
            // The tested mark is read again at this point because a look-ahead on an earlier atom
            // may already have covered this one as the other head atom of a shared rule.
            if (!g.testedPositive[a] && positive() && !look(false)) return false;
            if (negativePtLiterals && !g.testedNegative[a] && negative() && !look(true)) return false;
        }
    } while (evaluated_ == 0 && failed_ > 0);
    return true;
}

// Looks ahead on one literal and caches it on success. After a failure the complement is asserted
// for good, and the result is false only if that assertion fails. The mark is set first so that
// this pass does not come back to the literal.
bool LookaheadCache::lookaheadLiteral(uint32_t atom, bool negative) {
    MODEL_GENERATOR& g = generator_;
    (negative ? g.testedNegative : g.testedPositive)[atom] = true;
    HeuristicCounters* complement = useComplementCounters ? &g.complementResult : nullptr;
    if (!g.lookaheadWithCounters(atom, negative, interpretation_, &g.positiveResult, complement)) {
        ++failed_;
        // The derived marks belong to the interpretation before the assertion, so a new epoch must
        // begin before later literals ask what is implied.
        g.startImplications();
        return g.assertComplement(interpretation_);
    }
    ++evaluated_;
    insert(atom, negative, g.positiveResult, complement);
    if (!useComplementCounters || negative || g.supportCount[atom] != 1) return true;
    // Assuming the atom false makes the other open head atom f of its only
    // supporting rule true: f's counters are the atom's complement counters.
    const GROUND_RULE* r = g.supportingRuleOf(atom);
    // Only a rule with a settled body and exactly two open head atoms forces one atom when the
    // other is false. With a third open atom nothing would follow.
    if (!r || r->openHead != 2 || r->openPositive != 0 || r->openNegative != 0) return true;
    uint32_t f = 0;
    bool found = false;
    for (uint32_t h : *r->head)
        if (h != atom && interpretation_.values[h] == UNDEFINED) {
            f = h;
            found = true;
            break;
        }
    if (!found || g.testedPositive[f]) return true;
    g.testedPositive[f] = true;
    // If f also has a single support, it is this same rule: f false makes the atom true, and the
    // atom's own counters, still in `positiveResult`, serve as f's complement. Otherwise f false
    // needs a look-ahead of its own, which may overwrite `positiveResult` because the atom has
    // already been inserted.
    if (g.supportCount[f] != 1) {
        if (!g.lookaheadWithCounters(f, false, interpretation_, nullptr, &g.positiveResult)) {
            ++failed_;
            g.startImplications();
            return g.assertComplement(interpretation_);
        }
        ++evaluated_;
    }
    // The records change places: what was counted with the atom false becomes the positive record
    // of f.
    insert(f, false, g.complementResult, &g.positiveResult);
    return true;
}

// The first criterion that does not tie decides, and a positive result puts a ahead. If either
// candidate lacks a complement record, both are judged by their positive records alone.
int LookaheadCache::compare(const LookaheadCandidate& a, const LookaheadCandidate& b) const {
    const std::vector<uint32_t>& criteria = generator_.criteria;
    const std::vector<uint32_t>& combinations = generator_.combinations;
    bool withComplement = useComplementCounters && a.complement && b.complement;
    for (size_t i = 0; i < criteria.size(); ++i) {
        int d;
        if (withComplement) {
            // The list of combinations may be shorter than that of the criteria; the missing
            // entries mean kind 0, the plain sum.
            uint32_t k = i < combinations.size() ? combinations[i] : 0;
            d = compareCandidates(criteria, criteria[i], k, a, b);
        } else {
            d = compareByCriterion(criteria, criteria[i], a.positive, b.positive);
        }
        if (d) return d;
    }
    return 0;
}

// The new candidate is built in `scratch_`, whose complement record is reused,
// so that a candidate worse than a full cache costs no allocation.
void LookaheadCache::insert(uint32_t atom, bool negative, const HeuristicCounters& positive,
                            const HeuristicCounters* complement) {
    if (!generator_.keepLookaheadCounters()) {
        // Nothing compares candidates, and all of them keep blank records:
        // the newest goes first, the others move back by one, the last
        // drops off a full list.
        if (count_ < capacity_) {
            ++count_;
            candidates_.emplace_back();
        } else if (candidates_.empty()) {
            // During a pass the count equals the length of the list, so an empty list that is also
            // full means a capacity of 0.
            return;
        }
        for (size_t i = candidates_.size() - 1; i > 0; --i) {
            candidates_[i].atom = candidates_[i - 1].atom;
            candidates_[i].negative = candidates_[i - 1].negative;
        }
        candidates_[0].atom = atom;
        candidates_[0].negative = negative;
        return;
    }
    LookaheadCandidate& c = scratch_;
    c.atom = atom;
    c.negative = negative;
    c.positive = positive;
    if (!complement)
        c.complement.reset();
    else if (c.complement)
        *c.complement = *complement;
    else
        c.complement = std::make_unique<HeuristicCounters>(*complement);
    if (candidates_.empty()) {
        if (count_ < capacity_) {
            candidates_.push_back(std::move(c));
            ++count_;
        }
        return;
    }
    // The list runs from best to worst, so one comparison with the last entry settles the common
    // case: a worse candidate is appended if there is room and dropped otherwise.
    if (compare(c, candidates_.back()) < 0) {
        if (count_ < capacity_) {
            candidates_.push_back(std::move(c));
            ++count_;
        }
        return;
    }
    auto at = candidates_.begin();
    while (at != candidates_.end() && compare(c, *at) < 0) ++at;
    // The new candidate goes before the first entry that it is not worse than, so among equals the
    // newest comes first. A full list then loses its last entry.
    candidates_.insert(at, std::move(c));
    if (count_ >= capacity_)
        candidates_.pop_back();
    else
        ++count_;
}

// Removes stale candidates from the front only; one further back stays until it reaches the front,
// where `advance` prunes again. The count is not lowered, as the next pass resets it.
void LookaheadCache::prune() {
    size_t drop = 0;
    while (drop < candidates_.size() && !stillCandidate(candidates_[drop])) ++drop;
    candidates_.erase(candidates_.begin(), candidates_.begin() + static_cast<std::ptrdiff_t>(drop));
}

// The list must not be empty, which holds after `run` or `advance` returned true without
// `exhausted_` being set.
GROUND_LITERAL LookaheadCache::firstLiteral() const {
    const LookaheadCandidate& c = candidates_.front();
    return {c.atom, c.negative};
}

// False when the complement's record beats the positive one at the first criterion that separates
// them. The two raw records are compared here, so the combination kinds play no part. A tie or a
// missing complement gives true.
bool LookaheadCache::firstSign() const {
    const LookaheadCandidate& c = candidates_.front();
    if (!canChooseComplement || !c.complement) return true;
    for (uint32_t n : generator_.criteria) {
        int d = compareByCriterion(generator_.criteria, n, c.positive, *c.complement);
        if (d > 0) return true;
        if (d < 0) return false;
    }
    return true;
}

// Drops the candidate just used and moves on to the next one that is still valid. When the cache
// runs dry a new look-ahead pass starts, so the result can be false for a contradiction, as with
// `run`. The list must not be empty on entry.
bool LookaheadCache::advance() {
    candidates_.erase(candidates_.begin());
    prune();
    if (candidates_.empty()) return run();
    return true;
}

}  // namespace zeb
