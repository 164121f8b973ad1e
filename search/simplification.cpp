// Simplification of the generator's ground program under known values, and
// the recomputation (or check) of the search fields from the values alone.
#include <algorithm>

#include "search/model_generator.h"

namespace zeb {

namespace {

// Uses known atom values to shrink the ground program and to rebuild the counters that the search
// keeps on rules and constraints. Simplification relies on the stored rule state and the
// constraints' satisfied flag to pick the records to delete, then strips decided literals from the
// rest. Recomputation works the other way: it derives the fields from the values alone and either
// stores them, moving supportCount along, or with checkOnly just reports a difference. Both sides
// must agree on which values count as open, or the stored counters would no longer match the
// shortened bodies.
bool positiveTrue(uint8_t v, bool mustCounts) { return v > 3 || (mustCounts && v == MUST_BE_TRUE); }

// Copies the last rule's records into position `to`.
void moveRuleRecords(GROUND_RULE& to, const GROUND_RULE& from) {
    // Each record owns its head and body through a unique_ptr, so they are cloned here; a null one
    // stays null.
    to.head = from.head ? std::make_unique<std::vector<uint32_t>>(*from.head) : nullptr;
    to.body = from.body ? std::make_unique<GROUND_CONJUNCTION>(*from.body) : nullptr;
    to.inCheck = from.inCheck;
    to.noCheck = from.noCheck;
    to.state = from.state;
    to.openHead = from.openHead;
    to.openPositive = from.openPositive;
    to.openNegative = from.openNegative;
    to.mustHead = from.mustHead;
    to.mustPositive = from.mustPositive;
    to.supportedHead = from.supportedHead;
}

// The search fields of a rule as the values alone give them.
struct RuleFields {
    uint32_t state = 0, openHead = 0, openPositive = 0, openNegative = 0, supportedHead = 0;
};

RuleFields fieldsFromValues(const GROUND_RULE& r, const std::vector<uint8_t>& values) {
    RuleFields f;
    bool bodyFalse = false;
    if (r.body) {
        const GROUND_CONJUNCTION& b = *r.body;
        for (size_t i = 0; i < b.size(); ++i) {
            uint8_t v = values[b.literals[i].id];
            if (i < b.negativeStart) {
                // A must-be-true atom still counts as open in a positive literal but not in a
                // negated one. With body a, b, not c, where a and c are undefined and b must be
                // true, openPositive is 2 and openNegative is 1.
                if (v == UNDEFINED || v == MUST_BE_TRUE) ++f.openPositive;
                if (v == FALSE) bodyFalse = true;
            } else {
                if (v == UNDEFINED) ++f.openNegative;
                if (isTrueForPropagation(v)) bodyFalse = true;
            }
        }
    }
    bool headTrue = false;
    int64_t firstTrue = -1;
    bool oneTrueAtom = true;
    if (r.head) {
        const std::vector<uint32_t>& h = *r.head;
        for (size_t i = 0; i < h.size(); ++i) {
            uint8_t v = values[h[i]];
            if (v == UNDEFINED || v == MUST_BE_TRUE) ++f.openHead;
            if (v > 3) {
                headTrue = true;
                // Atoms are compared, not positions, so a repeated head atom still counts as one.
                // For head 5, 7, 5 with only 5 true, firstTrue stays 0 and oneTrueAtom holds; if 7
                // is true as well, it fails.
                if (firstTrue < 0)
                    firstTrue = static_cast<int64_t>(i);
                else if (h[i] != h[static_cast<size_t>(firstTrue)])
                    oneTrueAtom = false;
            }
        }
    }
    // Bit 1 means the body is false and bit 2 that a head atom is true, so 0 is an open rule and 3
    // has both.
    f.state = (bodyFalse ? 1u : 0u) | (headTrue ? 2u : 0u);
    // The position is stored plus one, which leaves 0 free to mean that there is no supported head
    // atom.
    if (!bodyFalse && firstTrue >= 0 && oneTrueAtom) f.supportedHead = static_cast<uint32_t>(firstTrue) + 1;
    return f;
}

// The atoms a rule counts in supportCount: every head position while the
// rule is open, else the positions of its supported head atom.
void contribution(const GROUND_RULE& r, uint32_t state, uint32_t supportedHead, std::vector<uint32_t>& atoms) {
    atoms.clear();
    if (!r.head) return;
    const std::vector<uint32_t>& h = *r.head;
    if (state == 0) {
        atoms = h;
    } else if (supportedHead != 0) {
        // For head 5, 7, 5 and supportedHead 1 this yields 5, 5: duplicates are kept, as in the
        // open case, so that adding and subtracting contributions balance.
        uint32_t s = h[supportedHead - 1];
        for (uint32_t a : h)
            if (a == s) atoms.push_back(a);
    }
}

}  // namespace

// rulesChanged covers the rules alone, while the return value also covers the constraints.
bool MODEL_GENERATOR::simplifyProgram(const std::vector<uint8_t>& values, bool& rulesChanged) {
    rulesChanged = false;
    bool changed = false;
    std::vector<GROUND_RULE>& rs = *rules;
    for (size_t i = 0; i < rs.size();) {
        GROUND_RULE& r = rs[i];
        if (r.state >= 1 && r.state <= 3) {
            // The last rule now sits at position i, so i must not advance or that rule would be
            // skipped.
            removeRule(i);
            changed = true;
            continue;
        }
        if (r.body) changed |= simplifyBody(*r.body, values, &r);
        if (r.head) {
            std::vector<uint32_t>& h = *r.head;
            size_t before = h.size();
            // If no atom is left, the head stays an empty vector and does not become null.
            h.erase(std::remove_if(h.begin(), h.end(), [&](uint32_t a) { return values[a] == FALSE; }), h.end());
            if (h.size() != before) changed = true;
        }
        ++i;
    }
    rulesChanged = changed;
    std::vector<GROUND_CONSTRAINT>& cs = *constraints;
    for (size_t i = 0; i < cs.size();) {
        GROUND_CONSTRAINT& c = cs[i];
        if (c.satisfied) {
            // The last constraint fills the gap, so the order is not kept and i is examined again;
            // if c is itself the last, popping is enough.
            if (i + 1 != cs.size()) {
                GROUND_CONSTRAINT& last = cs.back();
                c.body = GROUND_CONJUNCTION(last.body);
                c.satisfied = last.satisfied;
                c.openPositive = last.openPositive;
                c.openNegative = last.openNegative;
            }
            cs.pop_back();
            changed = true;
            continue;
        }
        std::vector<GROUND_LITERAL>& ls = c.body.literals;
        size_t before = ls.size();
        ls.erase(std::remove_if(ls.begin(), ls.end(),
                                [&](const GROUND_LITERAL& l) {
                                    // Must-be-true literals can go here because a constraint's
                                    // openPositive counts undefined atoms only, so its counters
                                    // stay valid.
                                    return l.negated ? values[l.id] == FALSE : positiveTrue(values[l.id], true);
                                }),
                 ls.end());
        if (ls.size() != before) {
            // Erasing shifts the literals, and an outdated negativeStart would divide positive
            // from negated ones at the wrong place.
            c.body.recompute();
            changed = true;
        }
        ++i;
    }
    return changed;
}

bool MODEL_GENERATOR::simplifyBody(GROUND_CONJUNCTION& body, const std::vector<uint8_t>& values,
                                   const GROUND_RULE* rule) {
    std::vector<GROUND_LITERAL>& ls = body.literals;
    size_t before = ls.size();
    ls.erase(std::remove_if(ls.begin(), ls.end(),
                            [&](const GROUND_LITERAL& l) {
                                // With a rule given, must-be-true literals stay, since the rule's
                                // openPositive still counts them; a null rule drops them too.
                                return l.negated ? values[l.id] == FALSE : positiveTrue(values[l.id], rule == nullptr);
                            }),
             ls.end());
    body.recompute();
    return ls.size() != before;
}

void MODEL_GENERATOR::removeRule(size_t position) {
    std::vector<GROUND_RULE>& rs = *rules;
    // The last rule changes its index here, so indices held elsewhere no longer match.
    if (position + 1 != rs.size()) moveRuleRecords(rs[position], rs.back());
    rs.pop_back();
}

// Unless checkOnly is set, the result is true whether or not a field changed.
bool MODEL_GENERATOR::recomputeRuleFields(GROUND_RULE& r, const std::vector<uint8_t>& values, bool checkOnly) {
    RuleFields f = fieldsFromValues(r, values);
    std::vector<uint32_t> before, after;
    contribution(r, r.state, r.supportedHead, before);
    contribution(r, f.state, f.supportedHead, after);
    bool countsChange = before != after;
    bool stayedClosed = r.state != 0 && f.state != 0;
    if (checkOnly) {
        // For a rule closed both before and now, the open counts are not compared; only its share
        // in supportCount matters.
        if (stayedClosed) return countsChange;
        return countsChange || r.state != f.state || r.openHead != f.openHead || r.openPositive != f.openPositive ||
               r.openNegative != f.openNegative || r.supportedHead != f.supportedHead;
    }
    // The old share, taken from the stored fields, is withdrawn before the new one is added. When
    // head 5, 7 closes because 5 became true, 5 goes down and up again while 7 ends one lower.
    // This needs supportCount to reflect the stored fields on entry.
    for (uint32_t a : before) --supportCount[a];
    for (uint32_t a : after) ++supportCount[a];
    if (stayedClosed && before.empty() && after.empty()) {
        r.supportedHead = 0;
        return true;
    }
    r.state = f.state;
    r.openHead = f.openHead;
    r.openPositive = f.openPositive;
    r.openNegative = f.openNegative;
    r.supportedHead = f.supportedHead;
    return true;
}

bool MODEL_GENERATOR::recomputeAllRules(const std::vector<uint8_t>& values, bool checkOnly) {
    if (!checkOnly) {
        for (GROUND_RULE& r : *rules) recomputeRuleFields(r, values, false);
        return true;
    }
    std::vector<uint32_t> counts = supportCount;
    bool differs = false;
    for (GROUND_RULE& r : *rules) differs |= recomputeRuleFields(r, values, true);
    return differs || supportCountsDiffer(counts);
}

bool MODEL_GENERATOR::recomputeSearchFields(const std::vector<uint8_t>& values, bool checkOnly) {
    bool differs = recomputeAllRules(values, checkOnly);
    for (GROUND_CONSTRAINT& c : *constraints) {
        uint32_t openPositive = 0, openNegative = 0;
        bool satisfied = false;
        for (size_t i = 0; i < c.body.size(); ++i) {
            uint8_t v = values[c.body.literals[i].id];
            bool negated = i >= c.body.negativeStart;
            // Unlike in rules, a must-be-true atom is not open here.
            if (v == UNDEFINED) ++(negated ? openNegative : openPositive);
            // One false literal makes the body false, so the constraint can no longer be violated.
            if (negated ? isTrueForPropagation(v) : v == FALSE) satisfied = true;
        }
        if (checkOnly) {
            if (satisfied)
                differs |= c.satisfied == 0;
            else
                differs |= c.satisfied != 0 || c.openPositive != openPositive || c.openNegative != openNegative;
            continue;
        }
        // An already satisfied constraint keeps its old open counts, which the check above ignores
        // as well.
        if (satisfied && c.satisfied) continue;
        c.satisfied = satisfied ? 1 : 0;
        c.openPositive = openPositive;
        c.openNegative = openNegative;
    }
    return checkOnly ? differs : true;
}

bool MODEL_GENERATOR::supportCountsDiffer(const std::vector<uint32_t>& counts) const {
    // A shorter counts vector is a difference; surplus entries in a longer one are ignored.
    for (uint32_t a = 0; a < supportCount.size(); ++a)
        if (a >= counts.size() || supportCount[a] != counts[a]) return true;
    return false;
}

// Returns head.size() if no head atom lies in component k, so callers must test for that before
// indexing.
size_t MODEL_GENERATOR::firstHeadAtomInComponent(int k, const std::vector<uint32_t>& head) const {
    for (size_t i = 0; i < head.size(); ++i)
        if (componentOf(*gdg, head[i]) == k) return i;
    return head.size();
}

// Must-be-true atoms do not qualify; head.size() again means none was found.
size_t MODEL_GENERATOR::firstTrueHeadAtom(const std::vector<uint32_t>& head, const std::vector<uint8_t>& values) {
    for (size_t i = 0; i < head.size(); ++i)
        if (values[head[i]] > 3) return i;
    return head.size();
}

}  // namespace zeb
