// The look-ahead of the search: at a choice point each candidate literal is
// assumed, propagated and taken back; what it caused is summarised in a
// HeuristicCounters record, and the most promising candidates are kept in a
// small cache ordered by the heuristic criteria (--heuristic=) and their
// combinations of a literal's counters with its complement's
// (--combineheuristic=).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/ground_program.h"
#include "search/model_generator.h"

namespace zeb {

struct INTERPRETATION;

// Record arithmetic, 32-bit with wrap-around on the counters.
HeuristicCounters addCounters(const HeuristicCounters& x, const HeuristicCounters& y);
HeuristicCounters multiplyCounters(const HeuristicCounters& x, const HeuristicCounters& y);
HeuristicCounters addScalar(const HeuristicCounters& x, uint32_t n);
// Counters times n; the cost entries of the first min(n, levels) levels
// become 0.
HeuristicCounters scaleCounters(const HeuristicCounters& x, uint32_t n);

// Whether a criterion number (1000 + i reverses criterion i) is known.
bool isValidCriterion(uint32_t n);
// Whether a criterion of the list reads the counts of satisfied rules and
// constraints (c6, c7): 6, 12, 15 and 16, in either direction.
bool criteriaReadSatisfiedCounts(const std::vector<uint32_t>& criteria);
// Refuses the first unknown criterion of the list with its message and
// status 1.
void refuseInvalidCriteria(const std::vector<uint32_t>& criteria);

// Positive: a is preferred; negative: b; 0: a tie.
int compareByCriterion(const std::vector<uint32_t>& criteria, uint32_t n, const HeuristicCounters& a,
                       const HeuristicCounters& b);
int compareComposite(const HeuristicCounters& a, const HeuristicCounters& b);
int32_t combineValues(uint32_t k, int32_t a, int32_t b);

struct LookaheadCandidate {
    uint32_t atom = 0;
    bool negative = false;
    HeuristicCounters positive;
    std::unique_ptr<HeuristicCounters> complement;  // present when complement counters are gathered

    LookaheadCandidate() = default;
    LookaheadCandidate(const LookaheadCandidate& o);
    LookaheadCandidate& operator=(const LookaheadCandidate& o);
    LookaheadCandidate(LookaheadCandidate&&) noexcept = default;
    LookaheadCandidate& operator=(LookaheadCandidate&&) noexcept = default;
};

HeuristicCounters combineCounters(const std::vector<uint32_t>& criteria, uint32_t k, const LookaheadCandidate& x);
bool criterionGate(const std::vector<uint32_t>& criteria, uint32_t k, const LookaheadCandidate& p,
                   const LookaheadCandidate& q);
int compareCandidates(const std::vector<uint32_t>& criteria, uint32_t n, uint32_t k, const LookaheadCandidate& p,
                      const LookaheadCandidate& q);

class LookaheadCache {
public:
    // A capacity of 0 keeps one candidate.
    LookaheadCache(MODEL_GENERATOR& generator, INTERPRETATION& I, uint32_t capacity)
        : generator_(generator), interpretation_(I), capacity_(capacity == 0 ? 1 : capacity) {}

    // Look-ahead passes until candidates are ready or none is left; false
    // when the interpretation proved inconsistent.
    bool run();
    bool empty() const { return candidates_.empty(); }
    // The first candidate and the sign to choose it with.
    GROUND_LITERAL firstLiteral() const;
    bool firstSign() const;
    // Drops the first candidate and those no longer possibly true; runs the
    // look-ahead again when none is left. False when that run failed.
    bool advance();

    // Whether an open rule makes one of its atoms a candidate literal of a
    // look-ahead pass (the atom-wise tests of the pass, seen from the rule).
    static bool ruleOffersCandidate(const MODEL_GENERATOR& g, const GROUND_RULE& r, const INTERPRETATION& I);

    // The steps, open for tests.
    bool lookaheadAll();
    bool lookaheadLiteral(uint32_t atom, bool negative);
    void insert(uint32_t atom, bool negative, const HeuristicCounters& positive,
                const HeuristicCounters* complement);
    void prune();
    const std::vector<LookaheadCandidate>& candidates() const { return candidates_; }
    bool exhausted() const { return exhausted_; }

private:
    // Positive: a is better than b.
    int compare(const LookaheadCandidate& a, const LookaheadCandidate& b) const;
    bool stillCandidate(const LookaheadCandidate& c) const;
    bool negativeCandidate(uint32_t atom) const { return negativeCandidateOf(generator_, atom); }
    bool positiveHeadCandidate(uint32_t atom) const { return positiveHeadCandidateOf(generator_, atom); }
    static bool negativeCandidateOf(const MODEL_GENERATOR& g, uint32_t atom);
    // With --pospts: a is a head atom of an open rule without an undefined
    // positive body literal.
    static bool positiveHeadCandidateOf(const MODEL_GENERATOR& g, uint32_t atom);

    MODEL_GENERATOR& generator_;
    INTERPRETATION& interpretation_;
    bool exhausted_ = false;
    std::vector<LookaheadCandidate> candidates_;  // best first
    LookaheadCandidate scratch_;                  // the candidate being inserted
    uint32_t capacity_;
    uint32_t count_ = 0;
    uint32_t evaluated_ = 0, failed_ = 0;
    bool firstOfCall_ = true;
};

}  // namespace zeb
