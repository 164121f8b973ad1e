// The model checker (see model_checker.h).
#include "search/model_checker.h"

#include <iostream>

#include "core/errors.h"
#include "core/settings.h"
#include "core/store.h"
#include "core/timer.h"
#include "search/interpretation.h"
#include "search/model_generator.h"
#include "search/sat_solver.h"

namespace zeb {

// Searches the true atoms of an interpretation for an unfounded set and passes the interpretation
// when it finds none. The working state is a byte vector indexed by atom and a count of its ones,
// which have to change together. Elimination clears supported atoms until nothing changes; what is
// left is judged by the shape of the dependency graph or turned into a check program whose
// solutions are unfounded sets. checkModel picks the route and publishes the caller's witness
// outputs, which the full check fills from deep below. The templates let one body of code serve a
// component's rules and the whole program.
double worstModelCheckTime = 0;
double worstInnerCheckTime = 0;
uint32_t maxInnerCheckAtoms = 0;

namespace {

// The caller's witness outputs for the duration of one checkModel call.
std::vector<uint8_t>* witnessSet = nullptr;
// Both pointers are null outside checkModel, so a step called directly reports no witness. They
// are shared by the whole process, so one checkModel call has to end before the next begins.
bool* witnessFound = nullptr;

bool isTrue(const INTERPRETATION& I, uint32_t a) { return isTrueForPropagation(I.values[a]); }
bool isFalse(const INTERPRETATION& I, uint32_t a) { return I.values[a] == FALSE; }

// Walks the rules of a component (pointers) or of a program (values) alike.
template <class F>
void forEachRule(const GroundComponentRules& component, F&& f) {
    for (const GROUND_RULE* r : component.rules) f(*r);
}
template <class F>
void forEachRule(const std::vector<GROUND_RULE>& rules, F&& f) {
    for (const GROUND_RULE& r : rules) f(r);
}

size_t atomScope(const INTERPRETATION& I) { return I.size(); }

// Sized by the larger of the two counts because later code indexes the set with atom ids taken
// from rules, without a bounds test. With 10 ground atoms and an interpretation of 8, the set has
// 10 zeros.
std::vector<uint8_t> emptySet(const INTERPRETATION& I) {
    size_t n = std::max<size_t>(static_cast<size_t>(groundAtomCount), I.size());
    return std::vector<uint8_t>(n, 0);
}

void addCandidate(const INTERPRETATION& I, uint32_t a, std::vector<uint8_t>& set, uint32_t& count) {
    if (a < I.size() && isTrue(I, a) && !isGroundAggregate(a)) {
        set[a] = 1;
        ++count;
    }
}

// A rule's body supports its head atoms from outside the set.
bool bodySupports(const GROUND_RULE& r, const INTERPRETATION& I, const std::vector<uint8_t>& set) {
    // A rule without a body is a fact and supports its head unconditionally.
    if (!r.body) return true;
    // A negated literal blocks only when its atom is true, a positive one only when its atom is
    // false or itself in the set. A value that is neither true nor false therefore blocks nothing.
    for (const GROUND_LITERAL& l : r.body->literals) {
        if (l.negated) {
            if (isTrue(I, l.id)) return false;
        } else if (isFalse(I, l.id) || set[l.id]) {
            return false;
        }
    }
    return true;
}

// One pass in rule order. A removal takes effect at once for later rules but not for earlier ones:
// with a :- b before the fact b and both atoms in the set, the first pass removes b and the second
// removes a. A result of true therefore asks for another pass.
template <class Rules>
bool eliminationPass(const Rules& rules, const INTERPRETATION& I, std::vector<uint8_t>& set, uint32_t& count) {
    bool changed = false;
    forEachRule(rules, [&](const GROUND_RULE& r) {
        if (!r.head) return;
        const std::vector<uint32_t>& head = *r.head;
        bool examined = false;
        for (size_t i = 0; i < head.size(); ++i) {
            uint32_t a = head[i];
            if (!set[a]) continue;
            // The body is examined at most once per rule, and only if a head atom is in the set. A
            // positive answer stays valid while this rule removes atoms, since a smaller set can
            // only unblock a body.
            if (!examined) {
                examined = true;
                // Leaves the lambda only; the walk goes on with the next rule.
                if (!bodySupports(r, I, set)) return;
            }
            bool otherTrue = false;
            // A rule supports an atom only if no other head atom is true. For a | b with both
            // true, neither is removed, and such ties are left to the full check.
            for (size_t j = 0; j < head.size() && !otherTrue; ++j) otherTrue = j != i && isTrue(I, head[j]);
            if (otherTrue) continue;
            set[a] = 0;
            --count;
            changed = true;
        }
    });
    return changed;
}

// Ends because each pass that reports a change has cleared at least one entry. The count is tested
// first, so an empty set costs no walk over the rules.
template <class Rules>
void eliminateToFixpoint(const Rules& rules, const INTERPRETATION& I, std::vector<uint8_t>& set, uint32_t& count) {
    while (count > 0 && eliminationPass(rules, I, set, count)) {
    }
}

// Appends to both outputs and returns the number of applicable rules. For a | b, a :- b and b :-
// a, with both atoms true, flagged and in the set, it emits the fact a | b, the constraint :- a, b
// and the rules b :- a and a :- b. Either atom then forces the other, the constraint forbids both,
// and no unfounded set exists.
template <class Rules>
int buildCheckProgramOf(const Rules& rules, const INTERPRETATION& I, const std::vector<uint8_t>& flagged,
                        const std::vector<uint8_t>& set, std::vector<GROUND_RULE>& outRules,
                        std::vector<GROUND_CONSTRAINT>& outConstraints) {
    // 1-2. The disjunctive fact: U holds a flagged or must-be-true atom.
    GROUND_RULE fact;
    fact.head = std::make_unique<std::vector<uint32_t>>();
    // The flagged vector may be shorter than the interpretation; atoms beyond its end count as
    // unflagged. The loop runs upwards, so the head lists atoms in ascending order.
    for (uint32_t a = 0; a < atomScope(I); ++a)
        if (set[a] && ((a < flagged.size() && flagged[a]) || I.values[a] == MUST_BE_TRUE)) fact.head->push_back(a);
    // Pushed even when its head is empty. reportWithoutApplicableRule relies on this rule being
    // the first one.
    outRules.push_back(std::move(fact));
    // 3. The inverted reducts of the applicable rules.
    int applicable = 0;
    // A fresh builder is needed for each rule, because buildReductRule adds to the head and body
    // it is given and does not clear them.
    forEachRule(rules, [&](const GROUND_RULE& r) {
        if (!isRuleApplicable(r, I, set)) return;
        ReductBuilder builder;
        builder.outRules = &outRules;
        builder.outConstraints = &outConstraints;
        buildReductRule(r, I, set, builder, true);
        ++applicable;
    });
    return applicable;
}

// Decides by a nested search over the check program. Without an applicable rule nothing stands
// against an unfounded set, so the check fails before any search.
template <class Rules>
bool innerGeneratorCheckOf(const Rules& rules, const INTERPRETATION& I, const std::vector<uint8_t>& flagged,
                           const std::vector<uint8_t>& set) {
    std::vector<GROUND_RULE> checkRules;
    std::vector<GROUND_CONSTRAINT> checkConstraints;
    if (buildCheckProgramOf(rules, I, flagged, set, checkRules, checkConstraints) == 0) return false;
    std::vector<GROUND_WEAK_CONSTRAINT> noWeak;
    std::vector<uint32_t> criteria = checkHeuristicCriteria;
    std::vector<uint32_t> combinations = combinedHeuristicCriteria;
    // Flags 0: the nested search runs no model checks, so this checker is
    // never re-entered.
    MODEL_GENERATOR nested(&checkRules, &checkConstraints, &noWeak, nullptr, nullptr, nullptr, 1, nullptr, 0,
                           nullptr, nullptr, false, nullptr, false, false, false, false, 0, 0, criteria,
                           combinations);
    nested.run();
    // An answer set of the check program is an unfounded set, so the check passes when none was
    // computed. This branch fills no witness, unlike the one using the satisfiability solver.
    return nested.answerSetsComputed == 0;
}

// Marks the reported unfounded set when the check program has no applicable
// rule: the first atom of the disjunctive fact, or the lowest remaining atom
// when the fact is empty (every remaining atom is then unsupported).
void reportWithoutApplicableRule(const std::vector<GROUND_RULE>& checkRules, const std::vector<uint8_t>& set) {
    if (witnessSet) {
        std::vector<uint8_t>& out = *witnessSet;
        // Overwrites every entry with zero, so marks left by an earlier check cannot mix with the
        // new one.
        out.assign(std::max<size_t>(static_cast<size_t>(groundAtomCount), out.size()), 0);
        const std::vector<uint32_t>& fact = *checkRules.front().head;
        // One atom is enough: with no applicable rule, no rule could support it even when it is
        // taken alone.
        if (!fact.empty()) {
            out[fact.front()] = 1;
        } else {
            for (size_t a = 0; a < set.size(); ++a)
                if (set[a]) {
                    out[a] = 1;
                    break;
                }
        }
    }
    if (witnessFound) *witnessFound = true;
}

template <class Rules>
bool fullModelCheckOf(const Rules& rules, const INTERPRETATION& I, const std::vector<uint8_t>& flagged,
                      const std::vector<uint8_t>& set, uint32_t count, int type) {
    // Records the largest set handed over, before the kind of check is looked at.
    if (count > maxInnerCheckAtoms) maxInnerCheckAtoms = count;
    Timer clock;
    clock.start();
    bool passed = true;
    // Tested before the type, so an empty set passes even with CHECK_NONE. With atoms left, that
    // type ends in the internal error below.
    if (count == 0) {
        passed = true;
    } else if (type == CHECK_NESTED_SEARCH) {
        passed = innerGeneratorCheckOf(rules, I, flagged, set);
    } else if (type == CHECK_SAT) {
        std::vector<GROUND_RULE> checkRules;
        std::vector<GROUND_CONSTRAINT> checkConstraints;
        if (buildCheckProgramOf(rules, I, flagged, set, checkRules, checkConstraints) == 0) {
            passed = false;
            reportWithoutApplicableRule(checkRules, set);
        } else if (solveClauses(checkRules, checkConstraints, set, witnessSet)) {
            // A solution of the clauses is an unfounded set, so success of the solver means
            // failure of the check.
            passed = false;
            if (witnessFound) *witnessFound = true;
        }
    } else {
        internalError("model check");
    }
    clock.stop();
    if (clock.total() > worstInnerCheckTime) worstInnerCheckTime = clock.total();
    return passed;
}

// Whether the graph is head-cycle-free, computed once and cached in it.
bool graphIsHCF(const GDG& gdg) { return gdg.isHCF(); }

}  // namespace

// Makes a single pass; repeat it while it returns true to reach the fixpoint.
bool removeSupportedAtoms(const GroundComponentRules& component, const INTERPRETATION& I, std::vector<uint8_t>& set,
                          uint32_t& count) {
    return eliminationPass(component, I, set, count);
}

bool removeSupportedAtomsWholeProgram(const std::vector<GROUND_RULE>& rules, const INTERPRETATION& I,
                                      std::vector<uint8_t>& set, uint32_t& count) {
    return eliminationPass(rules, I, set, count);
}

// Tells whether a rule can restrict which subsets of the set are unfounded. It must have a head, a
// body that is not blocked, and at least one true head atom, with all its true head atoms in the
// set.
bool isRuleApplicable(const GROUND_RULE& rule, const INTERPRETATION& I, const std::vector<uint8_t>& set) {
    if (!rule.head || rule.head->empty()) return false;
    const std::vector<uint32_t>& head = *rule.head;
    if (rule.body) {
        for (const GROUND_LITERAL& l : rule.body->literals) {
            if (l.negated) {
                if (isTrue(I, l.id)) return false;
                continue;
            }
            if (isFalse(I, l.id)) return false;
            // A true atom in both head and body makes the rule useless as support: inside an
            // unfounded set it blocks the body, outside it is another true head atom.
            for (uint32_t h : head)
                if (h == l.id) return false;
        }
    }
    bool anyTrue = false;
    for (uint32_t h : head) {
        if (!isTrue(I, h)) continue;
        // A true atom outside the set can never join an unfounded subset, so it satisfies the rule
        // for every such subset. With a | b, a in the set and b already eliminated, the rule is
        // dropped.
        if (!set[h]) return false;
        anyTrue = true;
    }
    return anyTrue;
}

// Expects a rule that passed isRuleApplicable and a builder with empty head and body. For a :- b,
// c with a and b in the set and c outside, the plain form is a :- b and the inverted form b :- a.
bool buildReductRule(const GROUND_RULE& rule, const INTERPRETATION& I, const std::vector<uint8_t>& set,
                     ReductBuilder& b, bool inverted) {
    auto insertPositive = [&](uint32_t atom) {
        // Inserting at firstNegative keeps positive literals ahead of negated ones and in their
        // order of arrival.
        b.body.insert(b.body.begin() + static_cast<std::ptrdiff_t>(b.firstNegative), GROUND_LITERAL{atom, false});
        ++b.firstNegative;
        b.bodyEmpty = false;
    };
    auto appendHead = [&](uint32_t atom) {
        b.head.push_back(atom);
        b.headEmpty = false;
    };
    if (rule.body) {
        for (const GROUND_LITERAL& l : rule.body->literals) {
            // Negated literals and atoms outside the set are dropped, since their part in the body
            // is settled for every subset of the set.
            if (l.negated || !set[l.id]) continue;
            if (inverted)
                appendHead(l.id);
            else
                insertPositive(l.id);
        }
    }
    if (rule.head) {
        for (uint32_t h : *rule.head) {
            if (!isTrue(I, h)) continue;
            if (inverted)
                insertPositive(h);
            else
                appendHead(h);
        }
    }
    // Without a head the result is a constraint. Inverting a :- c with c outside the set gives :-
    // a, which keeps a out of any unfounded set because c supports it. If the body is empty too,
    // nothing is emitted.
    if (b.headEmpty) {
        if (!b.bodyEmpty) {
            GROUND_CONSTRAINT c;
            c.body = GROUND_CONJUNCTION(b.body);
            b.outConstraints->push_back(std::move(c));
        }
        return true;
    }
    GROUND_RULE r;
    r.head = std::make_unique<std::vector<uint32_t>>(b.head);
    // The builder's vectors are copied, and the body is allocated even when it has no literals.
    r.body = std::make_unique<GROUND_CONJUNCTION>(b.body);
    b.outRules->push_back(std::move(r));
    return true;
}

int buildCheckProgram(const GroundComponentRules& component, const INTERPRETATION& I,
                      const std::vector<uint8_t>& flagged, const std::vector<uint8_t>& set,
                      std::vector<GROUND_RULE>& outRules, std::vector<GROUND_CONSTRAINT>& outConstraints) {
    return buildCheckProgramOf(component, I, flagged, set, outRules, outConstraints);
}

int buildCheckProgramWholeProgram(const std::vector<GROUND_RULE>& rules, const INTERPRETATION& I,
                                  const std::vector<uint8_t>& flagged, const std::vector<uint8_t>& set,
                                  std::vector<GROUND_RULE>& outRules, std::vector<GROUND_CONSTRAINT>& outConstraints) {
    return buildCheckProgramOf(rules, I, flagged, set, outRules, outConstraints);
}

bool innerGeneratorCheck(const GroundComponentRules& component, const INTERPRETATION& I,
                         const std::vector<uint8_t>& flagged, const std::vector<uint8_t>& set) {
    return innerGeneratorCheckOf(component, I, flagged, set);
}

bool innerGeneratorCheckWholeProgram(const std::vector<GROUND_RULE>& rules, const INTERPRETATION& I,
                                     const std::vector<uint8_t>& flagged, const std::vector<uint8_t>& set) {
    return innerGeneratorCheckOf(rules, I, flagged, set);
}

bool fullModelCheck(const GroundComponentRules& component, const INTERPRETATION& I,
                    const std::vector<uint8_t>& flagged, const std::vector<uint8_t>& set, uint32_t count, int type) {
    return fullModelCheckOf(component, I, flagged, set, count, type);
}

bool fullModelCheckWholeProgram(const std::vector<GROUND_RULE>& rules, const INTERPRETATION& I,
                                const std::vector<uint8_t>& flagged, const std::vector<uint8_t>& set, uint32_t count,
                                int type) {
    return fullModelCheckOf(rules, I, flagged, set, count, type);
}

// Checks one component using its own rules only. For a :- b and b :- a with both true, elimination
// removes nothing; the loop has no head cycle, so the component fails without a full check.
bool checkComponent(GDG& gdg, const INTERPRETATION& I, const std::vector<uint8_t>& flagged, unsigned component,
                    int type) {
    // 1. The component's true atoms, less those supported.
    std::vector<uint8_t> set = emptySet(I);
    uint32_t count = 0;
    for (unsigned a : gdg.components[component]) addCandidate(I, a, set, count);
    const GroundComponentRules& rules = gdg.componentRules[component];
    eliminateToFixpoint(rules, I, set, count);
    // 2-3. Nothing left passes; an acyclic or head-cycle-free component with
    // atoms left fails; only a head cycle needs the full check.
    if (count == 0) return true;
    gdg.computeComponentFlags();
    // This failure and the next write no witness, so unfoundedSetFound stays false for them.
    if (!gdg.isComponentCyclic(component)) return false;
    if (gdg.isComponentHCF(component)) return false;
    return fullModelCheckOf(rules, I, flagged, set, count, type);
}

bool checkModelWholeProgram(GDG& gdg, const std::vector<GROUND_RULE>& rules, const INTERPRETATION& I,
                            const std::vector<uint8_t>& flagged, bool eliminate, int type) {
    std::vector<uint8_t> set = emptySet(I);
    uint32_t count = 0;
    for (uint32_t a = 0; a < atomScope(I); ++a) addCandidate(I, a, set, count);
    // Without elimination every candidate goes to the full check, supported ones included, and the
    // graph is not consulted.
    if (!eliminate) return fullModelCheckOf(rules, I, flagged, set, count, type);
    eliminateToFixpoint(rules, I, set, count);
    if (count == 0) return true;
    if (graphIsHCF(gdg)) return false;
    // A head cycle remains. Where the caller declared the program
    // head-cycle-free it is not: the solver decides instead.
    if (type == CHECK_NONE) type = CHECK_SAT;
    return fullModelCheckOf(rules, I, flagged, set, count, type);
}

bool checkModelByReduct(const std::vector<GROUND_RULE>& rules, const INTERPRETATION& I,
                        const std::vector<uint8_t>& flagged) {
    // 1. Candidates less the supported ones.
    std::vector<uint8_t> set = emptySet(I);
    uint32_t count = 0;
    for (uint32_t a = 0; a < atomScope(I); ++a) addCandidate(I, a, set, count);
    eliminateToFixpoint(rules, I, set, count);
    // 2. The reduct: true head atoms over positive body atoms in the set.
    std::vector<GROUND_RULE> reductRules;
    // Stays empty here: an applicable rule has a true head atom, so its plain reduct always has a
    // head. The builder is still given a target.
    std::vector<GROUND_CONSTRAINT> reductConstraints;
    for (const GROUND_RULE& r : rules) {
        if (!isRuleApplicable(r, I, set)) continue;
        ReductBuilder builder;
        builder.outRules = &reductRules;
        builder.outConstraints = &reductConstraints;
        buildReductRule(r, I, set, builder, false);
    }
    // 3. Without reduct rules, only an empty remainder passes.
    if (reductRules.empty()) return count == 0;
    // 4. A head-cycle-free reduct cannot support what is left.
    GDG reductGraph(reductRules, {}, 0);
    // The count cannot be zero at this point, because an applicable rule needs a true head atom in
    // the set.
    if (reductGraph.isHCF()) return false;
    // 5. Each component of the reduct on its own.
    uint64_t seen = 0;
    for (unsigned c = 0; c < reductGraph.componentCount(); ++c) {
        std::vector<uint8_t> componentSet = emptySet(I);
        uint32_t componentCount = 0;
        for (unsigned a : reductGraph.components[c]) {
            // The test of the old entry keeps the count equal to the number of ones even if an
            // atom were listed twice.
            if (a < componentSet.size() && !componentSet[a]) {
                componentSet[a] = 1;
                ++componentCount;
            }
        }
        // Summed for the comparison at the end: with 5 candidates and 4 atoms seen, one candidate
        // lies in no component and the check fails.
        seen += componentCount;
        const GroundComponentRules& componentRules = reductGraph.componentRules[c];
        if (reductGraph.isComponentCyclic(c) && !reductGraph.isComponentHCF(c)) {
            if (!fullModelCheckOf(componentRules, I, flagged, componentSet, componentCount, CHECK_SAT)) return false;
        } else {
            // Without a head cycle, elimination within the component decides alone, and a single
            // remaining atom is a failure.
            eliminateToFixpoint(componentRules, I, componentSet, componentCount);
            if (componentCount > 0) return false;
        }
    }
    // 6. Every remaining candidate atom must occur in the reduct.
    return count <= seen;
}

bool checkModel(INTERPRETATION& I, std::vector<GROUND_RULE>& rules, bool assumeHCF, GDG& gdg,
                std::vector<uint8_t>& flaggedTrue, std::vector<uint8_t>& unfoundedSetOut, bool& unfoundedSetFound) {
    witnessSet = &unfoundedSetOut;
    witnessFound = &unfoundedSetFound;
    // Only the flag is reset here. The contents of unfoundedSetOut mean something only if the flag
    // is true on return.
    unfoundedSetFound = false;
    Timer clock;
    clock.start();
    bool passed = false;
    switch (MC_MODE) {
        case 1: {
            passed = true;
            // Stops at the first failing component, so a witness describes that component alone.
            for (unsigned c = 0; c < gdg.componentCount() && passed; ++c)
                passed = checkComponent(gdg, I, flaggedTrue, c, CHECK_SAT);
            break;
        }
        case 0: {
            // The graph is asked only if the caller did not assume head-cycle-freeness. A wrong
            // assumption is caught in checkModelWholeProgram, which tests the graph itself and
            // switches to the solver.
            int type = assumeHCF || graphIsHCF(gdg) ? CHECK_NONE : CHECK_SAT;
            passed = checkModelWholeProgram(gdg, rules, I, flaggedTrue, true, type);
            break;
        }
        case 5:
            passed = checkModelByReduct(rules, I, flaggedTrue);
            break;
        case 9:
            passed = checkModelWholeProgram(gdg, rules, I, flaggedTrue, false, CHECK_SAT);
            break;
        default:
            internalError("model check");
    }
    clock.stop();
    if (clock.total() > worstModelCheckTime) worstModelCheckTime = clock.total();
    // Cleared so that later direct calls of the steps do not write through pointers to this
    // caller's variables.
    witnessSet = nullptr;
    witnessFound = nullptr;
    return passed;
}

namespace {
// Whether rule r bears on U: some head atom in U and none true outside it.
// Returns 0 when r does not touch U, 1 when it touches U without supporting
// it, 2 when it supports U.
int supportOfRule(const GROUND_RULE& r, const std::vector<uint8_t>& U, const INTERPRETATION& I) {
    if (!r.head) return 0;
    bool inU = false, trueOutside = false;
    for (uint32_t h : *r.head) {
        // Atoms past the end of U count as outside it, so a set recorded at a smaller size can
        // still be tested.
        if (h < U.size() && U[h])
            inU = true;
        else if (isTrue(I, h))
            trueOutside = true;
    }
    // This answer depends on the rule and U alone, not on I. That is why collectSupportingRules
    // can leave such rules out and isUnfoundedSet need not visit them under another
    // interpretation.
    if (!inU) return 0;
    if (trueOutside) return 1;
    if (!r.body) return 2;
    for (const GROUND_LITERAL& l : r.body->literals) {
        if (l.negated) {
            if (isTrue(I, l.id)) return 1;
        } else if ((l.id < U.size() && U[l.id]) || isFalse(I, l.id)) {
            return 1;
        }
    }
    return 2;
}
}  // namespace

// Holds only for positions collected for the same U over the same rule vector, since they are
// plain indexes into it. It does not test whether the atoms of U are true in I.
bool isUnfoundedSet(const std::vector<uint8_t>& unfoundedSet, const INTERPRETATION& I,
                    std::vector<GROUND_RULE>& rules, const std::vector<uint32_t>& collected) {
    for (uint32_t position : collected)
        if (supportOfRule(rules[position], unfoundedSet, I) == 2) return false;
    return true;
}

// Appends without clearing, so pass an empty vector. After a result of false it holds just the
// positions before the supporting rule and must not be used for re-tests.
bool collectSupportingRules(const std::vector<uint8_t>& unfoundedSet, const INTERPRETATION& I,
                            std::vector<GROUND_RULE>& rules, std::vector<uint32_t>& collected) {
    for (size_t position = 0; position < rules.size(); ++position) {
        int support = supportOfRule(rules[position], unfoundedSet, I);
        if (support == 2) return false;
        if (support == 1) collected.push_back(static_cast<uint32_t>(position));
    }
    return true;
}

// The figures are separate maxima, so the worst inner time need not come from the check with the
// worst total time.
void printModelCheckStatistics() {
    std::cerr << "Worst single MC time      : " << worstModelCheckTime << "s" << std::endl;
    std::cerr << "Worst single inner MC time: " << worstInnerCheckTime << "s" << std::endl;
    std::cerr << "Max. atoms for inner MC   : " << maxInnerCheckAtoms << std::endl;
}

}  // namespace zeb
