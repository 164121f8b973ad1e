// Basic rewriting: simplifies rules and constraints with respect to
// predicates that nothing defines, removes head atoms that the same rule's
// body denies, and reports whether builtins, aggregates and negation occur.
#include "analysis/basic_rewriting.h"

#include "core/settings.h"

namespace zeb {

namespace {

struct Usage {
    bool& builtins;
    bool& aggregates;
    bool& negation;

    void note(const ATOM& a) {
        const int32_t kind = a.kind();
        if (kind == PRED_BUILTIN) builtins = true;
        if (kind == PRED_AGGREGATE) aggregates = true;
    }
};

bool undefined(const LITERAL& l) { return l.atom.kind() == PRED_UNKNOWN; }

// Deletes element i: the last element takes its place (order is not kept).
template <class T>
void deleteAt(std::vector<T>& v, size_t i) {
    if (i + 1 != v.size()) v[i] = std::move(v.back());
    v.pop_back();
}

// Whether a positive literal of an undefined predicate makes the statement
// false for good (then it is to be deleted); notes builtins and aggregates.
bool hasFalsePositiveLiteral(const CONJUNCTION& body, Usage& usage) {
    for (size_t k = 0; k < body.firstNegative(); ++k) {
        if (basicRewritingOn && deleteFalseRulesOn && undefined(body[k])) return true;
        usage.note(body[k].atom);
    }
    return false;
}

// Rules, by index. Stages per rule:
//  1. delete it when a positive literal is undefined (-ORdr);
//  2. drop its negated literals of undefined predicates;
//  3. an empty body becomes no body (a fact);
//  4. drop head atoms that the body denies; a rule left without head moves
//     to the constraints.
void rewriteRules(std::vector<RULE>& rules, std::vector<CONSTRAINT>& constraints, Usage& usage, bool wellFounded) {
    size_t i = 0;
    while (i < rules.size()) {
        RULE& rule = rules[i];
        if (!rule.body) {
            ++i;
            continue;
        }
        CONJUNCTION& body = *rule.body;
        if (hasFalsePositiveLiteral(body, usage)) {
            deleteAt(rules, i);
            continue;
        }
        for (size_t k = body.firstNegative(); k < body.size();) {
            if (basicRewritingOn && undefined(body[k])) {
                body.erase(k);
                continue;
            }
            usage.negation = true;
            usage.note(body[k].atom);
            ++k;
        }
        if (!basicRewritingOn) {
            ++i;
            continue;
        }
        if (body.empty()) {
            rule.body.reset();
            ++i;
            continue;
        }
        if (!wellFounded && rule.head) {
            std::vector<ATOM>& head = *rule.head;
            for (size_t h = 0; h < head.size();) {
                bool denied = false;
                for (size_t k = body.firstNegative(); k < body.size() && !denied; ++k)
                    denied = ATOM::compare(head[h], body[k].atom) == 0;
                if (denied)
                    head.erase(head.begin() + static_cast<ptrdiff_t>(h));
                else
                    ++h;
            }
            if (head.empty()) {
                constraints.emplace_back(CONJUNCTION(body.literals()), false);
                deleteAt(rules, i);
                continue;
            }
        }
        ++i;
    }
}

void rewriteConstraints(std::vector<CONSTRAINT>& constraints, Usage& usage) {
    size_t i = 0;
    while (i < constraints.size()) {
        CONSTRAINT& c = constraints[i];
        if (hasFalsePositiveLiteral(c.body, usage)) {
            deleteAt(constraints, i);
            continue;
        }
        for (size_t k = c.body.firstNegative(); k < c.body.size();) {
            if (basicRewritingOn && undefined(c.body[k])) {
                c.body.erase(k);
                continue;
            }
            // The single negated literal of a query constraint that the
            // system added itself is no negation of the program.
            if (!(c.generated && c.body.size() <= 1)) usage.negation = true;
            usage.note(c.body[k].atom);
            ++k;
        }
        ++i;
    }
}

}  // namespace

bool mayChangeInBasicRewriting(const RULE& rule) {
    if (!rule.body) return false;
    for (const LITERAL& l : *rule.body)
        if (undefined(l)) return true;
    if (rule.head)
        for (const ATOM& h : *rule.head)
            for (size_t k = rule.body->firstNegative(); k < rule.body->size(); ++k)
                if (ATOM::compare(h, (*rule.body)[k].atom) == 0) return true;
    return false;
}

bool mayChangeInBasicRewriting(const CONSTRAINT& constraint) {
    for (const LITERAL& l : constraint.body)
        if (undefined(l)) return true;
    return false;
}

void basicRewriting(std::vector<RULE>& rules, std::vector<CONSTRAINT>& constraints,
                    std::vector<WEAK_CONSTRAINT>& weakConstraints, bool& builtinsUsed, bool& aggregatesUsed,
                    bool& negationUsed, bool wellFounded) {
    builtinsUsed = aggregatesUsed = negationUsed = false;
    Usage usage{builtinsUsed, aggregatesUsed, negationUsed};
    rewriteRules(rules, constraints, usage, wellFounded);
    rewriteConstraints(constraints, usage);
    for (const WEAK_CONSTRAINT& w : weakConstraints)
        for (size_t k = 0; k < w.body.firstNegative(); ++k) usage.note(w.body[k].atom);
}

}  // namespace zeb
