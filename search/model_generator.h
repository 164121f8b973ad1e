// The answer-set search engine: a choice-point search over one ground program
// with propagation of rules, constraints and weak constraints, costs, and
// callbacks that receive candidates and answer sets.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "core/cost_vector.h"
#include "core/timer.h"
#include "core/ground_program.h"
#include "analysis/gdg.h"
#include "search/aggregate_state.h"
#include "search/fifo.h"
#include "search/interpretation.h"
#include "search/occurrence_table.h"

namespace zeb {

// The component of an atom in the ground dependency graph; -1 for an atom
// without node.
inline int componentOf(const GDG& gdg, uint32_t atom) {
    unsigned k = gdg.componentOfNode(atom);
    return k == NO_COMPONENT ? -1 : static_cast<int>(k);
}
// Some head atom of the rule other than `atom` lies in atom's component (two
// atoms without node count as one component).
inline bool sharesComponentWithOtherHead(const GDG& gdg, const GROUND_RULE& rule, uint32_t atom) {
    if (!rule.head) return false;
    int k = componentOf(gdg, atom);
    for (uint32_t h : *rule.head)
        if (h != atom && componentOf(gdg, h) == k) return true;
    return false;
}

class MODEL_GENERATOR;
class AGGREGATEFUNCTION;
class LeanLookahead;
struct GROUND_SET;

// Receives a candidate or an answer set; `model` is valid only during the
// call. False rejects a candidate, or stops the search after an answer set.
using ModelCallback = bool (*)(MODEL_GENERATOR* generator, void* data, INTERPRETATION* model);

// Event kinds: the atom became FALSE, MUST_BE_TRUE, CONFIRMED_TRUE, TRUE.
struct Event {
    int kind;
    uint32_t atom;
};

// The rules of one atom in one position (head, positive or negative body).
// Under component checks the rules in which the atom shares its component
// with another head atom form a front group ending at `cyclicEnd`.
struct OccurrenceList {
    std::vector<uint32_t> rules;  // positions in the generator's rule vector
    uint32_t cyclicEnd = 0;
};

// What an assumption caused during a look-ahead: the running counters c0 to
// c11 and the costs of the weak constraints satisfied (costB) and of the
// interpretation afterwards (costA); costs exist when there are levels.
struct HeuristicCounters {
    std::array<uint32_t, 12> c{};
    COST_VECTOR costA;
    COST_VECTOR costB;

    void init(uint32_t levels) {
        c.fill(0);
        costA = COST_VECTOR(levels, 0);
        costB = COST_VECTOR(levels, 0);
    }
};

// Flag bits of the constructor.
enum MODEL_GENERATOR_FLAGS : int {
    ASSUME_HCF = 1,
    MODEL_CHECKS = 2,
    COMPONENT_CHECKS = 4,
};

class MODEL_GENERATOR {
public:
    // The caller keeps its vectors; the generator writes their search fields
    // during `run` and restores them at its end. `unused` is not read.
    MODEL_GENERATOR(std::vector<GROUND_RULE>* rules, std::vector<GROUND_CONSTRAINT>* constraints,
                    std::vector<GROUND_WEAK_CONSTRAINT>* weakConstraints, const void* unused,
                    const PREDICATE_ATOM_SETS* factSets, void* callbackData, int modelLimit,
                    const COST_VECTOR* costBound, int flags, ModelCallback modelCallback,
                    ModelCallback candidateCallback, bool aggregatesPossiblyTrue, const COST_VECTOR* fixedCost,
                    bool optimizeCost, bool printCost, bool traceModels, bool boundedEnumeration,
                    uint32_t levelCount, uint32_t aggregateCount, const std::vector<uint32_t>& criteria,
                    const std::vector<uint32_t>& combinations);
    ~MODEL_GENERATOR();
    MODEL_GENERATOR(const MODEL_GENERATOR&) = delete;
    MODEL_GENERATOR& operator=(const MODEL_GENERATOR&) = delete;

    // One complete search; a generator is run once.
    void run();

    // ---- indexing and per-run structures ----
    bool initDataStructures(INTERPRETATION& I);
    bool indexRules(INTERPRETATION& I);
    bool indexConstraints(INTERPRETATION& I);
    void indexWeakConstraints(INTERPRETATION& I);
    void markComponentsNeedingCheck();
    // Fills mayBeSource and mayBlockSource.
    void markPossibleSources();
    void resetAfterRun();
    void clearOccurrenceLists();
    // Queues a checkable component for the support check (no component: -1).
    void flagComponent(int component) {
        if (component < 0) return;
        const uint32_t c = static_cast<uint32_t>(component);
        if (componentCheckable[c] && !componentQueued[c]) {
            componentQueue.push_back(c);
            componentQueued[c] = 1;
        }
    }
    void resetComponentQueue();
    bool confirmMustBeTrueHead(GROUND_RULE& r, INTERPRETATION& I);
    void scorePositive(uint32_t atom);
    // How many integrity constraints of the atom's occurrence-table entries
    // are not satisfied and have two undefined literals.
    uint32_t countTwoOpenLiterals(uint32_t atom, Slice entries) const;
    void clearEventQueue() { eventQueue.clear(); }
    struct AggregateParts {
        const GROUND_SET* set;
        AGGREGATEFUNCTION* function;
    };
    AggregateParts aggregateOf(uint32_t aggregateAtom) const;
    bool isAggregateAtom(uint32_t atom) const { return aggregateAtom[atom] != 0; }

    // ---- search ----
    bool initialPropagation(INTERPRETATION& I);
    void search(INTERPRETATION& I);
    bool takeOtherBranch(bool sign, const GROUND_LITERAL& literal, INTERPRETATION& I);
    void handleCandidate(INTERPRETATION& I);
    bool closeInterpretation(INTERPRETATION& I);
    // Whether the level's literal selection would find a literal now, given
    // that it found none before the changes on the trail from `trailFrom`:
    // only rules with an atom changed since then can offer one.
    bool literalLeftSince(const INTERPRETATION& I, size_t trailFrom);
    bool callModelChecker(INTERPRETATION& I, std::vector<uint8_t>& unfoundedSetOut, bool& unfoundedSetFound);
    bool nextFlaggedTrueAtom(uint32_t from, INTERPRETATION& I);
    bool isPossiblyTrue(uint32_t atom, const INTERPRETATION& I) const;

    // ---- answer sets ----
    bool answerSetFound(INTERPRETATION& I);

    // ---- propagation ----
    void assignFalse(uint32_t atom);
    void assignMustBeTrue(uint32_t atom);
    void assignTrue(uint32_t atom);
    void confirmTrue(uint32_t atom);
    bool propagate(INTERPRETATION& I);
    bool propagateRule(GROUND_RULE& r);
    // propagateRule, for the handlers of this file to have in line.
    bool fireRule(GROUND_RULE& r);
    template <class C>
    bool propagateConstraint(C& c);
    bool ruleBodyFalse(GROUND_RULE& r);
    bool ruleHeadTrue(GROUND_RULE& r, uint32_t atom);
    bool isViolationTooCostly(const GROUND_WEAK_CONSTRAINT& w, const COST_VECTOR& cost) const;
    bool pruneByCost(INTERPRETATION& I);
    bool assumeAndUndo(uint32_t atom, bool negative, bool asTrue, INTERPRETATION& I);
    // assumeAndUndo by this propagation, without queueing the complement of
    // a failed assumption. With `stamp`, a successful look-ahead records what
    // it derived (see `implied`); with `trailOut`, the values it assigned
    // are copied there in order.
    bool propagateAndUndo(uint32_t atom, bool negative, bool asTrue, INTERPRETATION& I, bool stamp,
                          std::vector<INTERPRETATION::TrailEntry>* trailOut);
    bool assertComplement(INTERPRETATION& I);
    // Assumes the literal (and, with complementOut, its complement), each
    // propagated and taken back, and copies the counters they produced;
    // false when an assumption failed (its complement is then pending).
    bool lookaheadWithCounters(uint32_t atom, bool negative, INTERPRETATION& I, HeuristicCounters* positiveOut,
                               HeuristicCounters* complementOut);
    // The rule that can still support atom a when its support count is 1.
    const GROUND_RULE* supportingRuleOf(uint32_t a) const;

    // Look-aheads decided without propagating. Under an empty criteria list
    // a look-ahead tells only whether its assumption fails. Between two
    // changes of the interpretation (a new pass, an asserted complement)
    // every look-ahead is taken back exactly, so an assumption that a
    // successful look-ahead since the last change derived (the same value,
    // or a stronger true one) propagates to a part of what that look-ahead
    // propagated to, and cannot fail either: it is counted as a successful
    // look-ahead without being propagated.
    //   - `startImplications` forgets what was derived (the interpretation
    //     changed);
    //   - assumeAndUndo records what a successful look-ahead derived;
    //   - `implied` (atom, value) tells whether assuming the value is known
    //     to succeed. With `verifyImplied` (on in the debug build, and for
    //     the tests) `verifyImpliedLookahead` runs the look-ahead all the
    //     same, and one that fails is an internal error.
    bool skipImpliedLookaheads() const { return skipImplied && !keepLookaheadCounters(); }
    void startImplications();
    bool implied(uint32_t atom, uint8_t value) const;
    void verifyImpliedLookahead(uint32_t atom, uint8_t value);
    std::vector<uint32_t> derivedStamp;
    std::vector<uint8_t> derivedValue;
    uint32_t derivedEpoch = 0;
    bool verifyingImplied = false;
    // Off: every look-ahead propagates (the reference the tests compare
    // with). The tally counts the look-aheads decided without propagating.
    bool skipImplied = true;
    uint64_t impliedLookaheads = 0;
#ifdef NDEBUG
    bool verifyImplied = false;
#else
    bool verifyImplied = true;
#endif

    // The lean propagation of look-aheads (lean_lookahead.h), made by `run`
    // when it applies to the run; off, every look-ahead propagates here.
    // With `verifyLean` (on in the debug build, and for the tests) each of
    // its look-aheads is run here as well, and a different outcome or a
    // different sequence of assignments is an internal error.
    std::unique_ptr<LeanLookahead> lean;
    bool useLean = true;
    bool leanUsed = false;  // whether the last run made one
#ifdef NDEBUG
    bool verifyLean = false;
#else
    bool verifyLean = true;
#endif
    void verifyLeanLookahead(uint32_t atom, bool negative, bool asTrue, bool failed);

    // ---- support, aggregates, look-ahead (entry points of their own) ----
    bool checkSupport(uint32_t atom);
    bool checkComponentSupport(uint32_t component);
    bool propagateSupport(uint32_t component);
    // A rule's body became false: the atoms it was the source of lose it.
    void dropSourcesOf(const GROUND_RULE& rule) { dropSourcesOf(static_cast<uint32_t>(&rule - rules->data())); }
    void dropSourcesOf(uint32_t rule) {
        if (mayBeSource[rule]) dropSourcesOfRule(rule);
    }
    // Atom became true or must be true: the rules with it in the head stop
    // being sources for their head atoms in other components.
    void dropBlockedSources(uint32_t atom) {
        if (mayBlockSource[atom]) dropBlockedSourcesOf(atom);
    }
    void dropSourcesOfRule(uint32_t rule);
    void dropBlockedSourcesOf(uint32_t atom);
    bool isBlockedOutside(const GROUND_RULE& rule, uint32_t component) const;
    bool canSupportInside(const GROUND_RULE& rule, uint32_t component) const;
    int countInsideBody(uint32_t component, const GROUND_RULE& rule) const;
    void registerAggregateAtom(const GROUND_LITERAL& literal);
    bool aggregateFalse(uint32_t atom);
    bool aggregateMustBeTrue(uint32_t atom);
    bool updateAggregateElements(uint32_t atom, bool isTrue);
    bool checkAggregateAtoms(uint32_t aggregate);
    void forceAggregateElements(uint32_t atom, bool mustHold);

    // ---- simplification and recomputation ----
    bool simplifyProgram(const std::vector<uint8_t>& values, bool& rulesChanged);
    bool simplifyBody(GROUND_CONJUNCTION& body, const std::vector<uint8_t>& values, const GROUND_RULE* rule);
    void removeRule(size_t position);
    bool recomputeRuleFields(GROUND_RULE& r, const std::vector<uint8_t>& values, bool checkOnly);
    bool recomputeAllRules(const std::vector<uint8_t>& values, bool checkOnly);
    bool recomputeSearchFields(const std::vector<uint8_t>& values, bool checkOnly);
    bool supportCountsDiffer(const std::vector<uint32_t>& counts) const;
    bool sameComponent(uint32_t a, uint32_t b) const { return atomComponent[a] == atomComponent[b]; }
    bool inComponent(int k, uint32_t a) const { return atomComponent[a] == k; }
    size_t firstHeadAtomInComponent(int k, const std::vector<uint32_t>& head) const;
    static size_t firstTrueHeadAtom(const std::vector<uint32_t>& head, const std::vector<uint8_t>& values);

    // ---- fields ----
    Fifo<Event> eventQueue;
    Fifo<Event> pendingComplements;
    UndoLog<uint32_t> ruleUndo, supportUndo, aggregateUndo;
    Fifo<Event> supportQueue;
    Fifo<uint32_t> componentQueue;
    std::vector<uint8_t> componentQueued;
    uint32_t componentCount = 0;
    std::vector<std::vector<uint32_t>> elementOccurrences;
    std::vector<std::vector<uint32_t>> aggregateAtomsOf;
    // The occurrence lists as indexing gathers them, per atom; they exist
    // only until the flat table (`occurrences`) is built from them, which is
    // what everything else reads.
    struct IndexLists {
        std::vector<OccurrenceList> head, positiveBody, negativeBody;
        std::vector<std::vector<uint32_t>> positiveConstraint, negativeConstraint, positiveWeak, negativeWeak;
    };
    IndexLists indexLists;
    std::vector<uint32_t> supportCount;
    std::vector<bool> testedPositive, testedNegative;
    std::vector<uint32_t> positiveScore, negativeScore;
    // Per atom, the candidate kinds found by the look-ahead's last score pass.
    std::vector<uint8_t> scoredCandidates;
    std::vector<GROUND_RULE>* rules;
    std::vector<GROUND_CONSTRAINT>* constraints;
    std::vector<GROUND_WEAK_CONSTRAINT>* weakConstraints;
    const PREDICATE_ATOM_SETS* factSets;
    void* callbackData;
    int modelLimit;
    int flags;
    ModelCallback modelCallback, candidateCallback;
    std::unique_ptr<GDG> gdg;
    bool checkComponents = false;
    bool aggregatesPossiblyTrue;
    int searchState = 0;  // 0 searching, 1 stopped, 2 a model check failed
    int level = 0;
    uint32_t maxLevel = 0;
    std::vector<uint32_t> levelCounts;
    uint32_t inconsistentChoices = 0, choicePoints = 0, internalChoicePoints = 0, candidates = 0,
             modelChecksRun = 0, forwardChecks = 0, failedForwardChecks = 0, backtrackingChecks = 0,
             quickBacktrackingChecks = 0, answerSetsComputed = 0, answerSetsPrinted = 0, lookaheadCount = 0,
             failedLookaheadCount = 0, lookaheadRunFailures = 0;
    std::vector<uint8_t> flaggedTrue;
    std::vector<uint32_t> flaggedTrueList;
    std::vector<uint8_t> unfoundedSet;
    bool unfoundedSetRecorded = false;
    std::vector<uint32_t> unfoundedRules;
    uint32_t unfoundedWitness = 0;
    int lastPassedCheckLevel = 0, lastCandidateLevel = 0;
    bool initiallyInconsistent = false;
    COST_VECTOR initialCostBound, fixedCost, costBound;
    std::unique_ptr<INTERPRETATION> lastModel;
    bool optimizeCost, printCost, traceModels, acceptEqualCost, boundedEnumeration, costIncreased = false;
    uint32_t levelCount, aggregateCount;
    HeuristicCounters counters, positiveResult, complementResult;
    std::vector<uint32_t> criteria, combinations;
    // Under an empty criteria list no comparison reads what a look-ahead
    // counted: the running counters are not copied out (positiveResult,
    // complementResult and the candidates keep blank records).
    bool keepLookaheadCounters() const { return !criteria.empty(); }
    std::array<Timer, 10> timers{};
    bool forwardOnly = false;
    // The aggregates of the run and where their elements occur.
    AggregateStore aggregateStore;
    // Set by a closing that found a literal possibly true again.
    bool resumeChoosing = false;
    // Per atom, scratch marks of the component support check, all 0 between
    // checks: 1 for an atom that lost its source, 8 for an atom the debug
    // self-check found supported.
    std::vector<uint8_t> supportMarks;

    // Per atom, read at every assignment: its GDG component (-1 without
    // node) and whether that component is not head-cycle-free; per
    // component, whether the component support check takes it (cyclic and
    // head-cycle-free). Filled at construction.
    std::vector<int32_t> atomComponent;
    std::vector<uint8_t> atomNotHCF;
    std::vector<uint8_t> componentCheckable;

    // Source pointers of the component support check (support.cpp): per
    // atom the rule that gives it well-founded support inside its
    // component, NO_SOURCE for none; per checked component (`checkedSlot`
    // numbers them) the atoms that lost their source since its last check.
    // Sources and loss lists are saved in supportUndo.
    static constexpr uint32_t NO_SOURCE = UINT32_MAX;
    struct SourceLosses {
        std::vector<uint32_t> atoms;  // the first `length` are valid
        uint32_t length = 0;
        uint32_t processed = 0;  // atoms before it were taken by a check
        uint32_t checked = 0;    // 1 once the component had its first check
    };
    std::vector<uint32_t> sourceRule;
    // Per rule: 1 when a head atom lies in a checked component (the rule
    // may be a source); per atom: 1 when it is a head atom of such a rule
    // beside a head atom of a checked component other than its own (making
    // it true blocks the rule as a source there).
    std::vector<uint8_t> mayBeSource, mayBlockSource;
    std::vector<uint32_t> checkedSlot;
    std::vector<SourceLosses> sourceLosses;
    // Scratch lists of one check: the atoms without source, the rules that
    // wait for inside body atoms, the atoms found unfounded.
    std::vector<uint32_t> sourceless, waitingRules, unfoundedAtoms;
    // Self-check of the debug build: each component check compares the
    // sources with a recomputation from scratch.
#ifdef NDEBUG
    bool verifySources = false;
#else
    bool verifySources = true;
#endif

    // Integrity constraints are kept lazily during a run whose criteria do
    // not read the counts of satisfied statements (c6, c7): a false literal
    // is not propagated into the constraints it satisfies, so `satisfied`
    // stays as indexed and openPositive/openNegative count the literals not
    // yet true; satisfaction is asked from the values when one literal is
    // left, and by the look-ahead's scores; constraints of two literals keep no
    // counts at all (isBinary). Off outside `run`, so the
    // fields keep their counting meaning for direct callers.
    bool lazyConstraints = false;
    // Lazily kept constraints of two literals over two atoms need no counts:
    // each visit looks at both values.
    static bool isBinary(const GROUND_CONSTRAINT& c) {
        return c.body.size() == 2 && c.body.literals[0].id != c.body.literals[1].id;
    }
    bool propagateBinaryConstraint(const GROUND_CONSTRAINT& c);
    // Every occurrence list in one flat table, built from `indexLists` in
    // their order. The integrity constraints of a literal are packed for the
    // lazy propagation (constraintsPacked): a constraint of two literals over
    // two atoms as the other literal (atom << 1 | negated), so that a visit
    // reads one value and no constraint record; any other constraint as
    // CONSTRAINT_RECORD | its position. Counted constraints, and atoms or
    // constraints too many to pack, keep plain positions.
    static constexpr uint32_t CONSTRAINT_RECORD = 0x80000000u;
    OccurrenceTable occurrences;
    bool constraintsPacked = false;
    // Per atom, under component checks: the positive body rules in which the
    // atom shares its component with another head atom come first in its
    // POSITIVE_BODY slice; this many of them.
    std::vector<uint32_t> positiveCyclicEnd;
    // That front group of the atom's POSITIVE_BODY slice.
    Slice cyclicPositiveBody(uint32_t atom) const {
        const uint32_t* first = occurrences.of(atom, OccurrenceTable::POSITIVE_BODY).begin();
        return {first, first + positiveCyclicEnd[atom]};
    }
    void buildOccurrenceTable();
    // The lazy propagation of the integrity constraints in which literal
    // (atom, negated) became true, given by their packed entries; false on a
    // contradiction.
    bool closeConstraintLiterals(Slice entries, bool negated);
    // A lazily kept constraint of more literals loses an open literal of the
    // given sign; it propagates when one is left and none satisfies it. False
    // on a contradiction.
    bool closeLazyConstraint(GROUND_CONSTRAINT& c, bool negated);
    // Whether a literal of the constraint is false.
    bool isConstraintSatisfied(const GROUND_CONSTRAINT& c) const;
    // The undefined literals of a constraint that no literal satisfies, or
    // NOT_OPEN for a satisfied one.
    static constexpr uint32_t NOT_OPEN = UINT32_MAX;
    uint32_t openLiteralsOfUnsatisfied(const GROUND_CONSTRAINT& c) const;

    // Per atom: 1 for an atom of an aggregate predicate (set while indexing);
    // 1 for an element atom of an aggregate (elementOccurrences not empty),
    // so that an event reads one byte to learn that no aggregate hears it.
    std::vector<uint8_t> aggregateAtom;
    std::vector<uint8_t> elementAtom;
    // Per atom, set with the occurrence table, the events that reach few of
    // its parts, so that a lean handler takes them: SIMPLE_FALSE when its
    // becoming false concerns only the rules with it in the head (no
    // aggregate hears it, it occurs in no rule body and in no statement that
    // onFalse visits); SIMPLE_TRUE when its becoming true concerns only the
    // rules with it in the head, its support and the lazily kept, packed
    // integrity constraints with it positive.
    static constexpr uint8_t SIMPLE_FALSE = 1, SIMPLE_TRUE = 2;
    std::vector<uint8_t> simpleEvents;
    void markSimpleEvents();
    // The working interpretation of the current run.
    INTERPRETATION* current = nullptr;
    uint32_t atomCount = 0;

private:
    bool onFalse(uint32_t a);
    // onFalse for an atom that only heads of rules hear of when it becomes
    // false (SIMPLE_FALSE): the open rules with it in the head lose an
    // open head atom.
    bool headAtomFalse(uint32_t a);
    bool openHeadsLose(Slice heads);
    // onTrue for an atom that only heads of rules and packed integrity
    // constraints hear of when it becomes true.
    bool headAtomTrue(uint32_t a);
    bool headsTrue(const OccurrenceTable::AtomParts& parts, uint32_t a);
    template <bool Confirmed>
    bool positiveBodiesTrue(const OccurrenceTable::AtomParts& parts);
    bool onMustBeTrue(uint32_t a);
    bool onConfirmedTrue(uint32_t a);
    bool onTrue(uint32_t a);
    bool weakConstraintStep(GROUND_WEAK_CONSTRAINT& w);
    bool reactToSupportCount(uint32_t a, uint32_t count);
    bool dropSupportedHead(GROUND_RULE& r);
    void raiseCostB(const GROUND_WEAK_CONSTRAINT& w);
    // Literal (atom, negated), of which `parts` are the atom's, became false: the
    // constraints and weak constraints that hold it are satisfied.
    void satisfyStatements(const OccurrenceTable::AtomParts& parts, bool negated);
    // An atom that is an aggregate or an aggregate's element was decided
    // (false, or must be true); false on a contradiction.
    bool aggregateEvent(uint32_t a, bool mustBeTrue);
    // Literal (atom, negated) became false: the rule bodies that hold it are
    // false and the statements that hold it satisfied; false on a
    // contradiction.
    bool falsifyBodies(const OccurrenceTable::AtomParts& parts, bool negated);
    // Literal (atom, negated) became true: the constraints and weak
    // constraints that hold it lose an open literal; false on a
    // contradiction.
    bool closeStatementLiterals(const OccurrenceTable::AtomParts& parts, bool negated);
    // The parts of the two above that visit statements: integrity
    // constraints from the occurrence lists (counted, or lazily kept without
    // a packed table) and weak constraints.
    void satisfyCountedConstraints(Slice constraintIds);
    void satisfyWeakConstraints(Slice weakIds);
    bool closeCountedConstraints(Slice constraintIds, bool negated);
    bool closeWeakConstraints(Slice weakIds, bool negated);
    void setField(uint32_t& field, uint32_t value) {
        ruleUndo.record(level, &field);
        field = value;
    }
    uint32_t decrementSupport(uint32_t a) {
        supportUndo.record(level, &supportCount[a]);
        return --supportCount[a];
    }
    bool componentNotHCF(uint32_t atom) const { return atomNotHCF[atom] != 0; }
    void takeChoiceUndo(size_t flaggedLength);
    uint32_t headInComponent(const GROUND_RULE& r, uint32_t component) const;
    void setSource(uint32_t atom, uint32_t rule);
    void loseSource(uint32_t atom);
    void verifyComponentSources(uint32_t component);
};

// The assignments of propagation, inline: every event starts with one.
inline void MODEL_GENERATOR::assignFalse(uint32_t a) {
    ++counters.c[9];
    current->set(a, FALSE);
    eventQueue.push_back({1, a});
}

inline void MODEL_GENERATOR::assignMustBeTrue(uint32_t a) {
    ++counters.c[9];
    ++counters.c[3];
    if (supportCount[a] == 2) ++counters.c[4];
    if (supportCount[a] == 3) ++counters.c[5];
    current->set(a, MUST_BE_TRUE);
    ++current->mustBeTrueCount;
    eventQueue.push_back({2, a});
}

inline void MODEL_GENERATOR::assignTrue(uint32_t a) {
    current->set(a, TRUE);
    eventQueue.push_back({8, a});
    ++counters.c[9];
    if (!aggregateAtom[a] && componentNotHCF(a)) ++counters.c[11];
}

inline void MODEL_GENERATOR::confirmTrue(uint32_t a) {
    ++counters.c[0];
    if (supportCount[a] == 2) ++counters.c[1];
    if (supportCount[a] == 3) ++counters.c[2];
    current->set(a, CONFIRMED_TRUE);
    --current->mustBeTrueCount;
    eventQueue.push_back({4, a});
    if (!aggregateAtom[a] && componentNotHCF(a)) ++counters.c[11];
}

inline bool MODEL_GENERATOR::isPossiblyTrue(uint32_t a, const INTERPRETATION& I) const {
    if (I.values[a] != UNDEFINED) return false;
    if (aggregatesPossiblyTrue && aggregateAtom[a]) {
        for (uint32_t ri : occurrences.of(a, OccurrenceTable::POSITIVE_BODY))
            if (sharesComponentWithOtherHead(*gdg, (*rules)[ri], a)) return true;
        return false;
    }
    const GROUND_RULE* const rs = rules->data();
    for (uint32_t ri : occurrences.of(a, OccurrenceTable::HEAD)) {
        const GROUND_RULE& r = rs[ri];
        if (r.state == 0 && r.openPositive + r.openNegative == 0) return true;
    }
    return false;
}

// The number of undecided literals of an open rule: a MUST_BE_TRUE positive
// body atom is already decided.
inline uint32_t openLiterals(const GROUND_RULE& r) {
    return r.openHead + r.openPositive - r.mustPositive + r.openNegative;
}
inline bool hasNoUndecidedBodyLiteral(const GROUND_RULE& r) {
    return r.openPositive == r.mustPositive && r.openNegative == 0;
}
// No positive body atom of the rule is still UNDEFINED: each is true or
// MUST_BE_TRUE. Under --pospts the undefined head atoms of such open rules
// are the choice candidates; counting MUST_BE_TRUE body atoms as undecided
// here would leave atoms that only such rules can support without a choice,
// and the closing of the level would then falsify them.
inline bool hasNoUndefinedPositiveBodyLiteral(const GROUND_RULE& r) { return r.openPositive == r.mustPositive; }

}  // namespace zeb
