// The choice-point search: the initial propagation, the levels of choices
// with their two branches, answer-set candidates and the partial model checks
// interleaved with descent and backtracking.
//
// The levels live on an explicit stack, so the depth of nested choices is
// bounded by memory, not by the native stack. Each frame runs the steps that
// one level performs, in the same order as a recursive formulation would:
//   1. enter: level statistics, forward partial check, selection of the
//      first literal (or the candidate when none is left);
//   2. choose: take the first branch one level deeper (a new frame);
//   3. after the branch: undo it, then the backtracking check, the cost test,
//      the complement at this level and the next literal.
#include <memory>

#include "core/settings.h"
#include "search/lookahead.h"
#include "search/model_generator.h"
#include "search/model_checker.h"

namespace zeb {

namespace {

// The plain static order of possibly-true literals: per open rule with a
// true positive body its first undefined head atom, or (with negative
// literals) first its undefined negated body literals. With positive
// literals only, a MUST_BE_TRUE positive body atom counts as true.
struct PlainPtIterator {
    MODEL_GENERATOR* g = nullptr;
    const INTERPRETATION* I = nullptr;
    size_t rule = 0;
    size_t headPos = 0;
    size_t bodyPos = 0;
    bool inHead = false;
    bool exhausted = false;

    bool offer(size_t ri) {
        const GROUND_RULE& r = (*g->rules)[ri];
        if (negativePtLiterals ? r.openPositive != 0 : !hasNoUndefinedPositiveBodyLiteral(r)) return false;
        if (!negativePtLiterals || r.openNegative == 0) {
            if (!r.head) return false;
            for (size_t i = 0; i < r.head->size(); ++i)
                if (I->values[(*r.head)[i]] == UNDEFINED) {
                    rule = ri;
                    headPos = i;
                    inHead = true;
                    return true;
                }
            return false;
        }
        for (size_t i = r.body->negativeStart; i < r.body->size(); ++i)
            if (I->values[r.body->literals[i].id] == UNDEFINED) {
                rule = ri;
                bodyPos = i;
                inHead = false;
                return true;
            }
        return false;
    }

    void advance(bool restart) {
        size_t n = g->rules->size();
        for (size_t ri = rule; ri < n; ++ri)
            if ((*g->rules)[ri].state == 0 && offer(ri)) return;
        if (restart)
            for (size_t ri = 0; ri < n; ++ri)
                if ((*g->rules)[ri].state == 0 && offer(ri)) return;
        exhausted = true;
    }

    // The next undefined literal of the current rule after the current one,
    // in the same part of the rule; else the next rule's.
    void next() {
        const GROUND_RULE& r = (*g->rules)[rule];
        if (inHead) {
            for (size_t i = headPos + 1; i < r.head->size(); ++i)
                if (I->values[(*r.head)[i]] == UNDEFINED) {
                    headPos = i;
                    return;
                }
        } else {
            for (size_t i = bodyPos + 1; i < r.body->size(); ++i)
                if (I->values[r.body->literals[i].id] == UNDEFINED) {
                    bodyPos = i;
                    return;
                }
        }
        ++rule;
        advance(true);
    }

    GROUND_LITERAL literal() const {
        const GROUND_RULE& r = (*g->rules)[rule];
        if (inHead) return {(*r.head)[headPos], false};
        return {r.body->literals[bodyPos].id, true};
    }
};

enum class Phase { Enter, Choose, AfterChild, AfterChoice };

struct LevelFrame {
    Phase phase = Phase::Enter;
    bool firstFlag = false;
    PlainPtIterator plain;
    std::unique_ptr<LookaheadCache> cache;
    GROUND_LITERAL literal;
    bool sign = true;
    COST_VECTOR costBefore;
    size_t flaggedLength = 0;
};

}  // namespace

bool MODEL_GENERATOR::initialPropagation(INTERPRETATION& I) {
    if (!acceptEqualCost) {
        costBound = initialCostBound;
        if (boundedEnumeration) acceptEqualCost = true;
    }
    for (uint32_t a = 0; a < atomCount; ++a) {
        if (supportCount[a] != 0 || aggregateAtom[a]) continue;
        // Its aggregates learn it through the event.
        bool inBody = elementAtom[a] != 0;
        for (uint32_t part = OccurrenceTable::POSITIVE_BODY; part < OccurrenceTable::PARTS && !inBody; ++part)
            inBody = !occurrences.of(a, static_cast<OccurrenceTable::Part>(part)).empty();
        if (inBody)
            assignFalse(a);
        else
            I.set(a, FALSE);
    }
    for (GROUND_RULE& r : *rules)
        if (openLiterals(r) <= 1 && !propagateRule(r)) return false;
    if (!forwardOnly) {
        for (GROUND_CONSTRAINT& c : *constraints)
            if (c.openPositive + c.openNegative <= 1 && !propagateConstraint(c)) return false;
        for (GROUND_WEAK_CONSTRAINT& w : *weakConstraints)
            if (w.openPositive + w.openNegative == 1 && isViolationTooCostly(w, I.cost)) propagateConstraint(w);
    }
    return propagate(I);
}

void MODEL_GENERATOR::takeChoiceUndo(size_t flaggedLength) {
    --level;
    current->undoToMarker();
    ruleUndo.unwindTo(level);
    supportUndo.unwindTo(level);
    aggregateUndo.unwindTo(level);
    for (size_t i = flaggedLength; i < flaggedTrueList.size(); ++i) flaggedTrue[flaggedTrueList[i]] = 0;
    flaggedTrueList.resize(flaggedLength);
}

void MODEL_GENERATOR::search(INTERPRETATION& I) {
    std::vector<LevelFrame> frames;
    frames.emplace_back();
    // After looking for the next choice of a level: with one found it is made
    // next; with none left the candidate is handled and the level closes, or
    // chooses again when the closing made a literal possibly true (keeping
    // what the closing assigned).
    auto settleLevel = [&](LevelFrame& f, bool found) {
        if (found) {
            f.phase = Phase::Choose;
            return;
        }
        handleCandidate(I);
        if (resumeChoosing) {
            resumeChoosing = false;
            f.plain = PlainPtIterator{};
            f.phase = Phase::Enter;
            return;
        }
        frames.pop_back();
    };
    while (!frames.empty()) {
        LevelFrame& f = frames.back();
        switch (f.phase) {
            case Phase::Enter: {
                // Level statistics.
                uint32_t L = static_cast<uint32_t>(level);
                if (L > maxLevel) {
                    maxLevel = L;
                    if (statisticsLevel == 2) levelCounts.push_back(1);
                } else if (statisticsLevel == 2 && L >= 1 && L - 1 < levelCounts.size()) {
                    ++levelCounts[L - 1];
                }
                // Forward partial check, one third of the way from the last
                // passed backtracking check down to the last candidate.
                if ((flags & MODEL_CHECKS) && forwardPartialChecks && !flaggedTrueList.empty() && !gdg->isHCF()) {
                    uint32_t B = static_cast<uint32_t>(lastPassedCheckLevel);
                    uint32_t D = static_cast<uint32_t>(lastCandidateLevel);
                    uint32_t T = B + (D - B) / 3;
                    if (T > B && B != 0 && L == T) {
                        ++forwardChecks;
                        timers[6].start();
                        bool passed = callModelChecker(I, unfoundedSet, unfoundedSetRecorded);
                        timers[6].stop();
                        if (!passed) {
                            ++failedForwardChecks;
                            searchState = 2;
                            unfoundedRules.clear();
                            nextFlaggedTrueAtom(0, I);
                            frames.pop_back();
                            continue;
                        }
                    }
                }
                // Selection.
                timers[8].start();
                bool found;
                if (lookaheadHeuristic) {
                    f.cache = std::make_unique<LookaheadCache>(*this, I, static_cast<uint32_t>(ptCacheSize));
                    if (!f.cache->run()) {
                        ++lookaheadRunFailures;
                        timers[8].stop();
                        frames.pop_back();
                        continue;
                    }
                    found = !f.cache->empty();
                } else {
                    f.plain.g = this;
                    f.plain.I = &I;
                    f.plain.advance(false);
                    found = !f.plain.exhausted;
                    if (found) ++choicePoints;
                }
                timers[8].stop();
                settleLevel(f, found);
                continue;
            }
            case Phase::Choose: {
                if (lookaheadHeuristic) {
                    f.literal = f.cache->firstLiteral();
                    f.sign = f.cache->firstSign();
                } else {
                    f.literal = f.plain.literal();
                    f.sign = true;
                }
                if (!acceptEqualCost) f.costBefore = I.cost;
                // The first branch, one level deeper.
                I.pushChoiceMarkers();
                f.flaggedLength = flaggedTrueList.size();
                ++level;
                uint32_t a = f.literal.id;
                if (!f.literal.negated) {
                    if (f.sign) {
                        assignTrue(a);
                        flaggedTrue[a] = 1;
                        flaggedTrueList.push_back(a);
                    } else {
                        assignFalse(a);
                    }
                } else if (f.sign) {
                    assignFalse(a);
                } else {
                    assignMustBeTrue(a);
                }
                if (propagate(I)) {
                    if (!f.firstFlag) {
                        f.firstFlag = true;
                        ++internalChoicePoints;
                    }
                    f.phase = Phase::AfterChild;
                    frames.emplace_back();  // invalidates f
                    continue;
                }
                ++inconsistentChoices;
                takeChoiceUndo(f.flaggedLength);
                f.phase = Phase::AfterChoice;
                continue;
            }
            case Phase::AfterChild:
                if (searchState == 1) {  // stopped: no undo, the end of run unwinds
                    frames.pop_back();
                    continue;
                }
                takeChoiceUndo(f.flaggedLength);
                f.phase = Phase::AfterChoice;
                continue;
            case Phase::AfterChoice: {
                if (searchState == 1) {
                    frames.pop_back();
                    continue;
                }
                if (searchState == 2) {
                    // Backtracking partial check.
                    if ((flags & MODEL_CHECKS) && !flaggedTrueList.empty()) {
                        ++backtrackingChecks;
                        timers[6].start();
                        bool quick = false;
                        if (unfoundedSetRecorded &&
                            (isTrueForPropagation(I.values[unfoundedWitness]) ||
                             nextFlaggedTrueAtom(unfoundedWitness + 1, I))) {
                            timers[7].start();
                            if (unfoundedRules.empty())
                                quick = collectSupportingRules(unfoundedSet, I, *rules, unfoundedRules);
                            else
                                quick = isUnfoundedSet(unfoundedSet, I, *rules, unfoundedRules);
                            timers[7].stop();
                        }
                        if (quick) {
                            ++quickBacktrackingChecks;
                            timers[6].stop();
                            frames.pop_back();
                            continue;
                        }
                        bool passed = callModelChecker(I, unfoundedSet, unfoundedSetRecorded);
                        unfoundedRules.clear();
                        timers[6].stop();
                        if (!passed) {
                            frames.pop_back();
                            continue;
                        }
                        searchState = 0;
                        lastPassedCheckLevel = level;
                    } else {
                        searchState = 0;
                    }
                }
                // Cost test: nothing cheaper can follow when the bound is met.
                if (!acceptEqualCost) {
                    bool equal = true;
                    for (uint32_t i = I.cost.levels(); i-- > 0;)
                        if (I.cost[i] != costBound[i]) {
                            equal = false;
                            break;
                        }
                    if (equal) {
                        frames.pop_back();
                        continue;
                    }
                    if (f.costBefore.greater(costBound) && !pruneByCost(I)) {
                        frames.pop_back();
                        continue;
                    }
                }
                if (!takeOtherBranch(f.sign, f.literal, I)) {
                    frames.pop_back();
                    continue;
                }
                // Next literal.
                timers[8].start();
                bool found;
                if (lookaheadHeuristic) {
                    if (!f.cache->advance()) {
                        ++lookaheadRunFailures;
                        timers[8].stop();
                        frames.pop_back();
                        continue;
                    }
                    found = !f.cache->empty();
                } else {
                    f.plain.next();
                    found = !f.plain.exhausted;
                }
                timers[8].stop();
                settleLevel(f, found);
                continue;
            }
        }
    }
}

bool MODEL_GENERATOR::takeOtherBranch(bool sign, const GROUND_LITERAL& literal, INTERPRETATION& I) {
    uint32_t a = literal.id;
    uint8_t v = I.values[a];
    // The atom was undefined before the choice; only a cost pruning that ran
    // since may have decided it. Assigning it twice would count its events
    // twice, so a decided atom is kept when it agrees and is a contradiction
    // when it does not (the pruning's pending events are dropped then).
    if (sign != literal.negated) {
        if (v == FALSE) return propagate(I);
        if (v != UNDEFINED) {
            clearEventQueue();
            return false;
        }
        assignFalse(a);
    } else {
        if (isTrueForPropagation(v)) return propagate(I);
        if (v != UNDEFINED) {
            clearEventQueue();
            return false;
        }
        assignMustBeTrue(a);
    }
    return propagate(I);
}

void MODEL_GENERATOR::handleCandidate(INTERPRETATION& I) {
    ++candidates;
    lastCandidateLevel = level;
    if (!closeInterpretation(I)) {
        unfoundedSetRecorded = false;
        return;
    }
    timers[5].start();
    if ((flags & MODEL_CHECKS) && !flaggedTrueList.empty() && (flags & 5) != 5) {
        ++modelChecksRun;
        if (!callModelChecker(I, unfoundedSet, unfoundedSetRecorded)) {
            if (unfoundedSetRecorded) nextFlaggedTrueAtom(0, I);
            unfoundedRules.clear();
            searchState = 2;
        }
    }
    timers[5].stop();
    if (candidateCallback) {
        if (searchState == 2) return;
        timers[9].start();
        bool accepted = candidateCallback(this, callbackData, &I);
        timers[9].stop();
        if (!accepted) {
            searchState = 2;
            unfoundedSetRecorded = false;
        }
    }
    if (searchState == 2) return;
    answerSetFound(I);
    unfoundedSetRecorded = false;
}

// Falsifies the undefined atoms in id order. Each falsification may make a
// literal possibly true again (a rule whose negated body atom fell, an
// aggregate that now holds): then the closing stops, sets resumeChoosing,
// and the level chooses again instead of falsifying what could be derived.
// Must-be-true atoms are judged at the end, after the falsifications that
// may have confirmed them.
//
// The closing starts where the level's selection found no literal, so only
// the rules whose atoms changed since then can offer one: the atoms on the
// trail since the last look are the changes to examine.
bool MODEL_GENERATOR::closeInterpretation(INTERPRETATION& I) {
    bool first = true;
    size_t looked = I.trail.size();
    for (uint32_t a = 0; a < atomCount; ++a) {
        if (I.values[a] != UNDEFINED) continue;
        if (!first && literalLeftSince(I, looked)) {
            resumeChoosing = true;
            return false;
        }
        first = false;
        looked = I.trail.size();
        assignFalse(a);
        if (!propagate(I)) return false;
    }
    return I.mustBeTrueCount == 0;
}

bool MODEL_GENERATOR::literalLeftSince(const INTERPRETATION& I, size_t trailFrom) {
    PlainPtIterator plain;
    plain.g = this;
    plain.I = &I;
    auto offers = [&](uint32_t ri) {
        const GROUND_RULE& r = (*rules)[ri];
        if (r.state != 0) return false;
        return lookaheadHeuristic ? LookaheadCache::ruleOffersCandidate(*this, r, I) : plain.offer(ri);
    };
    for (size_t i = trailFrom; i < I.trail.size(); ++i) {
        if (I.trail[i].atom < 0) continue;  // a choice marker
        uint32_t b = static_cast<uint32_t>(I.trail[i].atom);
        const OccurrenceTable::AtomParts parts = occurrences.at(b);
        for (OccurrenceTable::Part part :
             {OccurrenceTable::HEAD, OccurrenceTable::POSITIVE_BODY, OccurrenceTable::NEGATIVE_BODY})
            for (uint32_t ri : parts[part])
                if (offers(ri)) return true;
    }
    return false;
}

bool MODEL_GENERATOR::callModelChecker(INTERPRETATION& I, std::vector<uint8_t>& unfoundedSetOut,
                                       bool& unfoundedSetFound) {
    bool trail = I.trailEnabled;
    I.trailEnabled = false;
    bool passed = checkModel(I, *rules, (flags & ASSUME_HCF) != 0, *gdg, flaggedTrue, unfoundedSetOut,
                             unfoundedSetFound);
    I.trailEnabled = trail;
    return passed;
}

bool MODEL_GENERATOR::nextFlaggedTrueAtom(uint32_t from, INTERPRETATION& I) {
    for (uint32_t a = from; a < atomCount; ++a)
        if (unfoundedSet[a] && isTrueForPropagation(I.values[a])) {
            unfoundedWitness = a;
            return true;
        }
    return false;
}

}  // namespace zeb
