// The subset-minimality check, encoded in the program itself. Every
// hypothesis number k also names a copy of the theory in which exactly the
// chosen hypotheses other than k hold; the chosen set is minimal when no
// copy k of a chosen hypothesis k is still a diagnosis.
//
// Stages, in order of appending:
//  1. the copies of the theory rules, over "=" copy predicates that carry the
//     copy number as their last argument;
//  2. _sol1/_eq: which chosen hypotheses hold in which copy;
//  3. the chain _isntsol over the copy numbers 0..n and its final constraint;
//  4. _notobs: when a copy fails to be a diagnosis (abductive or Reiter);
//  5. the facts _hyp(i), _succ(i-1, i) and the hypotheses of each copy.
#include <iostream>
#include <string>

#include "core/rule_runs.h"
#include "core/store.h"
#include "core/errors.h"
#include "frontends/diagnosis/diagnosis_encoding.h"

namespace zeb {

namespace {

// The copy variable; the others serve the auxiliary rules only.
constexpr uint32_t COPY_VARIABLE = 27;

TERM var(uint32_t n) { return TERM::variable(n); }

// =p(t1, ..., ta, copy) for p(t1, ..., ta).
ATOM copyAtom(const ATOM& atom, const TERM& copy) {
    std::string name = "=";
    name += PREDICATE_TABLE.shortName(atom.predicate);
    std::vector<TERM> args = atom.args;
    args.push_back(copy);
    return makeIdbAtom(name, std::move(args));
}

// EDB and builtin literals are shared by all copies; every other literal
// reads the copy.
LITERAL copyLiteral(const LITERAL& literal, const TERM& copy) {
    const int32_t kind = literal.atom.kind();
    if (kind == PRED_EDB || kind == PRED_BUILTIN) return literal;
    return LITERAL(copyAtom(literal.atom, copy), literal.negated);
}

LITERAL positive(ATOM atom) { return LITERAL(std::move(atom), false); }
LITERAL negative(ATOM atom) { return LITERAL(std::move(atom), true); }

ATOM hyp(const TERM& t) { return makeIdbAtom("_hyp", {t}); }

RULE rule(ATOM head, std::vector<LITERAL> body) {
    CONJUNCTION conjunction;
    for (LITERAL& l : body) conjunction.add(std::move(l));
    return RULE(std::vector<ATOM>{std::move(head)}, std::move(conjunction));
}

RULE fact(ATOM head) { return RULE::fromHead({std::move(head)}); }

// The copy variable of one theory statement: 27, unless the statement uses
// variable numbers from 27 on itself; then the first number above them.
TERM copyVariableFor(const std::vector<ATOM>* head, const CONJUNCTION* body) {
    uint32_t largest = 0;
    if (!maxVariableIndexOfStatement(head, body, largest) || largest < COPY_VARIABLE) return var(COPY_VARIABLE);
    return var(largest + 1);
}

// The copy of a body plus the positive literal _hyp(copy).
CONJUNCTION copyBody(const CONJUNCTION* body, const TERM& copy) {
    CONJUNCTION result;
    if (body)
        for (const LITERAL& l : body->literals()) result.add(copyLiteral(l, copy));
    result.add(positive(hyp(copy)));
    return result;
}

bool usesAggregates(const CONJUNCTION* body) {
    if (!body) return false;
    for (const LITERAL& l : body->literals())
        if (l.atom.isAggregate()) return true;
    return false;
}

// An aggregate literal has no argument list to carry the copy number.
void refuseAggregates(const std::vector<RULE>& rules, size_t theoryRules,
                      const std::vector<CONSTRAINT>& constraints, size_t theoryConstraints) {
    bool found = false;
    for (size_t r = 0; r < theoryRules; ++r) found = found || usesAggregates(rules[r].body.get());
    if (FRONTEND_MODE == 4)
        for (size_t c = 0; c < theoryConstraints; ++c) found = found || usesAggregates(&constraints[c].body);
    if (found) {
        std::cerr << "Cannot perform subset minimal diagnostic reasoning for theories with aggregates." << std::endl;
        exitProcess(1);
    }
}

// The rule of one observation and the place of its copied observation atom.
struct ObservationRule {
    RULE rule;
    RUN_PLACE place;
};

// Appends make(o) for every observation o; in the program store, the rules
// of a run of observations (see observationRunEnd) form a run.
template <class Make>
void addObservationRules(std::vector<RULE>& rules, const std::vector<OBSERVATION>& obs, Make make) {
    const bool runs = &rules == &programRules;
    for (size_t i = 0; i < obs.size();) {
        const OBSERVATION& first = obs[i];
        ObservationRule made = make(first);
        rules.push_back(std::move(made.rule));
        const size_t end = runs ? observationRunEnd(obs, i) : i + 1;
        if (end - i >= 2) {
            const RULE& stand = rules.back();
            programRuleRuns.start(stand, made.place, static_cast<uint32_t>(first.atom.args.size()), end - i);
            for (size_t j = i + 1; j < end; ++j) programRuleRuns.add(stand, obs[j].atom.args.data());
        }
        i = end;
    }
}

// _notobs(C) :- _hyp(C), not =o(t1, ..., ta, C).  for every observation.
void addAbductiveObservationRules(std::vector<RULE>& rules, const std::vector<OBSERVATION>& obs) {
    const TERM copy = var(COPY_VARIABLE);
    addObservationRules(rules, obs, [&](const OBSERVATION& o) {
        return ObservationRule{
            rule(makeIdbAtom("_notobs", {copy}), {positive(hyp(copy)), negative(copyAtom(o.atom, copy))}),
            {RUN_BODY, 1}};
    });
}

}  // namespace

void addReiterObservationRules(std::vector<RULE>& rules, const std::vector<OBSERVATION>& obs) {
    const TERM copy = var(COPY_VARIABLE);
    addObservationRules(rules, obs, [&](const OBSERVATION& o) {
        if (o.negated)
            return ObservationRule{
                rule(makeIdbAtom("_notobs", {copy}), {positive(hyp(copy)), positive(copyAtom(o.atom, copy))}),
                {RUN_BODY, 1}};
        return ObservationRule{rule(copyAtom(o.atom, copy), {positive(hyp(copy))}), {RUN_HEAD, 0}};
    });
}

void addSubsetMinimalityCheck(std::vector<RULE>& rules, size_t theoryRules, const std::vector<HYPOTHESIS>& hyps,
                              const std::vector<OBSERVATION>& obs, std::vector<CONSTRAINT>& constraints,
                              size_t theoryConstraints) {
    refuseAggregates(rules, theoryRules, constraints, theoryConstraints);
    const TERM v26 = var(26), v27 = var(COPY_VARIABLE), v28 = var(28), v29 = var(29);

    for (size_t r = 0; r < theoryRules; ++r) {
        const RULE& theory = rules[r];
        const TERM copy = copyVariableFor(theory.head.get(), theory.body.get());
        RULE copied(std::vector<ATOM>{copyAtom(theory.head->front(), copy)}, copyBody(theory.body.get(), copy));
        rules.push_back(std::move(copied));
    }

    rules.push_back(rule(makeIdbAtom("_sol1", {v28, v27}),
                         {positive(makeIdbAtom("_sol", {v28})), positive(hyp(v27)),
                          negative(makeIdbAtom("_eq", {v28, v27}))}));
    rules.push_back(rule(makeIdbAtom("_eq", {v29, v29}), {positive(hyp(v29))}));
    rules.push_back(fact(makeIdbAtom("_fact", {hypothesisNumber(0)})));
    rules.push_back(rule(makeIdbAtom("_isntsol", {v26}), {positive(makeIdbAtom("_fact", {v26}))}));
    rules.push_back(rule(makeIdbAtom("_isntsol", {v27}),
                         {positive(makeIdbAtom("_isntsol", {v28})), positive(makeIdbAtom("_succ", {v28, v27})),
                          positive(makeIdbAtom("_notobs", {v27}))}));
    rules.push_back(rule(makeIdbAtom("_isntsol", {v27}),
                         {positive(makeIdbAtom("_isntsol", {v28})), positive(makeIdbAtom("_succ", {v28, v27})),
                          negative(makeIdbAtom("_sol", {v27}))}));
    {
        CONJUNCTION body;
        body.add(negative(makeIdbAtom("_isntsol", {hypothesisNumber(hyps.size())})));
        constraints.emplace_back(std::move(body), true);
    }

    if (FRONTEND_MODE == 3) {
        addAbductiveObservationRules(rules, obs);
    } else {
        addReiterObservationRules(rules, obs);
        for (size_t c = 0; c < theoryConstraints; ++c) {
            const CONSTRAINT& theory = constraints[c];
            const TERM copy = copyVariableFor(nullptr, &theory.body);
            rules.emplace_back(std::vector<ATOM>{makeIdbAtom("_notobs", {copy})}, copyBody(&theory.body, copy));
        }
        for (size_t j = 1; j <= hyps.size(); ++j)
            rules.push_back(rule(makeIdbAtom("_notobs", {v27}),
                                 {positive(copyAtom(hyps[j - 1].atom, v27)), positive(hyp(v27)),
                                  negative(makeIdbAtom("_sol1", {hypothesisNumber(j), v27}))}));
    }

    for (size_t i = 1; i <= hyps.size(); ++i) {
        rules.push_back(fact(hyp(hypothesisNumber(i))));
        rules.push_back(fact(makeIdbAtom("_succ", {hypothesisNumber(i - 1), hypothesisNumber(i)})));
    }
    for (size_t j = 1; j <= hyps.size(); ++j)
        rules.push_back(
            rule(copyAtom(hyps[j - 1].atom, v27), {positive(makeIdbAtom("_sol1", {hypothesisNumber(j), v27}))}));
}

}  // namespace zeb
