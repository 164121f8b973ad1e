// Support propagation: an atom that is true needs a rule that supports it,
// and inside a head-cycle-free component that support must be well-founded,
// not run through the atom itself.
#include "search/model_generator.h"

namespace zeb {

// The one naming a as its supported head atom, or an open rule without one.
const GROUND_RULE* MODEL_GENERATOR::supportingRuleOf(uint32_t a) const {
    for (uint32_t ri : headOccurrences[a].rules) {
        const GROUND_RULE& r = (*rules)[ri];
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

// Marks every atom of the component that has support from outside it, then
// lets the support flow along the rules whose positive body atoms inside
// the component all became supported. Marks: 0 unsupported, 1 false, 8
// supported.
bool MODEL_GENERATOR::checkComponentSupport(uint32_t c) {
    const std::vector<unsigned>& atoms = gdg->components[c];
    if (atoms.empty()) return true;
    std::vector<GROUND_RULE>& rs = *rules;
    bool allFalse = true;
    for (unsigned a : atoms) {
        if (a >= atomCount) continue;
        if (current->values[a] == FALSE) {
            secondary.setWithUndo(a, 1);
            for (uint32_t ri : headOccurrences[a].rules) rs[ri].inCheck = false;
            continue;
        }
        secondary.setWithUndo(a, 0);
        allFalse = false;
        for (uint32_t ri : headOccurrences[a].rules) {
            GROUND_RULE& r = rs[ri];
            if (secondary.values[a] == 8 || !canSupportInside(r, c)) {
                r.inCheck = false;
                continue;
            }
            r.supportWaiting = countInsideBody(c, r);
            if (r.supportWaiting > 0) {
                r.inCheck = true;
                continue;
            }
            r.inCheck = false;
            if (secondary.values[a] != 8) {
                secondary.setWithUndo(a, 8);
                supportQueue.push_back({8, a});
            }
        }
    }
    if (allFalse) return true;
    return propagateSupport(c);
}

bool MODEL_GENERATOR::propagateSupport(uint32_t c) {
    std::vector<GROUND_RULE>& rs = *rules;
    while (!supportQueue.empty()) {
        uint32_t s = supportQueue.front().atom;
        supportQueue.pop_front();
        const OccurrenceList& occurrences = positiveBodyOccurrences[s];
        for (uint32_t i = 0; i < occurrences.cyclicEnd; ++i) {
            GROUND_RULE& r = rs[occurrences.rules[i]];
            if (!r.inCheck) continue;
            if (--r.supportWaiting > 0) continue;
            r.inCheck = false;
            for (uint32_t h : *r.head) {
                if (!inComponent(static_cast<int>(c), h)) continue;
                if (secondary.values[h] != 8) {
                    secondary.setWithUndo(h, 8);
                    supportQueue.push_back({8, h});
                }
                break;
            }
        }
    }
    for (unsigned a : gdg->components[c]) {
        if (a >= atomCount || secondary.values[a] != 0 || aggregateAtom[a]) continue;
        uint8_t v = current->values[a];
        if (isTrueForPropagation(v)) return false;
        if (v == UNDEFINED) assignFalse(a);
    }
    return true;
}

}  // namespace zeb
