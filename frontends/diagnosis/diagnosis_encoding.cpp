// The diagnosis encoding: hypotheses become guessed rules, observations
// become constraints (abductive) or facts (Reiter), and the options choose
// between all diagnoses, single-error ones, minimum-cost ones and the
// subset-minimal ones.
#include "frontends/diagnosis/diagnosis_encoding.h"

#include <iostream>
#include <string>

#include "core/rule_runs.h"
#include "core/store.h"
#include "core/errors.h"
#include "core/settings.h"
#include "frontends/diagnosis/diagnosis.h"
#include "frontends/frontend_predicates.h"

namespace zeb {

[[noreturn]] static void refuse(std::string_view message) {
    std::cerr << message << std::endl;
    exitProcess(1);
}

ATOM makeIdbAtom(std::string_view name, std::vector<TERM> terms) {
    const size_t arity = terms.size();
    return ATOM(predicateKey(name, arity), std::move(terms), PRED_IDB);
}

TERM hypothesisNumber(size_t i) { return makeConstant(std::to_string(i)); }

static ATOM solAtom(size_t i) { return makeIdbAtom("_sol", {hypothesisNumber(i)}); }

static CONJUNCTION bodyOf(LITERAL literal) {
    CONJUNCTION body;
    body.add(std::move(literal));
    return body;
}

void addHypothesisRules(std::vector<RULE>& rules, const std::vector<HYPOTHESIS>& hyps) {
    for (size_t i = 1; i <= hyps.size(); ++i)
        rules.emplace_back(std::vector<ATOM>{hyps[i - 1].atom}, bodyOf(LITERAL(solAtom(i), false)));
}

void addHypothesisGuesses(std::vector<RULE>& rules, const std::vector<HYPOTHESIS>& hyps) {
    for (size_t i = 1; i <= hyps.size(); ++i)
        rules.push_back(RULE::fromHead({solAtom(i), makeIdbAtom("_notsol", {hypothesisNumber(i)})}));
}

void addSingleErrorGuess(std::vector<RULE>& rules, const std::vector<HYPOTHESIS>& hyps) {
    if (hyps.empty()) refuse("Cannot perform single error diagnostic reasoning without hypotheses.");
    std::vector<ATOM> head;
    for (size_t i = 1; i <= hyps.size(); ++i) head.push_back(solAtom(i));
    rules.push_back(RULE::fromHead(std::move(head)));
}

size_t observationRunEnd(const std::vector<OBSERVATION>& obs, size_t i) {
    const OBSERVATION& first = obs[i];
    size_t end = i + 1;
    if (first.atom.args.empty()) return end;
    while (end < obs.size() && obs[end].atom.predicate == first.atom.predicate && obs[end].negated == first.negated)
        ++end;
    return end;
}

// How many runs the observations fall into.
static size_t observationRunCount() {
    size_t runs = 0;
    for (size_t i = 0; i < observations.size(); i = observationRunEnd(observations, i)) ++runs;
    return runs;
}

// The constraint  :- l.  with l observation i's atom, negated as asked, and
// the same for the observations that continue its run, kept as one run of
// the store. Returns the position after the run.
static size_t addObservationConstraints(size_t i, bool negatedLiteral) {
    const OBSERVATION& first = observations[i];
    programConstraints.emplace_back(bodyOf(LITERAL(first.atom, negatedLiteral)), true);
    const size_t end = observationRunEnd(observations, i);
    if (end - i >= 2) {
        const CONSTRAINT& stand = programConstraints.back();
        programRuleRuns.start(stand, static_cast<uint32_t>(first.atom.args.size()), end - i);
        for (size_t j = i + 1; j < end; ++j) programRuleRuns.add(stand, observations[j].atom.args.data());
    }
    return end;
}

static bool isAb(const ATOM& atom) { return PREDICATE_TABLE.shortName(atom.predicate) == "ab"; }

static bool hasNegatedLiteral(const RULE& rule) {
    return rule.body && rule.body->firstNegative() < rule.body->size();
}

// -FDmin: the theory may have neither disjunction nor negation, and the
// observations must be positive.
static void checkAbductiveMinimality(size_t theoryRules) {
    for (size_t r = 0; r < theoryRules; ++r)
        if (programRules[r].head && programRules[r].head->size() >= 2)
            refuse("Cannot perform minimal diagnostic reasoning for disjunctive theories -- that task is "
                   "$Sigma^P_3$ hard!");
    bool negation = false;
    for (size_t r = 0; r < theoryRules; ++r) negation = negation || hasNegatedLiteral(programRules[r]);
    for (const OBSERVATION& o : observations) negation = negation || o.negated;
    if (negation)
        refuse("Minimal diagnostic reasoning not yet implemented for theories with negation or negative "
               "observations.");
}

static void translateAbductive(size_t theoryRules, size_t theoryConstraints) {
    addHypothesisRules(programRules, hypotheses);
    for (size_t i = 0; i < observations.size();) i = addObservationConstraints(i, !observations[i].negated);
    if (DIAGNOSIS_MODE == 2) {
        addSingleErrorGuess(programRules, hypotheses);
        return;
    }
    addHypothesisGuesses(programRules, hypotheses);
    if (DIAGNOSIS_MODE == 3) {
        for (const HYPOTHESIS& h : hypotheses)
            programWeakConstraints.emplace_back(bodyOf(LITERAL(h.atom, false)),
                                                TERM::ofInteger(h.penalty * WEIGHT_SCALE), TERM::ofInteger(1));
        return;
    }
    if (DIAGNOSIS_MODE == 1) {
        checkAbductiveMinimality(theoryRules);
        addSubsetMinimalityCheck(programRules, theoryRules, hypotheses, observations, programConstraints,
                                 theoryConstraints);
    }
}

// The theory restrictions of Reiter diagnosis, tested rule by rule: the
// first failing rule decides the message.
static void checkReiterTheory() {
    const bool minimal = DIAGNOSIS_MODE == 1;
    for (const RULE& rule : programRules) {
        if (minimal && rule.head && rule.head->size() >= 2)
            refuse("Cannot perform Reiter subset minimal diagnostic reasoning on disjunctive theories.");
        if (minimal && rule.hasHead() && isAb(rule.head->front()))
            refuse("\"ab\" may not be used as a head literal for Reiter subset minimal diagnostic reasoning.");
        if (!rule.body) continue;
        const CONJUNCTION& body = *rule.body;
        if (minimal)
            for (size_t i = 0; i < body.firstNegative(); ++i)
                if (isAb(body[i].atom))
                    refuse("\"ab\" may not be used in the positive body for Reiter subset minimal diagnostic "
                           "reasoning.");
        for (size_t i = body.firstNegative(); i < body.size(); ++i)
            if (!isAb(body[i].atom))
                refuse("Cannot perform Reiter diagnostic reasoning for theories with negative body literals "
                       "different from \"ab\".");
    }
    for (const CONSTRAINT& c : programConstraints)
        for (size_t i = c.body.firstNegative(); i < c.body.size(); ++i)
            if (!isAb(c.body[i].atom))
                refuse("Cannot perform Reiter diagnostic reasoning for theories with constraints with negative "
                       "body literals different from \"ab\".");
}

static void translateReiter(size_t theoryRules, size_t theoryConstraints) {
    for (const HYPOTHESIS& h : hypotheses)
        if (!isAb(h.atom))
            refuse("Cannot perform Reiter diagnostic reasoning for hypotheses with predicate different from "
                   "\"ab\".");
    checkReiterTheory();
    for (size_t i = 0; i < observations.size();) {
        if (observations[i].negated) {
            i = addObservationConstraints(i, false);
        } else {
            programRules.push_back(RULE::fromHead({observations[i].atom}));
            ++i;
        }
    }
    addHypothesisRules(programRules, hypotheses);
    for (size_t i = 1; i <= hypotheses.size(); ++i) {
        CONJUNCTION body;
        body.add(LITERAL(hypotheses[i - 1].atom, false));
        body.add(LITERAL(solAtom(i), true));
        programConstraints.emplace_back(std::move(body), true);
    }
    if (DIAGNOSIS_MODE == 2) {
        addSingleErrorGuess(programRules, hypotheses);
        return;
    }
    addHypothesisGuesses(programRules, hypotheses);
    if (DIAGNOSIS_MODE == 1)
        addSubsetMinimalityCheck(programRules, theoryRules, hypotheses, observations, programConstraints,
                                 theoryConstraints);
}

// Room for what the encoding appends, taken at once: the vectors grow by a
// statement per hypothesis or observation, and doubling would leave up to
// half of them unused for the rest of the run.
static void reserveForEncoding() {
    const size_t n = hypotheses.size();
    // The statements of an observation run take one place; Reiter's facts
    // of the positive observations take one each.
    const size_t k = observationRunCount();
    const size_t facts = FRONTEND_MODE == 3 ? 0 : observations.size();
    const bool minimal = DIAGNOSIS_MODE == 1;
    programRules.reserve(programRules.size() + 2 * n + facts + (minimal ? programRules.size() + 3 * n + k + 8 : 0));
    // Abductive diagnosis adds a constraint per observation run, Reiter's
    // one per run of negated observations and one per hypothesis; the
    // minimality check adds one more.
    const size_t constraints = FRONTEND_MODE == 3 ? k : n + k;
    programConstraints.reserve(programConstraints.size() + constraints + (minimal ? 1 : 0));
    if (DIAGNOSIS_MODE == 3) programWeakConstraints.reserve(programWeakConstraints.size() + n);
}

void translateDiagnosis() {
    if (queryConjunction) refuse("Cannot perform diagnostic reasoning in the presence of a query.");
    const size_t theoryRules = programRules.size();
    const size_t theoryConstraints = programConstraints.size();
    // The hypotheses stay for the printer of diagnoses: without the slack
    // their vector kept from growing while the files were read.
    hypotheses.shrink_to_fit();
    reserveForEncoding();
    if (FRONTEND_MODE == 3)
        translateAbductive(theoryRules, theoryConstraints);
    else
        translateReiter(theoryRules, theoryConstraints);
}

}  // namespace zeb
