// Support propagation: an atom that is true needs a rule that supports it,
// and inside a head-cycle-free component that support must be well-founded,
// not run through the atom itself.
#include <algorithm>

#include "core/errors.h"
#include "search/model_generator.h"

namespace zeb {

// The one naming a as its supported head atom, or an open rule without one.
const GROUND_RULE* MODEL_GENERATOR::supportingRuleOf(uint32_t a) const {
    const GROUND_RULE* const rs = rules->data();
    for (uint32_t ri : occurrences.of(a, OccurrenceTable::HEAD)) {
        const GROUND_RULE& r = rs[ri];
        if (r.supportedHead != 0 ? (*r.head)[r.supportedHead - 1] == a : r.state == 0) return &r;
    }
    return nullptr;
}

// Atom a is true and has one rule R left that can support it: R must fire
// for a alone. Its other head atoms become false, its positive body atoms
// must be true and its negated ones false.
bool MODEL_GENERATOR::checkSupport(uint32_t a) {
    const GROUND_RULE* found = supportingRuleOf(a);
    if (!found) return true;
    const GROUND_RULE& r = *found;
    const std::vector<uint8_t>& values = current->values;
    if (r.mustHead >= 2) return false;  // R can support only one of them
    if (r.body) {
        for (const GROUND_LITERAL& l : r.body->literals) {
            uint8_t v = values[l.id];
            if (l.negated ? isTrueForPropagation(v) : v == FALSE) return false;
        }
    }
    for (uint32_t h : *r.head) {
        if (h == a) continue;
        uint8_t v = values[h];
        if (isTrueForPropagation(v)) return false;
        if (v == UNDEFINED) assignFalse(h);
    }
    if (r.body) {
        for (const GROUND_LITERAL& l : r.body->literals) {
            uint8_t v = current->values[l.id];
            if (l.negated) {
                if (isTrueForPropagation(v)) return false;
                if (v == UNDEFINED) assignFalse(l.id);
            } else {
                if (v == FALSE) return false;
                if (v == UNDEFINED) assignMustBeTrue(l.id);
            }
        }
    }
    return true;
}

bool MODEL_GENERATOR::isBlockedOutside(const GROUND_RULE& r, uint32_t component) const {
    if (!((r.state & 2) || r.mustHead > 0) || !r.head) return false;
    for (uint32_t h : *r.head)
        if (!inComponent(static_cast<int>(component), h) && isTrueForPropagation(current->values[h])) return true;
    return false;
}

bool MODEL_GENERATOR::canSupportInside(const GROUND_RULE& r, uint32_t component) const {
    return (!r.body || !(r.state & 1)) && !isBlockedOutside(r, component);
}

int MODEL_GENERATOR::countInsideBody(uint32_t component, const GROUND_RULE& r) const {
    if (!r.body) return 0;
    int n = 0;
    for (size_t i = 0; i < r.body->negativeStart; ++i) {
        uint32_t b = r.body->literals[i].id;
        if (inComponent(static_cast<int>(component), b) && !aggregateAtom[b]) ++n;
    }
    return n;
}

// ---- source pointers ----
//
// Each atom of a checked component that has well-founded support keeps in
// `sourceRule` the rule that gives it: a rule whose body is not false, that
// is not blocked by a true head atom outside the component, and whose
// positive body atoms inside the component all have sources given earlier,
// so the sources form no cycle. Along a branch rules only lose the ability
// to support, so a source stays good until propagation takes it away:
//   - a rule whose body becomes false (`dropSourcesOf`);
//   - a rule one of whose head atoms outside the component becomes true or
//     must be true (`dropBlockedSources`).
// The atoms that lost their source wait in their component's `SourceLosses`
// until the component is checked. Every change of a source and of the loss
// lists is saved in `supportUndo`, so backtracking restores the sources
// that were good at that point.

uint32_t MODEL_GENERATOR::headInComponent(const GROUND_RULE& r, uint32_t c) const {
    for (uint32_t h : *r.head)
        if (inComponent(static_cast<int>(c), h)) return h;
    return NO_SOURCE;
}

void MODEL_GENERATOR::setSource(uint32_t atom, uint32_t rule) {
    supportUndo.record(level, &sourceRule[atom]);
    sourceRule[atom] = rule;
}

void MODEL_GENERATOR::loseSource(uint32_t atom) {
    setSource(atom, NO_SOURCE);
    SourceLosses& losses = sourceLosses[checkedSlot[static_cast<uint32_t>(atomComponent[atom])]];
    supportUndo.record(level, &losses.length);
    if (losses.length < losses.atoms.size())
        losses.atoms[losses.length] = atom;
    else
        losses.atoms.push_back(atom);
    ++losses.length;
}

void MODEL_GENERATOR::dropSourcesOfRule(uint32_t ri) {
    for (uint32_t h : *(*rules)[ri].head)
        if (sourceRule[h] == ri) loseSource(h);
}

void MODEL_GENERATOR::dropBlockedSourcesOf(uint32_t atom) {
    const GROUND_RULE* const rs = rules->data();
    for (uint32_t ri : occurrences.of(atom, OccurrenceTable::HEAD)) {
        const std::vector<uint32_t>& head = *rs[ri].head;
        if (head.size() < 2) continue;
        for (uint32_t h : head)
            if (sourceRule[h] == ri && !sameComponent(h, atom)) loseSource(h);
    }
}

// The atoms of component c without well-founded support become false; a
// true one is a contradiction. Only the atoms that lost their source since
// the last check are looked at (all atoms at the first check):
//   1. collect them, and with them every atom whose source needs one of them
//      inside the component;
//   2. give each of them a source where one of its rules has all its inside
//      body atoms supported already; the other rules that can support it
//      wait for the atoms they still miss (`inCheck`, `supportWaiting`);
//   3. `propagateSupport` lets the new sources flow and concludes.
bool MODEL_GENERATOR::checkComponentSupport(uint32_t c) {
    const std::span<const unsigned> atoms = gdg->components[c];
    if (atoms.empty()) return true;
    GROUND_RULE* const rs = rules->data();
    SourceLosses& losses = sourceLosses[checkedSlot[c]];
    std::vector<uint32_t>& lost = sourceless;
    lost.clear();
    auto collect = [&](uint32_t a) {
        if (supportMarks[a] != 0) return;
        supportMarks[a] = 1;
        lost.push_back(a);
    };
    if (!losses.checked) {
        supportUndo.record(level, &losses.checked);
        losses.checked = 1;
        for (unsigned a : atoms)
            if (a < atomCount && !aggregateAtom[a]) collect(a);
    } else {
        for (uint32_t i = losses.processed; i < losses.length; ++i)
            if (sourceRule[losses.atoms[i]] == NO_SOURCE) collect(losses.atoms[i]);
        // An atom inside a lost atom's source rule loses its source too.
        for (size_t j = 0; j < lost.size(); ++j) {
            uint32_t a = lost[j];
            for (uint32_t ri : cyclicPositiveBody(a)) {
                uint32_t h = headInComponent(rs[ri], c);
                if (sourceRule[h] != ri) continue;
                setSource(h, NO_SOURCE);
                collect(h);
            }
        }
    }
    if (losses.processed != losses.length) {
        supportUndo.record(level, &losses.processed);
        losses.processed = losses.length;
    }
    if (lost.empty()) {
        if (verifySources) verifyComponentSources(c);
        return true;
    }

    const std::vector<uint8_t>& values = current->values;
    waitingRules.clear();
    for (uint32_t a : lost) {
        if (values[a] == FALSE) continue;
        for (uint32_t ri : occurrences.of(a, OccurrenceTable::HEAD)) {
            GROUND_RULE& r = rs[ri];
            if (!canSupportInside(r, c)) continue;
            int32_t waiting = 0;
            if (r.body)
                for (size_t i = 0; i < r.body->negativeStart; ++i) waiting += supportMarks[r.body->literals[i].id];
            if (waiting == 0) {
                setSource(a, ri);
                supportQueue.push_back({8, a});
                break;
            }
            r.supportWaiting = waiting;
            r.inCheck = true;
            waitingRules.push_back(ri);
        }
    }
    return propagateSupport(c);
}

bool MODEL_GENERATOR::propagateSupport(uint32_t c) {
    GROUND_RULE* const rs = rules->data();
    while (!supportQueue.empty()) {
        uint32_t s = supportQueue.front().atom;
        supportQueue.pop_front();
        for (uint32_t ri : cyclicPositiveBody(s)) {
            GROUND_RULE& r = rs[ri];
            if (!r.inCheck || --r.supportWaiting > 0) continue;
            r.inCheck = false;
            uint32_t h = headInComponent(r, c);
            if (sourceRule[h] != NO_SOURCE) continue;
            setSource(h, ri);
            supportQueue.push_back({8, h});
        }
    }
    for (uint32_t ri : waitingRules) rs[ri].inCheck = false;
    const std::vector<uint32_t>& lost = sourceless;
    for (uint32_t a : lost) supportMarks[a] = 0;
    if (verifySources) verifyComponentSources(c);

    // The atoms left without source, in id order as the component lists them.
    std::vector<uint32_t>& unfounded = unfoundedAtoms;
    unfounded.clear();
    const std::vector<uint8_t>& values = current->values;
    for (uint32_t a : lost)
        if (sourceRule[a] == NO_SOURCE && values[a] != FALSE) unfounded.push_back(a);
    std::sort(unfounded.begin(), unfounded.end());
    for (uint32_t a : unfounded) {
        uint8_t v = values[a];
        if (isTrueForPropagation(v)) return false;
        if (v == UNDEFINED) assignFalse(a);
    }
    return true;
}

// The supported atoms of component c computed from scratch, by the fixpoint
// from the rules supported from outside the component, must be the atoms
// that are not false and have a source; a difference is an internal error.
// Uses the marks and rule fields that the check leaves cleared.
void MODEL_GENERATOR::verifyComponentSources(uint32_t c) {
    const std::span<const unsigned> atoms = gdg->components[c];
    GROUND_RULE* const rs = rules->data();
    const std::vector<uint8_t>& values = current->values;
    std::vector<uint32_t> queue, checked;
    auto support = [&](uint32_t a) {
        if (supportMarks[a] != 0) return;
        supportMarks[a] = 8;
        queue.push_back(a);
    };
    for (unsigned a : atoms) {
        if (a >= atomCount || values[a] == FALSE) continue;
        for (uint32_t ri : occurrences.of(a, OccurrenceTable::HEAD)) {
            GROUND_RULE& r = rs[ri];
            if (!canSupportInside(r, c)) continue;
            r.supportWaiting = countInsideBody(c, r);
            if (r.supportWaiting == 0) {
                support(a);
            } else {
                r.inCheck = true;
                checked.push_back(ri);
            }
        }
    }
    for (size_t j = 0; j < queue.size(); ++j) {
        for (uint32_t ri : cyclicPositiveBody(queue[j])) {
            GROUND_RULE& r = rs[ri];
            if (!r.inCheck || --r.supportWaiting > 0) continue;
            r.inCheck = false;
            support(headInComponent(r, c));
        }
    }
    for (uint32_t ri : checked) rs[ri].inCheck = false;
    bool differ = false;
    for (unsigned a : atoms) {
        if (a >= atomCount) continue;
        bool supported = supportMarks[a] == 8;
        supportMarks[a] = 0;
        if (aggregateAtom[a] || values[a] == FALSE) continue;
        if ((sourceRule[a] != NO_SOURCE) != supported) differ = true;
    }
    if (differ) internalError("component support check");
}

}  // namespace zeb
