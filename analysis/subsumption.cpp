// Rule subsumption: a rule R1 subsumes R2 when one mapping of R1's variables
// to terms of R2 turns every head atom of R1 into a head atom of R2 and every
// body literal into a body literal of R2. The matcher is greedy: each step
// commits to the literal with the fewest candidates and never backtracks.
#include "analysis/subsumption.h"

#include <algorithm>
#include <set>
#include <utility>

#include "builtins/builtin_table.h"
#include "core/store.h"

namespace zeb {

namespace {

// Pairs {variable of the subsuming rule, term of the other rule}, in the
// order they were made.
using VariableMapping = std::vector<std::pair<TERM, TERM>>;

// Matches a term of the subsuming rule with the term of the other rule at the
// same place, extending m. A variable maps to one term only; inside function
// terms and lists variables are mapped the same way, so two terms match when
// they have the same functor (or are both lists of the same form) and their
// arguments match in turn. The other rule's variables are like constants.
bool matchTerm(const TERM& x, const TERM& y, VariableMapping& m) {
    // The pairs still to match, the next on top: arguments are matched left
    // to right, depth first, with a stack of our own so that deep terms do
    // not use the native stack.
    std::vector<std::pair<const TERM*, const TERM*>> pending{{&x, &y}};
    while (!pending.empty()) {
        const auto [a, b] = pending.back();
        pending.pop_back();
        if (a->isVariable()) {
            const auto mapped = std::find_if(m.begin(), m.end(), [&](const auto& pair) { return pair.first == *a; });
            if (mapped == m.end()) m.emplace_back(*a, *b);
            else if (TERM::compare(mapped->second, *b) != 0) return false;
            continue;
        }
        if (b->isVariable()) return false;
        if (!a->isComplex() || !b->isComplex()) {
            if (TERM::compare(*a, *b) != 0) return false;
            continue;
        }
        const COMPLEX_TERM& ca = complexOf(*a);
        const COMPLEX_TERM& cb = complexOf(*b);
        if (ca.kind != cb.kind || ca.functorIndex != cb.functorIndex || ca.args.size() != cb.args.size()) return false;
        for (size_t i = ca.args.size(); i-- > 0;) pending.emplace_back(&ca.args[i], &cb.args[i]);
    }
    return true;
}

bool matchArguments(const ATOM& a, const ATOM& b, VariableMapping& m) {
    if (a.args.size() != b.args.size()) return false;
    for (size_t i = 0; i < a.args.size(); ++i)
        if (!matchTerm(a.args[i], b.args[i], m)) return false;
    return true;
}

bool literalMatches(const LITERAL& a, const LITERAL& b, const VariableMapping& m) {
    if (a.atom.aggregate || b.atom.aggregate) return false;
    if (a.atom.predicate != b.atom.predicate || a.negated != b.negated) return false;
    if (a.atom.args.empty()) return true;
    VariableMapping work = m;
    return matchArguments(a.atom, b.atom, work);
}

// Adds the pairs of a match that literalMatches has accepted.
void extendMapping(VariableMapping& m, const ATOM& a, const ATOM& b) { matchArguments(a, b, m); }

int32_t builtinIdOf(const ATOM& a) {
    if (a.kind() != PRED_BUILTIN) return -1;
    const BUILTIN_TYPE* b = BUILTIN_TABLE.find(a.predicate);
    return b ? b->getId() : -1;
}

bool isSymmetricBuiltin(int32_t id) { return id == BI_EQUAL || id == BI_UNEQUAL || id == BI_ADD || id == BI_MULT; }

// 0: no match; 1: a match; 2: a match both as written and with the first two
// arguments of a symmetric builtin exchanged. A match extends m.
int matchLiteralVariants(const LITERAL& a, const LITERAL& b, VariableMapping& m) {
    int direct = literalMatches(a, b, m) ? 1 : 0;
    if (direct) extendMapping(m, a.atom, b.atom);
    int32_t id = builtinIdOf(a.atom);
    if (id >= 0 && id == builtinIdOf(b.atom) && isSymmetricBuiltin(id) && b.atom.args.size() >= 2) {
        LITERAL swapped = b;
        std::swap(swapped.atom.args[0], swapped.atom.args[1]);
        if (literalMatches(a, swapped, m)) {
            if (!direct) extendMapping(m, a.atom, swapped.atom);
            return direct + 1;
        }
    }
    return direct;
}

struct Candidates {
    int count = 0;
    const LITERAL* last = nullptr;  // the last candidate with a match
};

Candidates countCandidateMatches(const LITERAL& x, const std::vector<LITERAL>& candidates, const VariableMapping& m) {
    Candidates result;
    for (const LITERAL& c : candidates) {
        VariableMapping copy = m;
        if (int n = matchLiteralVariants(x, c, copy)) {
            result.count += n;
            result.last = &c;
        }
    }
    return result;
}

size_t unmappedVariableCount(const ATOM& a, const VariableMapping& m) {
    std::set<uint32_t> seen;
    for (const TERM& t : a.args)
        if (t.isVariable() && std::none_of(m.begin(), m.end(), [&](const auto& p) { return p.first == t; }))
            seen.insert(t.variableNumber());
    return seen.size();
}

bool hasMoreUnmappedVariables(const ATOM& x, const ATOM& y, const VariableMapping& m) {
    if (x.args.empty()) return false;
    if (y.args.empty()) return true;
    return unmappedVariableCount(x, m) > unmappedVariableCount(y, m);
}

struct Choice {
    int count = 0;
    size_t index = 0;                    // position in the subsuming rule's remaining literals
    const LITERAL* candidate = nullptr;  // the other rule's literal it is matched with
};

// Of the remaining literals, the one with the fewest candidates (ties: the
// one with more unmapped variables); count 0 when some literal has none.
Choice chooseLiteral(const std::vector<LITERAL>& remaining, const std::vector<LITERAL>& candidates,
                     const VariableMapping& m) {
    Choice choice;
    for (size_t i = 0; i < remaining.size(); ++i) {
        Candidates c = countCandidateMatches(remaining[i], candidates, m);
        if (c.count == 0) return {};
        if (i == 0 || c.count < choice.count ||
            (c.count == choice.count && hasMoreUnmappedVariables(remaining[i].atom, remaining[choice.index].atom, m)))
            choice = {c.count, i, c.last};
    }
    return choice;
}

std::vector<LITERAL> headAsLiterals(const RULE& r) {
    std::vector<LITERAL> out;
    if (r.head)
        for (const ATOM& a : *r.head) out.emplace_back(a, false);
    return out;
}

std::vector<LITERAL> bodyLiterals(const RULE& r) {
    return r.body ? r.body->literals() : std::vector<LITERAL>{};
}

bool ruleSubsumes(const RULE& r1, const RULE& r2) {
    std::vector<LITERAL> heads = headAsLiterals(r1);
    std::vector<LITERAL> body = bodyLiterals(r1);
    const std::vector<LITERAL> otherHeads = headAsLiterals(r2);
    const std::vector<LITERAL> otherBody = bodyLiterals(r2);
    VariableMapping m;
    while (!heads.empty() || !body.empty()) {
        Choice h, b;
        if (!heads.empty()) {
            if (otherHeads.empty()) return false;
            h = chooseLiteral(heads, otherHeads, m);
            if (h.count == 0) return false;
        }
        if (!body.empty()) {
            if (!r2.body) return false;
            b = chooseLiteral(body, otherBody, m);
            if (b.count == 0) return false;
        }
        bool takeHead = h.count != 0 &&
                        (h.count < b.count || b.count == 0 ||
                         (h.count == b.count && hasMoreUnmappedVariables(heads[h.index].atom, body[b.index].atom, m)));
        if (takeHead) {
            matchLiteralVariants(heads[h.index], *h.candidate, m);
            heads.erase(heads.begin() + static_cast<ptrdiff_t>(h.index));
        } else {
            matchLiteralVariants(body[b.index], *b.candidate, m);
            body.erase(body.begin() + static_cast<ptrdiff_t>(b.index));
        }
    }
    return true;
}

// True when a rule of [first, first + count) subsumes r; on the way erases
// every rule of the range that r subsumes.
bool isSubsumedByAny(const RULE& r, std::vector<RULE>& rules, size_t first, size_t count) {
    for (size_t step = 0; step < count; ++step) {
        if (ruleSubsumes(rules[first], r)) return true;
        if (ruleSubsumes(r, rules[first]))
            rules.erase(rules.begin() + static_cast<ptrdiff_t>(first));
        else
            ++first;
    }
    return false;
}

}  // namespace

bool ruleSubsumesRule(const RULE& r1, const RULE& r2) { return ruleSubsumes(r1, r2); }

bool isSubsumedByRuleVector(const RULE& r, std::vector<RULE>& rules) {
    return isSubsumedByAny(r, rules, 0, rules.size());
}

bool removeSubsumedRules(std::vector<RULE>& rules, int start) {
    size_t p = start < 0 ? 0 : static_cast<size_t>(start);
    while (p < rules.size()) {
        if (isSubsumedByAny(rules[p], rules, p + 1, rules.size() - p - 1)) {
            if (p + 1 != rules.size()) rules[p] = std::move(rules.back());
            rules.pop_back();
        } else {
            ++p;
        }
    }
    return true;
}

}  // namespace zeb
