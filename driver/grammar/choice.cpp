// Choice heads: the record the grammar collects (with repeated elements left
// out) and its translation into guessing rules and a counting constraint.
#include "driver/grammar/choice.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <string>

#include "core/store.h"
#include "core/errors.h"
#include "driver/grammar/aggregates.h"
#include "driver/grammar/body_builder.h"
#include "driver/grammar/completion.h"
#include "driver/grammar/terms.h"

namespace zeb {

uint32_t choiceRuleCounter = 0;

CHOICE_HEAD::CHOICE_HEAD() : lower(TERM::ofInteger(0)), upper(TERM::ofInteger(INT32_MAX)) {}

void CHOICE_HEAD::addTermVariables(const TERM& term) {
    if (term.isVariable())
        variables.insert(term);
    else if (term.isComplex())
        collectVariables({term}, variables);
}

namespace {

// Aggregates cannot be evaluated inside a choice condition: they are
// reported and left out, so the rest of the element is still read.
CONJUNCTION withoutAggregates(const CONJUNCTION& condition) {
    bool found = std::any_of(condition.begin(), condition.end(), [](const LITERAL& l) { return l.atom.isAggregate(); });
    if (!found) return condition;
    parseError("Aggregate atoms are not supported in the conditions of choice elements");
    ++parseErrorCount;
    CONJUNCTION kept;
    for (const LITERAL& l : condition)
        if (!l.atom.isAggregate()) kept.add(l);
    return kept;
}

// Equal elements hash alike: the condition's literals are summed, so their
// order does not count.
uint64_t elementHash(const ATOM& atom, const CONJUNCTION& condition) {
    uint64_t h = atomHash(atom);
    for (const LITERAL& l : condition) h += literalHash(l) * 0x9E3779B97F4A7C15ull;
    return h;
}

void appendElement(CHOICE_HEAD& head, const ATOM& atom, CONJUNCTION condition) {
    head.elementPlaces.emplace(elementHash(atom, condition), static_cast<uint32_t>(head.atoms.size()));
    head.atoms.push_back(atom);
    if (!atom.isPropositional())
        for (const TERM& t : atom.args) head.addTermVariables(t);
    for (const LITERAL& l : condition)
        for (const TERM& t : l.atom.args) head.addTermVariables(t);
    head.conditions.push_back(std::move(condition));
}

bool sameLiteral(const LITERAL& a, const LITERAL& b) {
    return a.negated == b.negated && ATOM::compare(a.atom, b.atom) == 0;
}

// The literals with the positive and the negated part each sorted.
std::vector<LITERAL> sortedParts(const CONJUNCTION& c) {
    std::vector<LITERAL> literals = c.literals();
    auto less = [](const LITERAL& a, const LITERAL& b) { return ATOM::compare(a.atom, b.atom) < 0; };
    auto boundary = literals.begin() + static_cast<ptrdiff_t>(c.firstNegative());
    std::sort(literals.begin(), boundary, less);
    std::sort(boundary, literals.end(), less);
    return literals;
}

bool sameCondition(const CONJUNCTION& a, const CONJUNCTION& b) {
    if (a.empty() && b.empty()) return true;
    std::vector<LITERAL> x = sortedParts(a);
    std::vector<LITERAL> y = sortedParts(b);
    return std::equal(x.begin(), x.end(), y.begin(), y.end(), sameLiteral);
}

}  // namespace

void CHOICE_HEAD::addElement(const ATOM& atom, const CONJUNCTION& condition) {
    appendElement(*this, atom, withoutAggregates(condition));
}

void CHOICE_HEAD::addElementOnce(const ATOM& atom, const CONJUNCTION& written) {
    CONJUNCTION condition = withoutAggregates(written);
    auto [from, to] = elementPlaces.equal_range(elementHash(atom, condition));
    for (auto it = from; it != to; ++it) {
        const size_t i = it->second;
        if (ATOM::compare(atoms[i], atom) != 0 || conditions[i].size() != condition.size()) continue;
        if (sameCondition(conditions[i], condition)) return;
    }
    appendElement(*this, atom, std::move(condition));
}

std::vector<TERM> variablesOfLiterals(const CHOICE_HEAD& head, const std::vector<LITERAL>& literals) {
    TERM_SET seen;
    for (const LITERAL& l : literals) {
        if (l.atom.isAggregate()) {
            // An aggregate makes only its guards visible to the rest of the body.
            const AGGREGATE_ATOM& a = *l.atom.aggregate;
            for (const TERM& g : {a.lowerGuard, a.upperGuard})
                if (g.isVariable()) seen.insert(g);
            continue;
        }
        collectVariables(l.atom.args, seen);
    }
    std::vector<TERM> shared;
    std::set_intersection(head.variables.begin(), head.variables.end(), seen.begin(), seen.end(),
                          std::back_inserter(shared), TermLess());
    return shared;
}

namespace {

// The stored name of an atom's predicate ("p/2"), which the generated
// predicates carry after their prefix.
std::string storedName(const ATOM& a) { return std::string(PREDICATE_TABLE.name(a.predicate)); }

// The term that stands for an element in the "#choice-in_" atoms.
TERM elementTerm(const ATOM& a) {
    if (a.isPropositional()) return termFromIdentifier(storedName(a));
    return makeFunctionTerm(storedName(a), a.args, false);
}

bool trivialBounds(const CHOICE_HEAD& h) {
    return h.lower.isInteger() && h.lower.integerValue() == 0 && h.lowerNonStrict && h.upper.isInteger() &&
           h.upper.integerValue() == INT32_MAX && h.upperNonStrict;
}

std::vector<TERM> withTerm(std::vector<TERM> terms, const TERM& t) {
    terms.push_back(t);
    return terms;
}

}  // namespace

// Translates a choice rule into ordinary statements:
//  1. with two or more body literals, "#choice_K" over the body's variables
//     that the head shares stands for the body;
//  2. each element a is guessed by "a v #choice-out_<a's predicate>" over the
//     body and the element's condition;
//  3. with bounds, "#choice-in_K" collects the chosen elements, and
//  4. a constraint over a #count of them enforces the bounds.
// Every statement is completed as if it had been read; the variable
// numbering of the choice rule is kept across all of them.
void makeChoiceRules(CHOICE_HEAD& head, const std::vector<LITERAL>& written) {
    const std::string counter = std::to_string(choiceRuleCounter);
    CONJUNCTION body(written);
    checkAggregates(body);
    const VARIABLE_TABLE saved = statementVariables;

    std::vector<TERM> globals;
    bool globalsKnown = false;
    CONJUNCTION B;
    if (body.size() >= 2) {
        globals = variablesOfLiterals(head, body.literals());
        globalsKnown = true;
        ATOM bodyAtom("#choice_" + counter, globals, PRED_IDB);
        completeRule(RULE({bodyAtom}, body));
        statementVariables = saved;
        B.add(LITERAL(std::move(bodyAtom), false));
    } else {
        B = body;
    }

    for (size_t i = 0; i < head.atoms.size(); ++i) {
        const ATOM& a = head.atoms[i];
        ATOM out("#choice-out_" + storedName(a), a.args, PRED_IDB);
        RULE rule = RULE::fromHead({a, std::move(out)});
        if (!B.empty() || !head.conditions[i].empty()) {
            CONJUNCTION ruleBody = B;
            for (const LITERAL& l : head.conditions[i]) ruleBody.add(l);
            rule.body = std::make_unique<CONJUNCTION>(std::move(ruleBody));
        }
        completeRule(std::move(rule));
        statementVariables = saved;
    }

    if (!trivialBounds(head)) {
        if (!globalsKnown) globals = variablesOfLiterals(head, body.literals());
        const std::string inName = "#choice-in_" + counter;
        for (size_t i = 0; i < head.atoms.size(); ++i) {
            const ATOM& a = head.atoms[i];
            CONJUNCTION ruleBody = B;
            for (const LITERAL& l : head.conditions[i]) ruleBody.add(l);
            ruleBody.add(LITERAL(a, false));
            completeRule(RULE({ATOM(inName, withTerm(globals, elementTerm(a)), PRED_IDB)}, std::move(ruleBody)));
            statementVariables = saved;
        }

        TERM counted = TERM::variable(static_cast<uint32_t>(statementVariables.takeNumber()));
        AGGREGATE_SPEC spec;
        spec.kind = AGGR_COUNT;
        spec.terms = {counted};
        spec.conjunction.add(LITERAL(ATOM(inName, withTerm(globals, counted), PRED_IDB), false));
        ATOM count = makeAggregateAtom(GUARD{head.lower, head.lowerNonStrict}, GUARD{head.upper, head.upperNonStrict},
                                       std::move(spec));
        CONJUNCTION constraint = B;
        constraint.add(LITERAL(std::move(count), !head.notEqual));
        completeConstraint(std::move(constraint));
    }

    ++choiceRuleCounter;
    statementVariables.clear();
}

}  // namespace zeb
