// The lean propagation of look-aheads (see lean_lookahead.h). Each step
// below is the generator's step of the same name in propagation.cpp and
// support.cpp, for programs without aggregates and weak constraints, with
// lazily kept, packed integrity constraints, outside forward-only mode and
// without heuristic counters.
#include "search/lean_lookahead.h"

#include <algorithm>

namespace zeb {

// Tries one value for one atom, follows its consequences until nothing changes or a contradiction
// appears, and then restores the state. The gate here must hold first, since the steps below have
// no code for the features it excludes. The constructor lays the rules out flat; after that each
// trial uses the trail both as its event queue and as its undo list. Events move the counters in
// the generator's rule and constraint records, a counter that runs low forces further atoms, and
// those become new events. A false result from a step means contradiction and ends the
// propagation.
bool LeanLookahead::applies(const MODEL_GENERATOR& g) {
    if (g.keepLookaheadCounters() || g.forwardOnly || !g.lazyConstraints || !g.constraintsPacked) return false;
    if (!g.weakConstraints->empty()) return false;
    auto any = [](const std::vector<uint8_t>& marks) {
        return std::any_of(marks.begin(), marks.end(), [](uint8_t m) { return m != 0; });
    };
    if (any(g.aggregateAtom) || any(g.elementAtom)) return false;
    // Bodies hold their positive literals first: the steps here tell a
    // literal's sign by its position.
    for (const GROUND_RULE& r : *g.rules)
        if (r.body)
            for (size_t i = 0; i < r.body->size(); ++i)
                if (r.body->literals[i].negated != (i >= r.body->negativeStart)) return false;
    return true;
}

// The values, rules and event marks are reached through raw pointers into the generator's arrays,
// so those arrays must not be reallocated while this object is in use.
LeanLookahead::LeanLookahead(MODEL_GENERATOR& g)
    : g_(g),
      rules_(g.rules->data()),
      constraints_(*g.constraints),
      values_(g.current->values.data()),
      supportCount_(g.supportCount),
      occurrences_(g.occurrences),
      simpleEvents_(g.simpleEvents.data()),
      components_(g.checkComponents) {
    shapes_.reserve(g.rules->size());
    for (const GROUND_RULE& r : *g.rules) {
        // Offsets into atoms_, where a rule's head, positive body and negative body follow one
        // another. For a first rule with heads 5 and 7, positive literal 3 and negated literal 9,
        // atoms_ holds 5, 7, 3, 9 and the shape is begin 0, headEnd 2, positiveEnd 3, end 4.
        Shape s;
        s.begin = static_cast<uint32_t>(atoms_.size());
        if (r.head) atoms_.insert(atoms_.end(), r.head->begin(), r.head->end());
        s.headEnd = static_cast<uint32_t>(atoms_.size());
        if (r.body)
            for (const GROUND_LITERAL& l : r.body->literals) atoms_.push_back(l.id);
        s.positiveEnd = s.headEnd + static_cast<uint32_t>(r.body ? r.body->negativeStart : 0);
        s.end = static_cast<uint32_t>(atoms_.size());
        shapes_.push_back(s);
    }
    // The stores must not start empty, because growing doubles the size and twice zero is still
    // zero.
    trailStore_.resize(64);
    trail_ = trailEnd_ = trailStore_.data();
    trailLimit_ = trail_ + trailStore_.size();
    logStore_.resize(64);
    log_ = logEnd_ = logStore_.data();
    logLimit_ = log_ + logStore_.size();
}

// Doubles an array written through a cursor, keeping what it holds.
template <class T>
static void doubleArray(std::vector<T>& store, T*& begin, T*& end, T*& limit) {
    // The fill is saved as a distance, since the resize may move the array and leave all three
    // cursors dangling.
    const size_t used = static_cast<size_t>(end - begin);
    store.resize(store.size() * 2);
    begin = store.data();
    end = begin + used;
    limit = begin + store.size();
}

void LeanLookahead::growTrail() { doubleArray(trailStore_, trail_, trailEnd_, trailLimit_); }

void LeanLookahead::growLog() { doubleArray(logStore_, log_, logEnd_, logLimit_); }

// Returns true when the assumed value leads to a contradiction. The level is raised first, so that
// what the component check logs in supportUndo belongs to a level of its own, which unwindTo can
// drop at the end.
bool LeanLookahead::assumeAndUndo(uint32_t atom, uint8_t value, bool stamp) {
    ++g_.level;
    next_ = 0;
    assign(atom, value);
    const bool ok = propagate();
    if (keepTrail) lastTrail.assign(trail_, trailEnd_);
    // The stamps need the values still in place, so this comes before the undo. After a
    // contradiction the derived values mean nothing and are not stamped.
    if (ok && stamp) {
        for (const INTERPRETATION::TrailEntry* e = trail_; e != trailEnd_; ++e) {
            uint32_t b = static_cast<uint32_t>(e->atom);
            g_.derivedStamp[b] = g_.derivedEpoch;
            g_.derivedValue[b] = values_[b];
        }
    }
    // Take everything back: values, the fields in the log and what the
    // generator's component check recorded at this level. Nothing here
    // changes the count of must-be-true atoms or a cost.
    while (trailEnd_ != trail_) {
        // Backwards, because an atom can be on the trail twice: first with old value UNDEFINED,
        // then with old value MUST_BE_TRUE when it was confirmed. Newest first, it ends at
        // UNDEFINED again.
        --trailEnd_;
        values_[static_cast<uint32_t>(trailEnd_->atom)] = static_cast<uint8_t>(trailEnd_->oldValue);
    }
    while (logEnd_ != log_) {
        // The same order matters for counters: one that went 3, 2, 1 has logged 3 and then 2, and
        // must end at 3.
        --logEnd_;
        *logEnd_->address = logEnd_->oldValue;
    }
    --g_.level;
    if (components_) {
        // The assignments are gone by now, so events about them must not stay behind in the
        // generator's queue.
        g_.supportUndo.unwindTo(g_.level);
        g_.clearEventQueue();
    }
    return !ok;
}

void LeanLookahead::takeGeneratorTrail(size_t from) {
    // Moves the entries that the component check added to the generator's trail over to this one.
    // There they become events for propagate and are undone with the rest, while the generator's
    // trail gets its former length back.
    std::vector<INTERPRETATION::TrailEntry>& trail = g_.current->trail;
    for (size_t i = from; i < trail.size(); ++i) {
        if (trailEnd_ == trailLimit_) growTrail();
        *trailEnd_++ = trail[i];
    }
    trail.resize(from);
}

// The events in trail order: an entry whose old value is MUST_BE_TRUE is a
// confirmation; any other entry is the atom's first assignment, MUST_BE_TRUE
// when the atom has been confirmed since. The atoms whose events the
// generator takes by its lean handlers (`simpleEvents`) take the same steps
// here. The hot steps are inlined: a call costs as much as a step.
bool LeanLookahead::propagate() {
    // A contradiction can leave components waiting in the generator's queue, which would otherwise
    // carry over into the next run.
    auto fail = [this] {
        if (components_) g_.resetComponentQueue();
        return false;
    };
    // Component checks wait until the trail is drained. What they assign lands on the trail again,
    // so the loop ends when a round of checks has added nothing.
    for (;;) {
        while (trail_ + next_ != trailEnd_) {
            // The entry is copied and next_ is an index, not a pointer, because a handler that
            // assigns may grow the trail and move it.
            const INTERPRETATION::TrailEntry e = trail_[next_++];
            const uint32_t a = static_cast<uint32_t>(e.atom);
            bool ok;
            if (e.oldValue == MUST_BE_TRUE) {
                ok = onConfirmedTrue(a);
            } else {
                // This reads the value of now, not that of the entry. If an atom gets MUST_BE_TRUE
                // at entry 4 and is confirmed at entry 6 before entry 4 is taken, entry 4 finds
                // CONFIRMED_TRUE, goes to the default case and is still handled as must-be-true;
                // entry 6 follows as the confirmation.
                switch (values_[a]) {
                    case FALSE:
                        ok = (simpleEvents_[a] & MODEL_GENERATOR::SIMPLE_FALSE)
                                 ? !occurrences_.has(a, OccurrenceTable::HEAD) ||
                                       openHeadsLose(occurrences_.of(a, OccurrenceTable::HEAD))
                                 : onFalse(a);
                        break;
                    case TRUE:
                        ok = (simpleEvents_[a] & MODEL_GENERATOR::SIMPLE_TRUE) ? headAtomTrue(a) : onTrue(a);
                        break;
                    default: ok = onMustBeTrue(a); break;
                }
            }
            if (!ok) return fail();
        }
        if (components_) {
            while (!g_.componentQueue.empty()) {
                uint32_t k = g_.componentQueue.front();
                g_.componentQueue.pop_front();
                g_.componentQueued[k] = 0;
                const size_t from = g_.current->trail.size();
                const bool ok = g_.checkComponentSupport(k);
                // Moved before the result is looked at, so that the assignments of a failed check
                // are undone too.
                takeGeneratorTrail(from);
                if (!ok) return fail();
            }
        }
        if (trail_ + next_ == trailEnd_) return true;
    }
}

// ---- events ----

bool LeanLookahead::onFalse(uint32_t a) {
    const OccurrenceTable::AtomParts parts = occurrences_.at(a);
    if (parts.has(OccurrenceTable::POSITIVE_BODY))
        for (uint32_t ri : parts[OccurrenceTable::POSITIVE_BODY])
            if (!ruleBodyFalse(ri)) return false;
    if (parts.has(OccurrenceTable::NEGATIVE_BODY)) {
        for (uint32_t ri : parts[OccurrenceTable::NEGATIVE_BODY]) {
            GROUND_RULE& r = rules_[ri];
            // Bit 1 of the state means the body is false, bit 2 that a head atom is true. A false
            // body needs no more counting; a rule with a true head still counts its open negated
            // literals down but cannot fire.
            if (r.state & 1) continue;
            set(r.openNegative, r.openNegative - 1);
            if (r.state != 0) continue;
            if (openLiterals(r) <= 1) {
                if (!fireRule(ri)) return false;
            } else if (r.mustHead > 0 && hasNoUndecidedBody(r)) {
                if (!confirmMustBeTrueHead(ri)) return false;
            }
        }
    }
    if (parts.has(OccurrenceTable::HEAD) && !openHeadsLose(parts[OccurrenceTable::HEAD])) return false;
    return !parts.has(OccurrenceTable::NEGATIVE_CONSTRAINT) ||
           closeConstraintLiterals(parts[OccurrenceTable::NEGATIVE_CONSTRAINT], true);
}

[[gnu::always_inline]] inline bool LeanLookahead::openHeadsLose(Slice heads) {
    // For a or b :- c with c true, a becoming false takes openHead from 2 to 1, and fireRule then
    // makes b TRUE.
    for (uint32_t ri : heads) {
        GROUND_RULE& r = rules_[ri];
        if (r.state != 0) continue;
        set(r.openHead, r.openHead - 1);
        if (openLiterals(r) <= 1 && !fireRule(ri)) return false;
    }
    return true;
}

bool LeanLookahead::onMustBeTrue(uint32_t a) {
    const OccurrenceTable::AtomParts parts = occurrences_.at(a);
    if (components_) g_.dropBlockedSources(a);
    if (parts.has(OccurrenceTable::NEGATIVE_BODY))
        for (uint32_t ri : parts[OccurrenceTable::NEGATIVE_BODY])
            if (!ruleBodyFalse(ri)) return false;
    // With one supporting rule left, that rule has to hold, which fixes its other atoms.
    if (supportCount_[a] == 1 && !checkSupport(a)) return false;
    if (parts.has(OccurrenceTable::HEAD)) {
        for (uint32_t ri : parts[OccurrenceTable::HEAD]) {
            GROUND_RULE& r = rules_[ri];
            if (r.state != 0) continue;
            set(r.mustHead, r.mustHead + 1);
            if (hasNoUndecidedBody(r) && !confirmMustBeTrueHead(ri)) return false;
        }
    }
    // The atom moves into mustPositive but stays in openPositive until it is confirmed. With one
    // positive literal the pair openPositive and mustPositive goes from 1, 0 to 1, 1 here and to
    // 0, 0 in positiveBodiesTrue.
    if (parts.has(OccurrenceTable::POSITIVE_BODY)) {
        for (uint32_t ri : parts[OccurrenceTable::POSITIVE_BODY]) {
            GROUND_RULE& r = rules_[ri];
            if (r.state != 0) continue;
            set(r.mustPositive, r.mustPositive + 1);
            if (openLiterals(r) <= 1 && !fireRule(ri)) return false;
        }
    }
    return !parts.has(OccurrenceTable::POSITIVE_CONSTRAINT) ||
           closeConstraintLiterals(parts[OccurrenceTable::POSITIVE_CONSTRAINT], false);
}

bool LeanLookahead::headsTrue(const OccurrenceTable::AtomParts& parts, uint32_t a) {
    if (!parts.has(OccurrenceTable::HEAD)) return true;
    for (uint32_t ri : parts[OccurrenceTable::HEAD])
        if (!ruleHeadTrue(ri, a)) return false;
    return true;
}

// Confirmed tells whether the atom was counted in mustPositive earlier; an atom that became TRUE
// directly was not, and taking it off there would break the difference that fireRule relies on.
template <bool Confirmed>
bool LeanLookahead::positiveBodiesTrue(const OccurrenceTable::AtomParts& parts) {
    if (!parts.has(OccurrenceTable::POSITIVE_BODY)) return true;
    for (uint32_t ri : parts[OccurrenceTable::POSITIVE_BODY]) {
        GROUND_RULE& r = rules_[ri];
        if (r.state & 1) continue;
        set(r.openPositive, r.openPositive - 1);
        // mustPositive is kept for open rules alone, here as in onMustBeTrue.
        if (r.state == 2) continue;
        if (Confirmed) set(r.mustPositive, r.mustPositive - 1);
        if (openLiterals(r) <= 1) {
            if (!fireRule(ri)) return false;
        } else if (r.mustHead > 0 && hasNoUndecidedBody(r)) {
            if (!confirmMustBeTrueHead(ri)) return false;
        }
    }
    return true;
}

// Negative bodies and constraints are absent here because the atom's earlier must-be-true event
// has already dealt with them.
bool LeanLookahead::onConfirmedTrue(uint32_t a) {
    const OccurrenceTable::AtomParts parts = occurrences_.at(a);
    if (!headsTrue(parts, a)) return false;
    if (supportCount_[a] == 1 && !checkSupport(a)) return false;
    return positiveBodiesTrue<true>(parts);
}

// The short form of onTrue for atoms marked SIMPLE_TRUE: it visits neither positive nor negative
// bodies.
[[gnu::always_inline]] inline bool LeanLookahead::headAtomTrue(uint32_t a) {
    const OccurrenceTable::AtomParts parts = occurrences_.at(a);
    if (!headsTrue(parts, a)) return false;
    if (supportCount_[a] == 1 && !checkSupport(a)) return false;
    return !parts.has(OccurrenceTable::POSITIVE_CONSTRAINT) ||
           closeConstraintLiterals(parts[OccurrenceTable::POSITIVE_CONSTRAINT], false);
}

// Does in one event what a must-be-true atom gets in two, since the atom went straight from
// UNDEFINED to TRUE.
bool LeanLookahead::onTrue(uint32_t a) {
    const OccurrenceTable::AtomParts parts = occurrences_.at(a);
    if (components_) g_.dropBlockedSources(a);
    if (parts.has(OccurrenceTable::NEGATIVE_BODY))
        for (uint32_t ri : parts[OccurrenceTable::NEGATIVE_BODY])
            if (!ruleBodyFalse(ri)) return false;
    if (!headsTrue(parts, a)) return false;
    if (supportCount_[a] == 1 && !checkSupport(a)) return false;
    if (!positiveBodiesTrue<false>(parts)) return false;
    return !parts.has(OccurrenceTable::POSITIVE_CONSTRAINT) ||
           closeConstraintLiterals(parts[OccurrenceTable::POSITIVE_CONSTRAINT], false);
}

// ---- rule state changes ----

bool LeanLookahead::reactToSupportCount(uint32_t a, uint32_t count) {
    // An atom without any supporting rule cannot be true: an undecided one becomes FALSE, one
    // already true is a contradiction, and a false one needs nothing. At a count of 1, a true atom
    // forces its last rule.
    const uint8_t v = values_[a];
    if (count == 0) {
        if (v == UNDEFINED) assign(a, FALSE);
        else if (isTrueForPropagation(v)) return false;
    } else if (count == 1 && isTrueForPropagation(v)) {
        return checkSupport(a);
    }
    return true;
}

// supportedHead is a position in the head counted from 1, with 0 for none: for heads 5 and 7, the
// value 2 names atom 7. That atom is true, so losing its last support is a contradiction. The
// field is reset to 0, so a second call for the same rule does nothing.
[[gnu::always_inline]] inline bool LeanLookahead::dropSupportedHead(uint32_t ri) {
    GROUND_RULE& r = rules_[ri];
    if (r.supportedHead == 0) return true;
    const Shape s = shapes_[ri];
    const uint32_t supported = atoms_[s.begin + r.supportedHead - 1];
    uint32_t count = 0;
    for (uint32_t i = s.begin; i < s.headEnd; ++i)
        if (atoms_[i] == supported) count = decrementSupport(supported);
    if (components_) g_.flagComponent(g_.atomComponent[supported]);
    if (count == 0) return false;
    set(r.supportedHead, 0);
    return true;
}

// An open rule stops supporting each head atom that is not false. In a rule whose head was already
// true, the other head atoms lost this support in ruleHeadTrue, so there the supported one alone
// is left to drop.
bool LeanLookahead::ruleBodyFalse(uint32_t ri) {
    GROUND_RULE& r = rules_[ri];
    if (components_) g_.dropSourcesOf(ri);
    if (r.state == 0) {
        set(r.state, 1);
        const Shape s = shapes_[ri];
        for (uint32_t i = s.begin; i < s.headEnd; ++i) {
            const uint32_t a = atoms_[i];
            if (values_[a] == FALSE) continue;
            const uint32_t count = decrementSupport(a);
            if (components_) g_.flagComponent(g_.atomComponent[a]);
            if (!reactToSupportCount(a, count)) return false;
        }
    } else if (r.state == 2) {
        set(r.state, 3);
    }
    return dropSupportedHead(ri);
}

// The first true head atom becomes the one this rule supports, and the others lose it as a
// supporter. With heads 5 and 7, making 5 true sets supportedHead to 1 and lowers the count of 7.
// If 7 becomes true later, the rule can support neither, and 5 loses its support as well.
[[gnu::always_inline]] inline bool LeanLookahead::ruleHeadTrue(uint32_t ri, uint32_t atom) {
    GROUND_RULE& r = rules_[ri];
    const Shape s = shapes_[ri];
    if (r.state == 0) {
        set(r.state, 2);
        for (uint32_t i = s.begin; i < s.headEnd; ++i) {
            const uint32_t h = atoms_[i];
            if (h == atom) {
                if (r.supportedHead == 0) set(r.supportedHead, i - s.begin + 1);
                continue;
            }
            if (values_[h] == FALSE) continue;
            const uint32_t count = decrementSupport(h);
            if (components_) g_.flagComponent(g_.atomComponent[h]);
            if (!reactToSupportCount(h, count)) return false;
        }
        return true;
    }
    if (r.state == 1) {
        set(r.state, 3);
        return true;
    }
    // An atom that occurs twice in the head comes here a second time and must keep its support.
    if (r.supportedHead != 0 && atoms_[s.begin + r.supportedHead - 1] == atom) return true;
    return dropSupportedHead(ri);
}

// ---- unit rules and support ----

[[gnu::always_inline]] inline bool LeanLookahead::fireRule(uint32_t ri) {
    const GROUND_RULE& r = rules_[ri];
    const Shape s = shapes_[ri];
    // A body that rests on an atom still waiting for support cannot support the head yet, so the
    // head then gets MUST_BE_TRUE instead of TRUE or CONFIRMED_TRUE.
    const bool mustBody = r.mustPositive != 0;
    if (r.openHead == 1) {
        for (uint32_t i = s.begin; i < s.headEnd; ++i) {
            const uint32_t h = atoms_[i];
            const uint8_t x = values_[h];
            if (x == UNDEFINED) {
                assign(h, mustBody ? MUST_BE_TRUE : TRUE);
                break;
            }
            if (x == MUST_BE_TRUE) {
                if (!mustBody) assign(h, CONFIRMED_TRUE);
                break;
            }
        }
        return true;
    }
    uint32_t from, to;
    uint8_t value;
    // With no head atom open, the body has to become false through its last undecided literal. For
    // openPositive 3 and mustPositive 2 the difference is 1, so one positive atom is left and
    // becomes FALSE. With no literal left either, the body is true and the rule is violated.
    if (r.openPositive - r.mustPositive == 1) {
        from = s.headEnd;
        to = s.positiveEnd;
        value = FALSE;
    } else if (r.openNegative == 1) {
        from = s.positiveEnd;
        to = s.end;
        value = MUST_BE_TRUE;
    } else {
        return false;
    }
    for (uint32_t i = from; i < to; ++i) {
        const uint32_t b = atoms_[i];
        // Values run ahead of the counters, which move when an event is taken. If the last open
        // atom has been assigned meanwhile, the loop finds nothing and the atom's own event
        // settles the rule.
        if (values_[b] != UNDEFINED) continue;
        assign(b, value);
        break;
    }
    return true;
}

// Makes the last supporting rule of a true atom hold: its body must be true and its other head
// atoms false. False is returned when a value already rules that out.
[[gnu::always_inline]] inline bool LeanLookahead::checkSupport(uint32_t a) {
    // The one rule that can still support a: the one naming it as its
    // supported head atom, or an open rule without one.
    const GROUND_RULE* found = nullptr;
    uint32_t fi = 0;
    for (uint32_t ri : occurrences_.of(a, OccurrenceTable::HEAD)) {
        const GROUND_RULE& r = rules_[ri];
        const bool supports = r.supportedHead != 0 ? atoms_[shapes_[ri].begin + r.supportedHead - 1] == a
                                                   : r.state == 0;
        if (supports) {
            found = &r;
            fi = ri;
            break;
        }
    }
    if (!found) return true;
    // Two must-be-true atoms in one head cannot both be supported by this rule.
    if (found->mustHead >= 2) return false;
    const Shape s = shapes_[fi];
    // Both parts of the body are tested before the first assignment, so a conflict that already
    // exists is found without adding to the trail.
    for (uint32_t i = s.headEnd; i < s.positiveEnd; ++i)
        if (values_[atoms_[i]] == FALSE) return false;
    for (uint32_t i = s.positiveEnd; i < s.end; ++i)
        if (isTrueForPropagation(values_[atoms_[i]])) return false;
    for (uint32_t i = s.begin; i < s.headEnd; ++i) {
        const uint32_t h = atoms_[i];
        if (h == a) continue;
        const uint8_t v = values_[h];
        if (isTrueForPropagation(v)) return false;
        if (v == UNDEFINED) assign(h, FALSE);
    }
    // The generator walks the body in stored order, positive literals first.
    for (uint32_t i = s.headEnd; i < s.positiveEnd; ++i) {
        const uint32_t b = atoms_[i];
        const uint8_t v = values_[b];
        // Tested again because the head loop may just have changed it: an atom that is in both the
        // head and the positive body was set FALSE there.
        if (v == FALSE) return false;
        if (v == UNDEFINED) assign(b, MUST_BE_TRUE);
    }
    for (uint32_t i = s.positiveEnd; i < s.end; ++i) {
        const uint32_t b = atoms_[i];
        const uint8_t v = values_[b];
        if (isTrueForPropagation(v)) return false;
        if (v == UNDEFINED) assign(b, FALSE);
    }
    return true;
}

// Confirms the first must-be-true head atom of a rule whose body has no undecided literal, unless
// another head atom already has support. It returns true on every path.
bool LeanLookahead::confirmMustBeTrueHead(uint32_t ri) {
    const GROUND_RULE& r = rules_[ri];
    const Shape s = shapes_[ri];
    uint32_t p = s.headEnd;
    for (uint32_t i = s.begin; i < s.headEnd; ++i) {
        const uint8_t v = values_[atoms_[i]];
        if (v == MUST_BE_TRUE) {
            p = i;
            break;
        }
        if (v > 3) return true;
    }
    if (p == s.headEnd) return true;
    const uint32_t atom = atoms_[p];
    // openHead also counts the atom itself, so more than 1 means another head atom is not yet
    // known to be false. Confirmation then waits until openHeadsLose brings the count to 1 and
    // fires the rule.
    if (supportCount_[atom] == 1 && r.openHead > 1) return true;
    for (uint32_t i = p + 1; i < s.headEnd; ++i)
        if (values_[atoms_[i]] > 3) return true;
    assign(atom, CONFIRMED_TRUE);
    return true;
}

// ---- integrity constraints ----

[[gnu::always_inline]] inline bool LeanLookahead::closeConstraintLiterals(Slice entries, bool negated) {
    for (uint32_t e : entries) {
        // An entry without the record bit is the constraint's other literal itself: the atom id
        // shifted left by one, with the lowest bit set if negated. Entry 13 is atom 6 negated, so
        // atom 6 must become MUST_BE_TRUE; entry 12 is atom 6 positive, which must become FALSE.
        // An atom that already has the opposite value is a contradiction.
        if (!(e & MODEL_GENERATOR::CONSTRAINT_RECORD)) {
            const uint32_t other = e >> 1;
            const bool otherNegated = e & 1;
            const uint8_t value = values_[other];
            if (otherNegated ? isTrueForPropagation(value) : value == FALSE) continue;
            if (value != UNDEFINED) return false;
            assign(other, otherNegated ? MUST_BE_TRUE : FALSE);
            continue;
        }
        GROUND_CONSTRAINT& c = constraints_[e & ~MODEL_GENERATOR::CONSTRAINT_RECORD];
        uint32_t& open = negated ? c.openNegative : c.openPositive;
        set(open, open - 1);
        // The counters drop for literals that have become true. One that is false stays counted,
        // so a low count alone does not show that something must be forced.
        if (c.openPositive + c.openNegative > 1 || g_.isConstraintSatisfied(c)) continue;
        if (!propagateConstraint(c)) return false;
    }
    return true;
}

// Makes the last open literal false, since the body of a constraint must not hold: a positive atom
// becomes FALSE, a negated one MUST_BE_TRUE. With both counters at 0 the body holds, which is a
// contradiction.
bool LeanLookahead::propagateConstraint(const GROUND_CONSTRAINT& c) {
    const GROUND_CONJUNCTION& body = c.body;
    size_t from, to;
    uint8_t value;
    if (c.openPositive == 1) {
        from = 0;
        to = body.negativeStart;
        value = FALSE;
    } else if (c.openNegative == 1) {
        from = body.negativeStart;
        to = body.size();
        value = MUST_BE_TRUE;
    } else {
        return false;
    }
    for (size_t i = from; i < to; ++i) {
        const uint32_t b = body.literals[i].id;
        if (values_[b] != UNDEFINED) continue;
        assign(b, value);
        break;
    }
    return true;
}

}  // namespace zeb
