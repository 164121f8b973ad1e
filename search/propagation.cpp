// Unit propagation of rules, integrity constraints and weak constraints with
// support bookkeeping: events are drained in arrival order, each touching
// only the occurrence lists of its atom.
// The rule vector does not change size while propagating: handlers hold its
// data pointer.
#include "core/errors.h"
#include "search/lean_lookahead.h"
#include "search/model_generator.h"

namespace zeb {

// The parts of an atom's occurrences that hold literal (atom, negated).
static OccurrenceTable::Part constraintPart(bool negated) {
    return negated ? OccurrenceTable::NEGATIVE_CONSTRAINT : OccurrenceTable::POSITIVE_CONSTRAINT;
}
static OccurrenceTable::Part weakPart(bool negated) {
    return negated ? OccurrenceTable::NEGATIVE_WEAK : OccurrenceTable::POSITIVE_WEAK;
}

// ---- assignments ----

// ---- the loop ----

bool MODEL_GENERATOR::propagate(INTERPRETATION& /*I*/) {
    // A contradiction can leave events and component checks queued that belong to the failed
    // assignment. Both queues are emptied before false goes back, or the next call would start
    // with them.
    auto fail = [this] {
        eventQueue.clear();
        if (checkComponents) resetComponentQueue();
        return false;
    };
    // Each round drains the events first, then checks the flagged components, then prunes by cost.
    // The last two steps can assign atoms and so queue new events, which is why the round repeats
    // until the event queue is still empty at its end.
    for (;;) {
        // Cleared per round, so that the scan of all weak constraints below runs only when
        // weakConstraintStep has added a cost in this round.
        costIncreased = false;
        while (!eventQueue.empty()) {
            Event e = eventQueue.front();
            eventQueue.pop_front();
            bool ok = true;
            switch (e.kind) {
                // Kind 1 is false, 2 must be true, 4 a must-be-true atom confirmed, the rest true.
                // The SIMPLE bits choose a shorter handler that leaves out most occurrence parts,
                // so a bit may be set only for an atom where the full handler would find nothing
                // more to do.
                case 1: ok = (simpleEvents[e.atom] & SIMPLE_FALSE) ? headAtomFalse(e.atom) : onFalse(e.atom); break;
                case 2: ok = onMustBeTrue(e.atom); break;
                case 4: ok = onConfirmedTrue(e.atom); break;
                default: ok = (simpleEvents[e.atom] & SIMPLE_TRUE) ? headAtomTrue(e.atom) : onTrue(e.atom); break;
            }
            if (!ok) return fail();
        }
        if (checkComponents) {
            while (!componentQueue.empty()) {
                uint32_t k = componentQueue.front();
                componentQueue.pop_front();
                // The mark goes before the check runs, so the component no longer counts as queued
                // while its own check is working.
                componentQueued[k] = 0;
                if (!checkComponentSupport(k)) return fail();
            }
        }
        if (!forwardOnly && costIncreased) pruneByCost(*current);
        if (eventQueue.empty()) return true;
    }
}

// ---- rule state changes ----

// The reaction to a head atom losing a supporting rule.
[[gnu::always_inline]] inline bool MODEL_GENERATOR::reactToSupportCount(uint32_t a, uint32_t count) {
    // The count passed in is the one after the decrement. A false atom needs no support and falls
    // through every case; the cases 2 and 3 touch nothing but the counters.
    uint8_t v = current->values[a];
    switch (count) {
        case 0:
            // No rule can support the atom any more: an undefined atom is
            // false, a true one (also a chosen atom whose own rule just lost
            // its body, as in a :- not a) is a contradiction.
            if (v == UNDEFINED) assignFalse(a);
            else if (isTrueForPropagation(v)) return false;
            break;
        case 1:
            // One rule is left that can support a true atom, so what that rule needs is looked at
            // now; an undefined atom can still become false and is left alone.
            if (isTrueForPropagation(v)) return checkSupport(a);
            break;
        case 2:
            if (v == MUST_BE_TRUE) {
                ++counters.c[4];
                ++counters.c[2];
            }
            break;
        case 3:
            if (v == MUST_BE_TRUE) ++counters.c[5];
            break;
        default:
            break;
    }
    return true;
}

// A rule that is not open stops supporting its supported head atom. The
// rule counted once for every head position holding that atom, so an atom
// written twice in the head loses two counts.
bool MODEL_GENERATOR::dropSupportedHead(GROUND_RULE& r) {
    // The field holds the head position plus one, so that 0 can mean that the rule supports no
    // particular head atom.
    if (r.supportedHead == 0) return true;
    uint32_t s = (*r.head)[r.supportedHead - 1];
    uint32_t count = 0;
    // For the head {a, b, a} with supportedHead 1, s is a and the loop takes two counts from it;
    // the count tested below is the one after the last decrement. At zero a true atom has lost its
    // last support, which is a contradiction.
    for (uint32_t h : *r.head)
        if (h == s) count = decrementSupport(s);
    if (checkComponents) flagComponent(atomComponent[s]);
    if (count == 0) return false;
    setField(r.supportedHead, 0);
    return true;
}

// The state is two bits: 1 says that the body is false, 2 that a head atom is true, so 0 is an
// open rule and 3 is both. This handler moves 0 to 1 and 2 to 3; calling it again for a second
// false literal finds bit 1 set and takes no support twice.
[[gnu::always_inline]] inline bool MODEL_GENERATOR::ruleBodyFalse(GROUND_RULE& r) {
    if (checkComponents) dropSourcesOf(r);
    if (r.state == 0) {
        ++counters.c[6];
        if (r.openHead == 0 || hasNoUndecidedBodyLiteral(r)) ++counters.c[7];
        setField(r.state, 1);
        if (r.head)
            for (uint32_t a : *r.head) {
                // The decrement comes before the test for a false atom, so that the count stays
                // right for it too. Skipping the reaction loses nothing, as reactToSupportCount
                // does nothing for a false atom.
                uint32_t count = decrementSupport(a);
                if (checkComponents) {
                    if (current->values[a] == FALSE) continue;
                    flagComponent(atomComponent[a]);
                }
                if (!reactToSupportCount(a, count)) return false;
            }
    } else if (r.state == 2) {
        setField(r.state, 3);
    }
    // A rule that was open has supportedHead 0 and passes straight through. One that was in state
    // 2 had already withdrawn its support from the other head atoms, so only the atom recorded in
    // supportedHead has counts left to lose.
    return dropSupportedHead(r);
}

// The first true head atom moves an open rule to state 2: the rule can now support that atom
// alone, so every other head atom loses a count. A second, different true atom then ends the
// support of the first as well, through dropSupportedHead.
[[gnu::always_inline]] inline bool MODEL_GENERATOR::ruleHeadTrue(GROUND_RULE& r, uint32_t atom) {
    if (r.state == 0) {
        ++counters.c[6];
        if (r.openHead == 0 || hasNoUndecidedBodyLiteral(r)) ++counters.c[7];
        setField(r.state, 2);
        // c[10] goes up when a rule has both a true head atom and no open body literal left. If
        // the body is completed later, the handlers that lower the open counts do the same step
        // for state 2, so whichever half comes last does the counting.
        if (r.openPositive == 0 && r.openNegative == 0 && !r.noCheck) ++counters.c[10];
        const std::vector<uint32_t>& head = *r.head;
        for (uint32_t pos = 0; pos < head.size(); ++pos) {
            uint32_t h = head[pos];
            if (h == atom) {
                // Only the first position is kept: for the head {b, a, a} and atom a the field
                // becomes 2. The other a is passed over too, so a keeps both of its counts, which
                // dropSupportedHead later removes together.
                if (r.supportedHead == 0) setField(r.supportedHead, pos + 1);
                continue;
            }
            uint32_t count = decrementSupport(h);
            if (checkComponents) {
                if (current->values[h] == FALSE) continue;
                flagComponent(atomComponent[h]);
            }
            if (!reactToSupportCount(h, count)) return false;
        }
        return true;
    }
    // The support was withdrawn from the whole head when the body became false, so only the state
    // changes here.
    if (r.state == 1) {
        setField(r.state, 3);
        return true;
    }
    // An atom written twice in the head reaches the rule twice; only another
    // true atom ends the support (a rule with two true head atoms supports
    // neither).
    if (r.supportedHead != 0 && (*r.head)[r.supportedHead - 1] == atom) return true;
    return dropSupportedHead(r);
}

// ---- events ----

void MODEL_GENERATOR::raiseCostB(const GROUND_WEAK_CONSTRAINT& w) {
    if (counters.costB.levels() > 0) counters.costB.add(static_cast<uint32_t>(w.level.integer), w.weight.integer);
}

// Used when constraints keep their satisfied flag up to date. The flag makes a second literal that
// turns false harmless: the counters rise once, and closeCountedConstraints stops lowering the
// open counts of this constraint.
void MODEL_GENERATOR::satisfyCountedConstraints(Slice constraintIds) {
    std::vector<GROUND_CONSTRAINT>& cs = *constraints;
    for (uint32_t ci : constraintIds) {
        GROUND_CONSTRAINT& c = cs[ci];
        if (c.satisfied) continue;
        setField(c.satisfied, 1);
        ++counters.c[6];
        ++counters.c[7];
    }
}

// A false literal means the weight can no longer be incurred. The flag sees to it that costB
// receives the weight once, however many literals of the constraint turn false.
void MODEL_GENERATOR::satisfyWeakConstraints(Slice weakIds) {
    for (uint32_t wi : weakIds) {
        GROUND_WEAK_CONSTRAINT& w = (*weakConstraints)[wi];
        if (w.satisfied) continue;
        setField(w.satisfied, 1);
        raiseCostB(w);
    }
}

// Most atoms occur in no weak constraint, and under lazy constraints a
// satisfied integrity constraint is not visited: the common case is two
// empty slices, tested inline.
[[gnu::always_inline]] inline void MODEL_GENERATOR::satisfyStatements(const OccurrenceTable::AtomParts& parts,
                                                                   bool negated) {
    if (!lazyConstraints && parts.has(constraintPart(negated))) satisfyCountedConstraints(parts[constraintPart(negated)]);
    if (parts.has(weakPart(negated))) satisfyWeakConstraints(parts[weakPart(negated)]);
}

// A packed entry is one of two things. With CONSTRAINT_RECORD clear it is the other literal
// itself, atom times two plus one if negated: 13 is atom 6 negated, so an undefined atom 6 becomes
// MUST_BE_TRUE and a false one is a violation. With the bit set, the rest is an index into the
// constraints.
bool MODEL_GENERATOR::closeConstraintLiterals(Slice entries, bool negated) {
    std::vector<GROUND_CONSTRAINT>& cs = *constraints;
    const std::vector<uint8_t>& v = current->values;
    for (uint32_t e : entries) {
        if (!(e & CONSTRAINT_RECORD)) {
            // A constraint of two literals whose other literal is e: unless
            // that one is false it must become false; when it is true as
            // well, the constraint is violated.
            uint32_t other = e >> 1;
            bool otherNegated = e & 1;
            uint8_t value = v[other];
            if (otherNegated ? isTrueForPropagation(value) : value == FALSE) continue;
            if (value != UNDEFINED) return false;
            // Under forwardOnly a violation is still reported by the line above, but nothing is
            // derived from the literals of a constraint.
            if (forwardOnly) continue;
            if (otherNegated)
                assignMustBeTrue(other);
            else
                assignFalse(other);
            continue;
        }
        if (!closeLazyConstraint(cs[e & ~CONSTRAINT_RECORD], negated)) return false;
    }
    return true;
}

// The cheap test comes first: the literals are scanned only when at most one is left that has not
// been counted as true. Since false literals stay in the counts, the scan for one must come before
// propagateConstraint, which would otherwise treat a satisfied constraint as unit.
bool MODEL_GENERATOR::closeLazyConstraint(GROUND_CONSTRAINT& c, bool negated) {
    uint32_t& open = negated ? c.openNegative : c.openPositive;
    setField(open, open - 1);
    return c.openPositive + c.openNegative > 1 || isConstraintSatisfied(c) || propagateConstraint(c);
}

// Reads entries that are plain constraint indexes, unlike closeConstraintLiterals. A binary
// constraint under lazyConstraints is judged from the atom values alone, so its open counts are
// not kept and must not be relied on.
bool MODEL_GENERATOR::closeCountedConstraints(Slice constraintIds, bool negated) {
    std::vector<GROUND_CONSTRAINT>& cs = *constraints;
    if (lazyConstraints) {
        // The counts are the literals not yet true; whether a false literal
        // satisfies the constraint is asked only when one is left.
        for (uint32_t ci : constraintIds) {
            GROUND_CONSTRAINT& c = cs[ci];
            if (!(isBinary(c) ? propagateBinaryConstraint(c) : closeLazyConstraint(c, negated))) return false;
        }
        return true;
    }
    for (uint32_t ci : constraintIds) {
        GROUND_CONSTRAINT& c = cs[ci];
        if (c.satisfied) continue;
        uint32_t& open = negated ? c.openNegative : c.openPositive;
        setField(open, open - 1);
        // With one literal open propagateConstraint makes it fail; with none open it returns
        // false, and that is the violation.
        if (c.openPositive + c.openNegative <= 1 && !propagateConstraint(c)) return false;
    }
    return true;
}

// A violated weak constraint is no contradiction in itself. False comes back only when
// weakConstraintStep finds the accumulated cost beyond the bound.
bool MODEL_GENERATOR::closeWeakConstraints(Slice weakIds, bool negated) {
    for (uint32_t wi : weakIds) {
        GROUND_WEAK_CONSTRAINT& w = (*weakConstraints)[wi];
        if (w.satisfied) continue;
        uint32_t& open = negated ? w.openNegative : w.openPositive;
        setField(open, open - 1);
        if (!weakConstraintStep(w)) return false;
    }
    return true;
}

[[gnu::always_inline]] inline bool MODEL_GENERATOR::closeStatementLiterals(const OccurrenceTable::AtomParts& parts,
                                                                        bool negated) {
    if (parts.has(constraintPart(negated))) {
        const Slice constraintEntries = parts[constraintPart(negated)];
        // The two readers interpret the same words differently, so the choice must agree with how
        // the occurrence table was filled. Packed entries are read only when both flags are set.
        if (lazyConstraints && constraintsPacked ? !closeConstraintLiterals(constraintEntries, negated)
                                                 : !closeCountedConstraints(constraintEntries, negated))
            return false;
    }
    return !parts.has(weakPart(negated)) || closeWeakConstraints(parts[weakPart(negated)], negated);
}

// An atom marked in neither array passes through. The three aggregate functions called here are
// the entry points in search/pending_search.cpp that end the run with an internal error.
bool MODEL_GENERATOR::aggregateEvent(uint32_t a, bool mustBeTrue) {
    if (forwardOnly) return true;
    if (aggregateAtom[a]) {
        if (mustBeTrue)
            aggregateMustBeTrue(a);
        else
            aggregateFalse(a);
        return true;
    }
    return !elementAtom[a] || updateAggregateElements(a, mustBeTrue);
}

// With negated false the atom has become false and the bodies holding it positively fail; with
// negated true it has become true or must be true and the bodies holding its negation fail. The
// same event also satisfies the constraints that contain the failed literal.
[[gnu::always_inline]] inline bool MODEL_GENERATOR::falsifyBodies(const OccurrenceTable::AtomParts& parts,
                                                               bool negated) {
    GROUND_RULE* const rs = rules->data();
    const OccurrenceTable::Part bodies = negated ? OccurrenceTable::NEGATIVE_BODY : OccurrenceTable::POSITIVE_BODY;
    if (parts.has(bodies)) {
        for (uint32_t ri : parts[bodies])
            if (!ruleBodyFalse(rs[ri])) return false;
    }
    satisfyStatements(parts, negated);
    return true;
}

// The literals that became false are handled first, then the ones that became true. Bodies already
// falsified therefore carry bit 1 and are skipped when the open negative literals are counted
// down.
bool MODEL_GENERATOR::onFalse(uint32_t a) {
    const OccurrenceTable::AtomParts parts = occurrences.at(a);
    GROUND_RULE* const rs = rules->data();
    if (!aggregateEvent(a, false)) return false;
    if (!falsifyBodies(parts, false)) return false;
    if (parts.has(OccurrenceTable::NEGATIVE_BODY)) {
        for (uint32_t ri : parts[OccurrenceTable::NEGATIVE_BODY]) {
            GROUND_RULE& r = rs[ri];
            // Counts of a rule with a false body are no longer kept. In state 2 they still are,
            // because c[10] depends on seeing them reach zero.
            if (r.state & 1) continue;
            setField(r.openNegative, r.openNegative - 1);
            if (r.state == 2) {
                if (r.openNegative == 0 && r.openPositive == 0 && !r.noCheck) ++counters.c[10];
            } else if (r.state == 0) {
                if (openLiterals(r) <= 1) {
                    // At most one open literal is left, so the rule either derives something or is
                    // contradicted. The other branch covers a rule with several open head atoms
                    // whose body is entirely true: a must-be-true head atom may then be confirmed.
                    if (!propagateRule(r)) return false;
                } else if (r.mustHead > 0 && r.openPositive == 0 && r.openNegative == 0 && !forwardOnly) {
                    if (!confirmMustBeTrueHead(r, *current)) return false;
                }
                if (hasNoUndecidedBodyLiteral(r)) ++counters.c[8];
            }
        }
    }
    if (parts.has(OccurrenceTable::HEAD) && !openHeadsLose(parts[OccurrenceTable::HEAD])) return false;
    return closeStatementLiterals(parts, true);
}

// openHead counts the head atoms not yet processed as false, so must-be-true ones are included. It
// is kept only while the rule is open; once it is 0 the body has to fail, and fireRule looks for
// the literal to falsify.
[[gnu::always_inline]] inline bool MODEL_GENERATOR::openHeadsLose(Slice heads) {
    GROUND_RULE* const rs = rules->data();
    for (uint32_t ri : heads) {
        GROUND_RULE& r = rs[ri];
        if (r.state != 0) continue;
        setField(r.openHead, r.openHead - 1);
        if (openLiterals(r) <= 1 && !fireRule(r)) return false;
        if (r.openHead == 0) ++counters.c[8];
    }
    return true;
}

// The short form of onFalse visits the head occurrences and nothing else: no bodies, constraints,
// weak constraints or aggregates.
bool MODEL_GENERATOR::headAtomFalse(uint32_t a) {
    return !occurrences.has(a, OccurrenceTable::HEAD) || openHeadsLose(occurrences.of(a, OccurrenceTable::HEAD));
}

// The atom has to be true but no rule supports it yet. Negated bodies fail and constraints count
// it as true right away, while its head rules stay open with mustHead raised. onConfirmedTrue or a
// conflict settles the rest, and must not repeat what is done here.
bool MODEL_GENERATOR::onMustBeTrue(uint32_t a) {
    const OccurrenceTable::AtomParts parts = occurrences.at(a);
    GROUND_RULE* const rs = rules->data();
    if (checkComponents) dropBlockedSources(a);
    if (!aggregateEvent(a, true)) return false;
    if (!falsifyBodies(parts, true)) return false;
    // Tested after falsifyBodies, because a body that failed there may belong to a rule for this
    // very atom and have lowered its count, for example from 2 to 1.
    if (supportCount[a] == 1 && !checkSupport(a)) return false;
    if (parts.has(OccurrenceTable::HEAD)) {
        for (uint32_t ri : parts[OccurrenceTable::HEAD]) {
            GROUND_RULE& r = rs[ri];
            if (r.state != 0) continue;
            setField(r.mustHead, r.mustHead + 1);
            if (r.openPositive == 0 && r.openNegative == 0 && !forwardOnly && !confirmMustBeTrueHead(r, *current))
                return false;
        }
    }
    if (parts.has(OccurrenceTable::POSITIVE_BODY)) {
        for (uint32_t ri : parts[OccurrenceTable::POSITIVE_BODY]) {
            GROUND_RULE& r = rs[ri];
            if (r.state != 0) continue;
            // openPositive is left as it is; the difference openPositive - mustPositive is the
            // number of undecided positive literals. With 2 open and this one now must be true,
            // one is undecided.
            setField(r.mustPositive, r.mustPositive + 1);
            if (openLiterals(r) <= 1 && !propagateRule(r)) return false;
            if (hasNoUndecidedBodyLiteral(r)) ++counters.c[8];
        }
    }
    return closeStatementLiterals(parts, false);
}

// Atom a became true: the rules with it in the head are satisfied.
[[gnu::always_inline]] inline bool MODEL_GENERATOR::headsTrue(const OccurrenceTable::AtomParts& parts, uint32_t a) {
    if (!parts.has(OccurrenceTable::HEAD)) return true;
    GROUND_RULE* const rs = rules->data();
    for (uint32_t ri : parts[OccurrenceTable::HEAD])
        if (!ruleHeadTrue(rs[ri], a)) return false;
    return true;
}

// Atom a became true (Confirmed: it was MUST_BE_TRUE, which the rules with
// it in the positive body counted as decided): those rules whose body is not
// false lose an open positive literal.
template <bool Confirmed>
[[gnu::always_inline]] inline bool MODEL_GENERATOR::positiveBodiesTrue(const OccurrenceTable::AtomParts& parts) {
    if (!parts.has(OccurrenceTable::POSITIVE_BODY)) return true;
    GROUND_RULE* const rs = rules->data();
    for (uint32_t ri : parts[OccurrenceTable::POSITIVE_BODY]) {
        GROUND_RULE& r = rs[ri];
        if (r.state & 1) continue;
        // Unlike mustPositive, which is used only while the rule is open, this count also goes on
        // in state 2, so that the completed body is noticed.
        setField(r.openPositive, r.openPositive - 1);
        if (r.state == 2) {
            if (r.openPositive == 0 && r.openNegative == 0 && !r.noCheck) ++counters.c[10];
            continue;
        }
        // Both counts fall together, so the undecided number stays the same, 2 - 1 becoming 1 - 0.
        // The rule is still looked at again below, because with mustPositive at 0 it may now
        // support its head instead of merely requiring it.
        if (Confirmed) setField(r.mustPositive, r.mustPositive - 1);
        if (openLiterals(r) <= 1) {
            if (!propagateRule(r)) return false;
        } else if (r.mustHead > 0 && r.openPositive == 0 && r.openNegative == 0 && !forwardOnly) {
            if (!confirmMustBeTrueHead(r, *current)) return false;
        }
        // A confirmed atom was already decided as MUST_BE_TRUE, and onMustBeTrue counted the rule
        // then; counting here again would add it twice.
        if (!Confirmed && r.state == 0 && hasNoUndecidedBodyLiteral(r)) ++counters.c[8];
    }
    return true;
}

// Does only what onMustBeTrue had to leave open: satisfying the head rules and giving support
// through positive bodies. Negated bodies and constraints were dealt with when the atom became
// MUST_BE_TRUE.
bool MODEL_GENERATOR::onConfirmedTrue(uint32_t a) {
    const OccurrenceTable::AtomParts parts = occurrences.at(a);
    if (!headsTrue(parts, a)) return false;
    if (supportCount[a] == 1 && !checkSupport(a)) return false;
    return positiveBodiesTrue<true>(parts);
}

// Combines the work of the two-step path for an atom that goes to TRUE directly. Negated bodies
// fail before headsTrue runs, so a rule such as a :- not a is already in state 1 and is not
// recorded as supporting a.
bool MODEL_GENERATOR::onTrue(uint32_t a) {
    const OccurrenceTable::AtomParts parts = occurrences.at(a);
    GROUND_RULE* const rs = rules->data();
    if (checkComponents) dropBlockedSources(a);
    if (!forwardOnly && elementAtom[a] && !updateAggregateElements(a, true)) return false;
    if (parts.has(OccurrenceTable::NEGATIVE_BODY)) {
        for (uint32_t ri : parts[OccurrenceTable::NEGATIVE_BODY])
            if (!ruleBodyFalse(rs[ri])) return false;
    }
    if (!headsTrue(parts, a)) return false;
    satisfyStatements(parts, true);
    if (supportCount[a] == 1 && !checkSupport(a)) return false;
    if (!positiveBodiesTrue<false>(parts)) return false;
    return closeStatementLiterals(parts, false);
}

// The short form of onTrue hands the constraint entries to closeConstraintLiterals without asking
// constraintsPacked, so it needs a table with packed entries. Bodies and weak constraints are not
// visited.
bool MODEL_GENERATOR::headAtomTrue(uint32_t a) {
    const OccurrenceTable::AtomParts parts = occurrences.at(a);
    if (!headsTrue(parts, a)) return false;
    if (supportCount[a] == 1 && !checkSupport(a)) return false;
    return !parts.has(OccurrenceTable::POSITIVE_CONSTRAINT) ||
           closeConstraintLiterals(parts[OccurrenceTable::POSITIVE_CONSTRAINT], false);
}

// ---- unit rules ----

bool MODEL_GENERATOR::propagateRule(GROUND_RULE& r) { return fireRule(r); }

// Expects at most one open literal in the rule. For h :- a with a MUST_BE_TRUE, openPositive and
// mustPositive are both 1, so h becomes MUST_BE_TRUE; when a is confirmed both are 0, and the
// second call confirms h. The counts trail the values while events wait, so the loops may find no
// atom to assign, and the waiting event decides.
[[gnu::always_inline]] inline bool MODEL_GENERATOR::fireRule(GROUND_RULE& r) {
    const uint8_t* const v = current->values.data();
    const bool mustBody = r.mustPositive != 0;
    if (r.openHead == 1) {
        // The first open head atom: without a must-be-true body atom the rule
        // supports it (an undefined one becomes TRUE, a must-be-true one is
        // confirmed); with one it must be true.
        for (uint32_t h : *r.head) {
            uint8_t x = v[h];
            if (x == UNDEFINED) {
                if (mustBody)
                    assignMustBeTrue(h);
                else
                    assignTrue(h);
                break;
            }
            if (x == MUST_BE_TRUE) {
                if (!mustBody) confirmTrue(h);
                break;
            }
        }
        return true;
    }
    // The last open body literal must fail: a positive one becomes false, a
    // negated one's atom must become true.
    bool positive;
    // Three open positive literals of which two must be true leave one undecided. If no literal of
    // either sign is undecided, the whole body holds with no open head atom, and the rule is
    // violated.
    if (r.openPositive - r.mustPositive == 1)
        positive = true;
    else if (r.openNegative == 1)
        positive = false;
    else
        return false;
    // Placed after the test for a violation, so that forwardOnly suppresses the derivation but not
    // the contradiction.
    if (forwardOnly) return true;
    const GROUND_CONJUNCTION& body = *r.body;
    // Positive literals occupy the positions before negativeStart, negated ones the positions from
    // there on.
    const size_t from = positive ? 0 : body.negativeStart, to = positive ? body.negativeStart : body.size();
    for (size_t i = from; i < to; ++i) {
        uint32_t b = body.literals[i].id;
        if (v[b] != UNDEFINED) continue;
        if (positive)
            assignFalse(b);
        else
            assignMustBeTrue(b);
        break;
    }
    return true;
}

// Needs openPositive + openNegative to be at most 1, and returns false exactly when both are 0.
// The one literal still counted may already have a value whose event is waiting; then nothing is
// assigned, and the verdict falls when that event lowers the count.
template <class C>
bool MODEL_GENERATOR::propagateConstraint(C& c) {
    const std::vector<uint8_t>& v = current->values;
    const GROUND_CONJUNCTION& body = c.body;
    if (c.openPositive == 1) {
        if (!forwardOnly)
            for (size_t i = 0; i < body.negativeStart; ++i)
                if (v[body.literals[i].id] == UNDEFINED) {
                    assignFalse(body.literals[i].id);
                    break;
                }
        return true;
    }
    if (c.openNegative == 1) {
        if (!forwardOnly)
            for (size_t i = body.negativeStart; i < body.size(); ++i)
                if (v[body.literals[i].id] == UNDEFINED) {
                    assignMustBeTrue(body.literals[i].id);
                    break;
                }
        return true;
    }
    return false;
}
template bool MODEL_GENERATOR::propagateConstraint(GROUND_CONSTRAINT&);
template bool MODEL_GENERATOR::propagateConstraint(GROUND_WEAK_CONSTRAINT&);

// A literal of the binary constraint became true: unless the other one is
// false, it must become false (a positive literal's atom FALSE, a negated
// one's MUST_BE_TRUE); when it is true as well, the constraint is violated.
// The same as counting the open literals down to one, without the counts.
bool MODEL_GENERATOR::propagateBinaryConstraint(const GROUND_CONSTRAINT& c) {
    const std::vector<uint8_t>& v = current->values;
    const GROUND_CONJUNCTION& body = c.body;
    uint8_t values[2] = {v[body.literals[0].id], v[body.literals[1].id]};
    for (size_t i = 0; i < 2; ++i)
        if (i < body.negativeStart ? values[i] == FALSE : isTrueForPropagation(values[i])) return true;
    bool open0 = values[0] == UNDEFINED, open1 = values[1] == UNDEFINED;
    if (open0 == open1) return open0;  // both true: violated; both open: nothing yet
    if (forwardOnly) return true;
    // For the body a, not b with a true and b undefined, i is 1, which is not below negativeStart
    // 1, so b becomes MUST_BE_TRUE.
    size_t i = open0 ? 0 : 1;
    if (i < body.negativeStart)
        assignFalse(body.literals[i].id);
    else
        assignMustBeTrue(body.literals[i].id);
    return true;
}

// Reads the current values, so it also sees a literal made false by an assignment whose event is
// still waiting.
bool MODEL_GENERATOR::isConstraintSatisfied(const GROUND_CONSTRAINT& c) const {
    const std::vector<uint8_t>& v = current->values;
    const GROUND_CONJUNCTION& body = c.body;
    for (size_t i = 0; i < body.negativeStart; ++i)
        if (v[body.literals[i].id] == FALSE) return true;
    for (size_t i = body.negativeStart; i < body.size(); ++i)
        if (isTrueForPropagation(v[body.literals[i].id])) return true;
    return false;
}

// Under lazyConstraints the stored counts cannot be used, since they include false literals and
// are not kept for binary constraints; the literals are scanned instead. A result of 0 means
// unsatisfied with nothing undefined, which is different from NOT_OPEN.
uint32_t MODEL_GENERATOR::openLiteralsOfUnsatisfied(const GROUND_CONSTRAINT& c) const {
    if (!lazyConstraints) return c.satisfied ? NOT_OPEN : c.openPositive + c.openNegative;
    if (isConstraintSatisfied(c)) return NOT_OPEN;
    uint32_t open = 0;
    for (const GROUND_LITERAL& l : c.body.literals) open += current->values[l.id] == UNDEFINED;
    return open;
}

// ---- costs ----

// Whether cost plus weight at level reaches (orEqual) or exceeds the bound,
// compared from the highest level down without building the sum.
static bool costWithWeightBeyond(const COST_VECTOR& cost, uint32_t level, int64_t weight, const COST_VECTOR& bound,
                                 bool orEqual) {
    // Levels start at 1 and their costs at index 0. With cost 1 at level 2 and 3 at level 1, bound
    // 1 and 5, a weight of 3 at level 1 gives 6 > 5 and is beyond; a weight of 2 gives equality
    // everywhere, and orEqual decides.
    for (uint32_t i = cost.levels(); i-- > 0;) {
        uint64_t v = i == level - 1 ? COST_VECTOR::sum(cost[i], weight) : cost[i];
        if (v != bound[i]) return v > bound[i];
    }
    return orEqual;
}

// Asks about the violation only when a single literal stands between the constraint and its cost.
// If an equal cost is not acceptable, merely reaching the bound is already too costly.
bool MODEL_GENERATOR::isViolationTooCostly(const GROUND_WEAK_CONSTRAINT& w, const COST_VECTOR& cost) const {
    if (forwardOnly || w.openPositive + w.openNegative != 1) return false;
    return costWithWeightBeyond(cost, static_cast<uint32_t>(w.level.integer), w.weight.integer, costBound,
                                !acceptEqualCost);
}

bool MODEL_GENERATOR::weakConstraintStep(GROUND_WEAK_CONSTRAINT& w) {
    if (isViolationTooCostly(w, current->cost)) {
        // The result can be ignored: exactly one literal is counted as open here, and in that case
        // propagateConstraint returns true.
        propagateConstraint(w);
        return true;
    }
    if (w.openPositive + w.openNegative == 0) {
        // The cost has to be added before the comparison, which judges the total including this
        // violation.
        current->addWeakConstraintCost(w);
        bool beyond = acceptEqualCost ? current->cost.greater(costBound) : current->cost.greaterOrEqual(costBound);
        if (beyond) return false;
        costIncreased = true;
    }
    return true;
}

// A step looks at a weak constraint only when one of its own literals changes, so a rise in cost
// elsewhere needs this scan. With bound 10, a weight of 5 is affordable at cost 4 but not at cost
// 6, and the last open literal must then fail.
bool MODEL_GENERATOR::pruneByCost(INTERPRETATION& I) {
    if (forwardOnly) return true;
    for (GROUND_WEAK_CONSTRAINT& w : *weakConstraints) {
        if (w.satisfied || w.openPositive + w.openNegative != 1) continue;
        if (isViolationTooCostly(w, I.cost)) propagateConstraint(w);
    }
    return true;
}

// ---- look-ahead primitives ----

bool MODEL_GENERATOR::assumeAndUndo(uint32_t atom, bool negative, bool asTrue, INTERPRETATION& I) {
    // The derived values are recorded only while an epoch is set and no verification of implied
    // atoms is running.
    const bool stamp = derivedEpoch != 0 && !verifyingImplied;
    bool failed;
    if (lean && I.trailEnabled) {
        // The lean engine must be told before its run to keep its trail, because
        // verifyLeanLookahead compares it afterwards.
        lean->keepTrail = verifyLean;
        failed = lean->assumeAndUndo(atom, negative ? FALSE : asTrue ? TRUE : MUST_BE_TRUE, stamp);
        if (verifyLean) verifyLeanLookahead(atom, negative, asTrue, failed);
    } else {
        failed = propagateAndUndo(atom, negative, asTrue, I, stamp, nullptr);
    }
    // A failed assumption means that the opposite holds: kind 2, must be true, after assuming
    // false, and kind 1, false, after assuming true. assertComplement carries it out later.
    if (failed) pendingComplements.push_back({negative ? 2 : 1, atom});
    return failed;
}

bool MODEL_GENERATOR::propagateAndUndo(uint32_t atom, bool negative, bool asTrue, INTERPRETATION& I, bool stamp,
                                       std::vector<INTERPRETATION::TrailEntry>* trailOut) {
    // Taken before the markers are pushed and one past the old end, so the first entry added is
    // left out of the copied and stamped range.
    const size_t trailFrom = I.trail.size() + 1;
    I.pushChoiceMarkers();
    ++level;
    // The counters start from zero so that they measure the effects of this assumption alone.
    if (keepLookaheadCounters()) {
        counters.c.fill(0);
        std::fill(counters.costA.values.begin(), counters.costA.values.end(), 0);
        std::fill(counters.costB.values.begin(), counters.costB.values.end(), 0);
    }
    if (negative)
        assignFalse(atom);
    else if (asTrue)
        assignTrue(atom);
    else
        assignMustBeTrue(atom);
    bool ok = propagate(I);
    // Cost, trail and derived values must all be read before undoToMarker takes them back.
    if (keepLookaheadCounters() && counters.costA.levels() > 0) counters.costA = I.cost;
    if (trailOut) trailOut->assign(I.trail.begin() + static_cast<std::ptrdiff_t>(trailFrom), I.trail.end());
    if (ok && stamp) {
        const INTERPRETATION::TrailEntry* entries = I.trail.data();
        for (size_t i = trailFrom; i < I.trail.size(); ++i) {
            uint32_t b = static_cast<uint32_t>(entries[i].atom);
            // Stamping is limited to a successful propagation. An atom that is on the trail twice,
            // first MUST_BE_TRUE and then TRUE, gets its final value both times.
            derivedStamp[b] = derivedEpoch;
            derivedValue[b] = I.values[b];
        }
    }
    I.undoToMarker();
    --level;
    // The level is lowered first, because the three undo logs are unwound to the level that was in
    // force before the assumption.
    ruleUndo.unwindTo(level);
    supportUndo.unwindTo(level);
    aggregateUndo.unwindTo(level);
    return !ok;
}

// Repeats the assumption in the full engine, without stamping, and compares the outcome and the
// trails entry by entry. Both engines must therefore assign atoms in the same order, not just
// reach the same values.
void MODEL_GENERATOR::verifyLeanLookahead(uint32_t atom, bool negative, bool asTrue, bool failed) {
    std::vector<INTERPRETATION::TrailEntry> trail;
    const bool engineFailed = propagateAndUndo(atom, negative, asTrue, *current, false, &trail);
    const std::vector<INTERPRETATION::TrailEntry>& leanTrail = lean->lastTrail;
    bool same = engineFailed == failed && trail.size() == leanTrail.size();
    for (size_t i = 0; same && i < trail.size(); ++i)
        same = trail[i].atom == leanTrail[i].atom && trail[i].oldValue == leanTrail[i].oldValue;
    if (!same) internalError("lean look-ahead");
}

// If both assumptions about an atom failed, the first entry assigns it and the second finds the
// opposite value, which is the contradiction. The remaining entries are then dropped; otherwise
// all complements are propagated together in one call.
bool MODEL_GENERATOR::assertComplement(INTERPRETATION& I) {
    while (!pendingComplements.empty()) {
        Event e = pendingComplements.front();
        pendingComplements.pop_front();
        uint8_t v = I.values[e.atom];
        bool contradiction = false;
        if (e.kind == 1) {
            if (v == UNDEFINED) assignFalse(e.atom);
            else if (v != FALSE) contradiction = true;
        } else {
            if (v == UNDEFINED) assignMustBeTrue(e.atom);
            else if (v == FALSE) contradiction = true;
        }
        if (contradiction) {
            pendingComplements.clear();
            return false;
        }
    }
    return propagate(I);
}

}  // namespace zeb
