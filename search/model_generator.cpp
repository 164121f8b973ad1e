// Construction of the generator, one run of the search, and the per-atom
// occurrence lists and counters that propagation keeps up to date.
#include "search/model_generator.h"

#include <algorithm>

#include "core/aggregate_function.h"
#include "core/store.h"
#include "core/errors.h"
#include "core/settings.h"
#include "search/lean_lookahead.h"
#include "search/lookahead.h"

namespace zeb {

// Prepares and drives one search for answer sets over a ground program, and builds the per-atom
// tables that propagation reads. The constructor derives from the dependency graph which
// components take the component support check. run() then creates a working interpretation, which
// other methods reach through `current`, indexes the rules and constraints against its values and
// propagates at level 0 before searching from level 1. Indexing first gathers growable lists in
// `indexLists`; buildOccurrenceTable flattens them into `occurrences` and drops them. At the end
// the undo logs are unwound before the arrays they point into are released, so that order must be
// kept.
MODEL_GENERATOR::MODEL_GENERATOR(std::vector<GROUND_RULE>* rules_, std::vector<GROUND_CONSTRAINT>* constraints_,
                                 std::vector<GROUND_WEAK_CONSTRAINT>* weakConstraints_, const void* /*unused*/,
                                 const PREDICATE_ATOM_SETS* factSets_, void* callbackData_, int modelLimit_,
                                 const COST_VECTOR* costBound_, int flags_, ModelCallback modelCallback_,
                                 ModelCallback candidateCallback_, bool aggregatesPossiblyTrue_,
                                 const COST_VECTOR* fixedCost_, bool optimizeCost_, bool printCost_,
                                 bool traceModels_, bool boundedEnumeration_, uint32_t levelCount_,
                                 uint32_t aggregateCount_, const std::vector<uint32_t>& criteria_,
                                 const std::vector<uint32_t>& combinations_)
    : rules(rules_),
      constraints(constraints_),
      weakConstraints(weakConstraints_),
      factSets(factSets_),
      callbackData(callbackData_),
      modelLimit(modelLimit_),
      flags(flags_),
      modelCallback(modelCallback_),
      candidateCallback(candidateCallback_),
      aggregatesPossiblyTrue(aggregatesPossiblyTrue_),
      // Without a vector the bound has no limit and the fixed cost is zero on
      // every level, so that a cost vector always has levelCount levels.
      initialCostBound(costBound_ ? *costBound_ : COST_VECTOR(levelCount_, COST_UNLIMITED)),
      fixedCost(fixedCost_ ? *fixedCost_ : COST_VECTOR(levelCount_, 0)),
      optimizeCost(optimizeCost_),
      printCost(printCost_),
      traceModels(traceModels_),
      acceptEqualCost(levelCount_ == 0),
      boundedEnumeration(boundedEnumeration_),
      levelCount(levelCount_),
      aggregateCount(aggregateCount_),
      criteria(criteria_),
      combinations(combinations_) {
    // Settings that would only fail in the middle of a search are refused
    // here, with the messages and statuses they would end it with.
    refuseInvalidCriteria(criteria);
    // MC_MODE matters only when model checks are requested, so another value is accepted as long
    // as MODEL_CHECKS is off.
    if ((flags & MODEL_CHECKS) && MC_MODE != 0 && MC_MODE != 1 && MC_MODE != 5 && MC_MODE != 9)
        internalError("model check");
    // The global atom count is copied once. The per-atom arrays here and in initDataStructures are
    // sized by this copy, so an atom id must stay below it to be used as an index.
    atomCount = groundAtomCount;
    unfoundedSet.assign(atomCount, 0);
    supportMarks.assign(atomCount, 0);
    counters.init(levelCount);
    positiveResult.init(levelCount);
    complementResult.init(levelCount);

    timers[4].start();
    // The graph is built from the rules alone, with an empty constraint list: constraints derive
    // no atom and so have no part in the components.
    gdg = std::make_unique<GDG>(*rules, std::vector<GROUND_CONSTRAINT>{}, 0);
    timers[4].stop();

    // Checked components get dense slot numbers. If only components 1 and 3 of four are cyclic and
    // head-cycle-free, checkedSlot is {0, 0, 0, 1} and sourceLosses has two entries. An unchecked
    // component also reads slot 0, so look at componentCheckable before using a slot.
    componentCheckable.assign(gdg->componentCount(), 0);
    checkedSlot.assign(gdg->componentCount(), 0);
    uint32_t checkedCount = 0;
    for (uint32_t k = 0; k < gdg->componentCount(); ++k) {
        componentCheckable[k] = gdg->isComponentCyclic(k) && gdg->isComponentHCF(k);
        if (componentCheckable[k]) checkedSlot[k] = checkedCount++;
    }
    sourceLosses.resize(checkedCount);
    atomComponent.assign(atomCount, -1);
    atomNotHCF.assign(atomCount, 0);
    for (uint32_t a = 0; a < atomCount; ++a) {
        int k = componentOf(*gdg, a);
        atomComponent[a] = k;
        atomNotHCF[a] = k >= 0 && !gdg->isComponentHCF(static_cast<uint32_t>(k));
    }

    // Under component checks every cyclic, head-cycle-free component starts
    // on the queue of the component support check.
    if ((flags & COMPONENT_CHECKS) && gdg->isCyclic()) {
        for (uint32_t k = 0; k < gdg->componentCount(); ++k) {
            if (!gdg->isComponentCyclic(k) || !gdg->isComponentHCF(k)) continue;
            // checkComponents turns on only when at least one component qualifies, and
            // componentQueued gets its size at that moment. Without such a component both the
            // queue and its marks stay empty.
            if (!checkComponents) {
                componentCount = gdg->componentCount();
                componentQueued.assign(componentCount, 0);
                checkComponents = true;
            }
            if (!componentQueued[k]) {
                componentQueue.push_back(k);
                componentQueued[k] = 1;
            }
        }
    }
}

// Defined here because the header only forward-declares LeanLookahead, and destroying the
// unique_ptr to it needs the complete type.
MODEL_GENERATOR::~MODEL_GENERATOR() = default;

// Level 0 holds what follows without choices, and the search starts at level 1. The search is
// skipped when the initial propagation meets a contradiction, but the cleanup below runs in both
// cases.
void MODEL_GENERATOR::run() {
    lastCandidateLevel = lastPassedCheckLevel = 0;
    timers[0].start();
    timers[1].start();
    searchState = 0;

    // The start cost has exactly levelCount levels whatever the length of fixedCost: with three
    // levels and a fixed cost of (4, 1) it becomes (4, 1, 0), and surplus levels are ignored.
    COST_VECTOR startCost(levelCount, 0);
    for (uint32_t i = 0; i < levelCount && i < fixedCost.levels(); ++i) startCost[i] = fixedCost[i];
    INTERPRETATION I(atomCount, UNDEFINED, std::move(startCost));
    // The assign methods write through this pointer. It refers to a local object, so it has to be
    // cleared before run() returns.
    current = &I;

    level = 0;
    // Must be decided before indexing: buildOccurrenceTable and markSimpleEvents choose the entry
    // format and the simple events by this flag.
    lazyConstraints = !criteriaReadSatisfiedCounts(criteria);
    flaggedTrue.assign(atomCount, 0);
    initDataStructures(I);  // a fresh interpretation violates nothing the initial propagation misses
    // Reads the head slices of the occurrence table, so it can only follow initDataStructures.
    markComponentsNeedingCheck();
    initiallyInconsistent = !initialPropagation(I);
    // The cost reached at level 0 includes weak constraints already violated without any choice.
    // It replaces the fixed cost passed in, before the search starts.
    if (I.cost.levels() > 0) fixedCost = I.cost;
    if (!initiallyInconsistent) {
        level = 1;
        I.trailEnabled = true;
        leanUsed = useLean && LeanLookahead::applies(*this);
        if (leanUsed) lean = std::make_unique<LeanLookahead>(*this);
        search(I);
        // The lean look-ahead was built on this generator's structures, so it goes before they are
        // unwound and released.
        lean.reset();
        I.trailEnabled = false;
    }
    // The search may already have stopped this timer, hence the test.
    if (timers[1].running) timers[1].stop();
    timers[0].stop();

    // The logs hold addresses of rule fields and of supportCount entries. Unwinding after
    // resetAfterRun would write into released memory.
    ruleUndo.unwindAll();
    supportUndo.unwindAll();
    aggregateUndo.unwindAll();
    resetAfterRun();
    lazyConstraints = false;
    current = nullptr;
}

// Sizes the per-atom arrays, then indexes rules, constraints and weak constraints in that order.
// The result is false when a rule or constraint is already violated; indexing stops there, and the
// weak constraints are then not indexed at all.
bool MODEL_GENERATOR::initDataStructures(INTERPRETATION& I) {
    IndexLists& lists = indexLists;
    lists.head.assign(atomCount, {});
    lists.positiveBody.assign(atomCount, {});
    lists.negativeBody.assign(atomCount, {});
    lists.positiveConstraint.assign(atomCount, {});
    lists.negativeConstraint.assign(atomCount, {});
    lists.positiveWeak.assign(atomCount, {});
    lists.negativeWeak.assign(atomCount, {});
    supportCount.assign(atomCount, 0);
    testedPositive.assign(atomCount, false);
    testedNegative.assign(atomCount, false);
    positiveScore.assign(atomCount, 0);
    negativeScore.assign(atomCount, 0);
    elementOccurrences.assign(atomCount, {});
    elementAtom.assign(atomCount, 0);
    aggregateStore.clear();
    aggregateAtomsOf.assign(aggregateCount, {});
    aggregateAtom.assign(atomCount, 0);
    // The atom table may be shorter than atomCount; atoms beyond its end keep 0. The marks have to
    // be set before indexing, which uses them to decide which body literals to register as
    // aggregates.
    uint32_t known = std::min(atomCount, GROUND_ATOM_TABLE.size());
    for (uint32_t a = 0; a < known; ++a)
        aggregateAtom[a] = GROUND_ATOM_TABLE.atomOf(a).kind() == PRED_AGGREGATE ? 1 : 0;

    if (checkComponents) {
        sourceRule.assign(atomCount, NO_SOURCE);
        for (SourceLosses& losses : sourceLosses) losses = SourceLosses{};
        // Has to run before the occurrence table is built, since markSimpleEvents reads
        // mayBlockSource under component checks.
        markPossibleSources();
    }

    bool consistent = indexRules(I) && indexConstraints(I);
    if (consistent) indexWeakConstraints(I);
    // Built even after a violation, from whatever was gathered, so that readers of `occurrences`
    // find a closed table.
    buildOccurrenceTable();
    return consistent;
}

// Appends a rule to an occurrence list, or puts it into the front group when
// the atom shares its component with another head atom of the rule.
static void addOccurrence(OccurrenceList& list, uint32_t rule, bool front) {
    // Front entries are inserted at position 0 and so end up in reverse order. Adding rule 0
    // (front), 1 (back) and 2 (front) gives [2, 0, 1] with cyclicEnd 2. The rules before cyclicEnd
    // are exactly the front group.
    if (front) {
        list.rules.insert(list.rules.begin(), rule);
        ++list.cyclicEnd;
    } else {
        list.rules.push_back(rule);
    }
}

// Computes each rule's counters from the current values and enters the rule in the lists of its
// atoms. In `state`, bit 1 stands for a false body and 2 for a true head atom; 0 is an open rule.
// The first violated rule ends the pass, leaving later rules unindexed.
bool MODEL_GENERATOR::indexRules(INTERPRETATION& I) {
    std::vector<GROUND_RULE>& rs = *rules;
    for (uint32_t ri = 0; ri < rs.size(); ++ri) {
        GROUND_RULE& r = rs[ri];
        r.state = r.openHead = r.openPositive = r.openNegative = r.mustHead = r.mustPositive = r.supportedHead = 0;
        // Assumed violated until some literal is undecided or satisfies the rule. A rule with
        // neither head nor body therefore counts as violated.
        bool violated = true;
        if (r.head) {
            const std::vector<uint32_t>& head = *r.head;
            for (uint32_t pos = 0; pos < head.size(); ++pos) {
                uint32_t a = head[pos];
                addOccurrence(indexLists.head[a], ri, checkComponents && sharesComponentWithOtherHead(*gdg, r, a));
                switch (I.values[a]) {
                    case UNDEFINED:
                        ++r.openHead;
                        violated = false;
                        break;
                    // Such an atom is counted in both mustHead and openHead: it must hold, but no
                    // rule has confirmed it yet.
                    case MUST_BE_TRUE:
                        ++r.mustHead;
                        ++r.openHead;
                        violated = false;
                        break;
                    case CONFIRMED_TRUE:
                    case TRUE:
                        violated = false;
                        // supportedHead is a position plus one, with 0 for none. With head (a, b)
                        // and only b true it becomes 2. With both true, a sets it to 1 and b puts
                        // it back to 0, because a rule with two true head atoms supports neither.
                        if (r.state == 0) {
                            r.state = 2;
                            r.supportedHead = pos + 1;
                        } else {
                            r.supportedHead = 0;
                        }
                        break;
                    default:
                        break;
                }
            }
        }
        if (r.body) {
            const GROUND_CONJUNCTION& body = *r.body;
            for (size_t i = 0; i < body.negativeStart; ++i) {
                uint32_t b = body.literals[i].id;
                addOccurrence(indexLists.positiveBody[b], ri,
                              checkComponents && sharesComponentWithOtherHead(*gdg, r, b));
                if (aggregateAtom[b]) registerAggregateAtom(body.literals[i]);
                switch (I.values[b]) {
                    case UNDEFINED:
                        ++r.openPositive;
                        violated = false;
                        break;
                    // Counted in both mustPositive and openPositive, so the undecided atoms are
                    // the difference of the two. `violated` is left alone: a rule whose head atoms
                    // are all false and whose body atoms are all true or must be true is a
                    // contradiction.
                    case MUST_BE_TRUE:
                        ++r.mustPositive;
                        ++r.openPositive;
                        break;
                    // A false body satisfies the rule but also ends its support, even for a single
                    // true head atom found above.
                    case FALSE:
                        r.state |= 1;
                        r.supportedHead = 0;
                        violated = false;
                        break;
                    default:
                        break;
                }
            }
            for (size_t i = body.negativeStart; i < body.size(); ++i) {
                uint32_t b = body.literals[i].id;
                indexLists.negativeBody[b].rules.push_back(ri);
                if (aggregateAtom[b]) registerAggregateAtom(body.literals[i]);
                uint8_t v = I.values[b];
                if (v == UNDEFINED) {
                    ++r.openNegative;
                    violated = false;
                } else if (isTrueForPropagation(v)) {
                    r.state |= 1;
                    r.supportedHead = 0;
                    violated = false;
                }
            }
        }
        if (r.head) {
            const std::vector<uint32_t>& head = *r.head;
            // A rule supports its only true head atom or, while open, each of its head atoms. With
            // a false body or several true head atoms it adds nothing to any count.
            if (r.supportedHead != 0) {
                uint32_t s = head[r.supportedHead - 1];
                for (uint32_t h : head)
                    if (h == s) ++supportCount[h];
            } else if (r.state == 0) {
                for (uint32_t h : head) ++supportCount[h];
            }
        }
        if (violated) return false;
    }
    return true;
}

// Indexes constraints or weak constraints; false at the first one whose
// literals are all true.
template <class C>
static bool indexBodies(std::vector<C>& cs, std::vector<std::vector<uint32_t>>& positive,
                        std::vector<std::vector<uint32_t>>& negative, const INTERPRETATION& I,
                        MODEL_GENERATOR& g, bool stopAtViolation, std::vector<uint32_t>* violatedOut) {
    // Literals before negativeStart are positive, the rest negated. An undefined literal raises an
    // open counter and a false one sets `satisfied`. A positive MUST_BE_TRUE atom does neither, so
    // it already counts as a true literal here.
    for (uint32_t ci = 0; ci < cs.size(); ++ci) {
        C& c = cs[ci];
        c.satisfied = c.openPositive = c.openNegative = 0;
        // An empty body is true under every interpretation. This violates an integrity constraint
        // outright, while a weak constraint is recorded so that its cost is charged.
        if (c.body.empty()) {
            if (stopAtViolation) return false;
            violatedOut->push_back(ci);
            continue;
        }
        bool violated = true;
        for (size_t i = 0; i < c.body.size(); ++i) {
            const GROUND_LITERAL& l = c.body.literals[i];
            bool negated = i >= c.body.negativeStart;
            (negated ? negative : positive)[l.id].push_back(ci);
            if (g.isAggregateAtom(l.id)) g.registerAggregateAtom(l);
            uint8_t v = I.values[l.id];
            if (v == UNDEFINED) {
                ++(negated ? c.openNegative : c.openPositive);
                violated = false;
            } else if (negated ? isTrueForPropagation(v) : v == FALSE) {
                c.satisfied = 1;
                violated = false;
            }
        }
        if (violated) {
            if (stopAtViolation) return false;
            violatedOut->push_back(ci);
        }
    }
    return true;
}

bool MODEL_GENERATOR::indexConstraints(INTERPRETATION& I) {
    // The null list is never touched, because with stopAtViolation set the function returns before
    // recording anything.
    return indexBodies(*constraints, indexLists.positiveConstraint, indexLists.negativeConstraint, I, *this, true,
                       nullptr);
}

// Writes the gathered lists into one flat table, packing the integrity constraints when they are
// kept lazily, and then frees the lists.
void MODEL_GENERATOR::buildOccurrenceTable() {
    const std::vector<GROUND_CONSTRAINT>& cs = *constraints;
    const IndexLists& lists = indexLists;
    // The limits keep bit 31 free as the marker. An atom id below 2^30, shifted left with the sign
    // bit added, stays below 2^31, and so does a constraint position.
    constraintsPacked = lazyConstraints && atomCount < CONSTRAINT_RECORD / 2 && cs.size() < CONSTRAINT_RECORD;
    size_t total = 0;
    for (uint32_t a = 0; a < atomCount; ++a)
        total += lists.head[a].rules.size() + lists.positiveBody[a].rules.size() + lists.negativeBody[a].rules.size() +
                 lists.positiveConstraint[a].size() + lists.negativeConstraint[a].size() +
                 lists.positiveWeak[a].size() + lists.negativeWeak[a].size();
    if (total > UINT32_MAX) internalError("occurrence table");
    auto addConstraints = [&](uint32_t a, bool negated) {
        occurrences.open();
        for (uint32_t ci : (negated ? lists.negativeConstraint : lists.positiveConstraint)[a]) {
            const GROUND_CONJUNCTION& body = cs[ci].body;
            if (!constraintsPacked) {
                occurrences.add(ci);
            } else if (isBinary(cs[ci])) {
                // The literal that is not (a, negated): the two differ in
                // their atoms.
                size_t other = body.literals[0].id == a ? 1 : 0;
                bool otherNegated = other >= body.negativeStart;
                // For the constraint ":- a, not b" with a = 7 and b = 9, the entry under a is 9 <<
                // 1 | 1 = 19 and the entry under b is 7 << 1 | 0 = 14. When one literal becomes
                // true, the entry names the literal that must not.
                occurrences.add(body.literals[other].id << 1 | (otherNegated ? 1u : 0u));
            } else {
                // Position 5, for example, is stored as 0x80000005; readers test the top bit and
                // mask it off to reach the record.
                occurrences.add(CONSTRAINT_RECORD | ci);
            }
        }
    };
    auto addAll = [&](const std::vector<uint32_t>& list) {
        occurrences.open();
        for (uint32_t i : list) occurrences.add(i);
    };
    occurrences.reset(atomCount);
    positiveCyclicEnd.assign(checkComponents ? atomCount : 0, 0);
    for (uint32_t a = 0; a < atomCount; ++a) {
        // open() is given no part name, so the sequence of these calls determines which slice is
        // which. An empty list still opens its slice; reordering or skipping a call would shift
        // the parts of this and later atoms.
        addAll(lists.head[a].rules);
        addAll(lists.positiveBody[a].rules);
        addAll(lists.negativeBody[a].rules);
        addConstraints(a, false);
        addConstraints(a, true);
        addAll(lists.positiveWeak[a]);
        addAll(lists.negativeWeak[a]);
        if (checkComponents) positiveCyclicEnd[a] = lists.positiveBody[a].cyclicEnd;
    }
    occurrences.close();
    indexLists = IndexLists{};
    // Needs the closed table, because it asks each atom which parts are present.
    markSimpleEvents();
}

void MODEL_GENERATOR::markSimpleEvents() {
    auto bit = [](OccurrenceTable::Part part) { return uint8_t(1u << part); };
    // The parts besides the head that the general handlers visit.
    uint8_t falseHeard = uint8_t(~bit(OccurrenceTable::HEAD));
    // A false atom only satisfies the constraints that hold it positively, and lazy keeping
    // ignores that. Negated occurrences stay in the mask, since there the literal becomes true and
    // may leave a single one open.
    if (lazyConstraints) falseHeard &= uint8_t(~bit(OccurrenceTable::POSITIVE_CONSTRAINT));
    uint8_t trueHeard = uint8_t(~bit(OccurrenceTable::HEAD));
    // Positive constraints may be left out only in packed form, the form the lean handler for true
    // atoms reads.
    if (lazyConstraints && constraintsPacked) trueHeard &= uint8_t(~bit(OccurrenceTable::POSITIVE_CONSTRAINT));
    simpleEvents.assign(atomCount, 0);
    for (uint32_t a = 0; a < atomCount; ++a) {
        // Aggregate atoms and aggregate elements get no simple event, because deciding them also
        // has to reach the aggregates.
        if (aggregateAtom[a] || elementAtom[a]) continue;
        uint8_t present = occurrences.at(a).present;
        if ((present & falseHeard) == 0) simpleEvents[a] |= SIMPLE_FALSE;
        // An atom that can block a source has more to do on becoming true than its table parts
        // show. mayBlockSource is filled only under component checks, so checkComponents is tested
        // first.
        if ((present & trueHeard) == 0 && !(checkComponents && mayBlockSource[a])) simpleEvents[a] |= SIMPLE_TRUE;
    }
}

void MODEL_GENERATOR::indexWeakConstraints(INTERPRETATION& I) {
    std::vector<uint32_t> violated;
    // Violations do not stop this pass: every weak constraint is indexed, and those already
    // violated are collected and charged to the interpretation's cost afterwards.
    indexBodies(*weakConstraints, indexLists.positiveWeak, indexLists.negativeWeak, I, *this, false, &violated);
    for (uint32_t w : violated) I.addWeakConstraintCost((*weakConstraints)[w]);
}

// For a head a | b | c with a and b in a checked component and c elsewhere, the rule may be a
// source and c is marked as blocking. a and b are marked by this rule only if c's component is
// checked too. An atom without a component counts as lying outside.
void MODEL_GENERATOR::markPossibleSources() {
    const std::vector<GROUND_RULE>& rs = *rules;
    mayBeSource.assign(rs.size(), 0);
    mayBlockSource.assign(atomCount, 0);
    for (uint32_t ri = 0; ri < rs.size(); ++ri) {
        if (!rs[ri].head) continue;
        const std::vector<uint32_t>& head = *rs[ri].head;
        for (uint32_t h : head) {
            int k = atomComponent[h];
            if (k < 0 || !componentCheckable[static_cast<uint32_t>(k)]) continue;
            mayBeSource[ri] = 1;
            for (uint32_t o : head)
                if (!sameComponent(o, h)) mayBlockSource[o] = 1;
        }
    }
}

void MODEL_GENERATOR::markComponentsNeedingCheck() {
    for (uint32_t k = 0; k < gdg->componentCount(); ++k) {
        // Rules with a head atom in a component that is not head-cycle-free lose their noCheck
        // mark. The bound below skips graph nodes that are not atoms of this run.
        if (gdg->isComponentHCF(k)) continue;
        for (uint32_t a : gdg->components[k])
            if (a < atomCount)
                for (uint32_t r : occurrences.of(a, OccurrenceTable::HEAD)) (*rules)[r].noCheck = false;
    }
}

// Only the components on the queue are marked.
void MODEL_GENERATOR::resetComponentQueue() {
    // The mark is cleared before the entry is popped, so marks and queue agree; a mark left behind
    // would keep flagComponent from ever queueing that component again.
    while (!componentQueue.empty()) {
        componentQueued[componentQueue.front()] = 0;
        componentQueue.pop_front();
    }
}

// Confirms the first MUST_BE_TRUE head atom if the rule has no true head atom. The body is not
// examined, so the caller must know that it holds. The result is true on every path: nothing here
// reports a contradiction.
bool MODEL_GENERATOR::confirmMustBeTrueHead(GROUND_RULE& r, INTERPRETATION& I) {
    if (!r.head) return true;
    const std::vector<uint32_t>& head = *r.head;
    size_t p = head.size();
    for (size_t i = 0; i < head.size(); ++i) {
        uint8_t v = I.values[head[i]];
        if (v == MUST_BE_TRUE) {
            p = i;
            break;
        }
        if (v > 3) return true;  // a true head atom comes first
    }
    if (p == head.size()) return true;
    uint32_t atom = head[p];
    // The rule is the atom's last support but another head atom is still
    // open: the rule can support the atom only once that atom is false, and
    // propagateRule confirms it then. Nothing to do yet; this is no
    // contradiction (a | b. :- not b. has the answer set {b}).
    if (supportCount[atom] == 1 && r.openHead > 1) return true;
    // The first scan stopped at the must-be-true atom, so the atoms behind it are still unchecked.
    // A true atom among them means that the rule does not confirm this one.
    for (size_t i = p + 1; i < head.size(); ++i)
        if (I.values[head[i]] > 3) return true;
    confirmTrue(atom);
    // The mark and the list are updated together; the list gives the flagged atoms in the order
    // they were confirmed.
    flaggedTrue[atom] = 1;
    flaggedTrueList.push_back(atom);
    return true;
}

uint32_t MODEL_GENERATOR::countTwoOpenLiterals(uint32_t atom, Slice entries) const {
    const std::vector<GROUND_CONSTRAINT>& cs = *constraints;
    uint32_t n = 0;
    if (!constraintsPacked) {
        // A satisfied constraint yields NOT_OPEN, which never equals 2, so it needs no separate
        // test.
        for (uint32_t e : entries) n += openLiteralsOfUnsatisfied(cs[e]) == 2;
        return n;
    }
    // A constraint of two literals has both open exactly when both atoms are
    // undefined.
    const uint8_t* const v = current->values.data();
    const bool open = v[atom] == UNDEFINED;
    // Entry 19 names atom 9 (19 >> 1). The sign bit does not matter, since only whether the atom
    // is undefined is asked.
    for (uint32_t e : entries) {
        if (e & CONSTRAINT_RECORD)
            n += openLiteralsOfUnsatisfied(cs[e & ~CONSTRAINT_RECORD]) == 2;
        else
            n += open && v[e >> 1] == UNDEFINED;
    }
    return n;
}

// Counts the open rules and constraints in which making the atom true would leave one undecided
// literal. The values come from `current`, so this works only during a run.
void MODEL_GENERATOR::scorePositive(uint32_t a) {
    const OccurrenceTable::AtomParts parts = occurrences.at(a);
    uint32_t score = 0;
    if (parts.has(OccurrenceTable::POSITIVE_BODY)) {
        const GROUND_RULE* const rs = rules->data();
        for (uint32_t ri : parts[OccurrenceTable::POSITIVE_BODY]) {
            const GROUND_RULE& r = rs[ri];
            // Must-be-true body atoms are decided although counted as open, so they are
            // subtracted. With openHead 1, openPositive 2, openNegative 0 and mustPositive 1 the
            // sum is 1 + 2 + 0 - 1 = 2, and the rule scores.
            if (r.state == 0 && r.openHead + r.openPositive + r.openNegative - r.mustPositive == 2) ++score;
        }
    }
    if (parts.has(OccurrenceTable::POSITIVE_CONSTRAINT))
        score += countTwoOpenLiterals(a, parts[OccurrenceTable::POSITIVE_CONSTRAINT]);
    // Adds to the stored score instead of replacing it, so a second call without a reset counts
    // the same statements again.
    positiveScore[a] += score;
}

// Valid only for an atom of an aggregate predicate, as the aggregate pointer is dereferenced
// unchecked. The returned pointers are borrowed and must not be freed.
MODEL_GENERATOR::AggregateParts MODEL_GENERATOR::aggregateOf(uint32_t atom) const {
    const AGGREGATE_ATOM& aggregate = *GROUND_ATOM_TABLE.atomOf(atom).aggregate;
    AGGREGATEFUNCTION* f = &aggregate.effectiveFunction();
    return {f->effectiveGroundSet(), f};
}

// clear() alone would keep the capacity, so the vectors are also shrunk to give their memory back
// between runs.
void MODEL_GENERATOR::clearOccurrenceLists() {
    indexLists = IndexLists{};
    for (auto* lists : {&elementOccurrences, &aggregateAtomsOf}) {
        lists->clear();
        lists->shrink_to_fit();
    }
    supportCount.clear();
    supportCount.shrink_to_fit();
    elementAtom.clear();
    elementAtom.shrink_to_fit();
    simpleEvents = {};
    occurrences.clear();
    positiveCyclicEnd.clear();
    positiveCyclicEnd.shrink_to_fit();
}

// Expects the undo logs to be unwound already, because it frees supportCount and sourceRule and
// then discards the logs' records.
void MODEL_GENERATOR::resetAfterRun() {
    clearOccurrenceLists();
    sourceRule = {};
    mayBeSource = {};
    mayBlockSource = {};
    // The entries are blanked but the vector keeps its length, which the constructor fixed to
    // match checkedSlot.
    for (SourceLosses& losses : sourceLosses) losses = SourceLosses{};
    flaggedTrue.clear();
    flaggedTrue.shrink_to_fit();
    flaggedTrueList.clear();
    ruleUndo.clear();
    supportUndo.clear();
    aggregateUndo.clear();
    testedPositive.clear();
    testedNegative.clear();
    positiveScore.clear();
    negativeScore.clear();
    derivedStamp = {};
    derivedValue = {};
    derivedEpoch = 0;
    clearEventQueue();
    // Components may still be waiting when a search ends early; their marks are cleared with the
    // queue.
    if (checkComponents) resetComponentQueue();
}

}  // namespace zeb
