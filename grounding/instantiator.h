// The grounder of non-ground programs: components in dependency order with
// semi-naive iterations, then the integrity constraints, then the weak
// constraints; every ground statement goes to the output builder.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "builtins/builtin_table.h"
#include "core/atom.h"
#include "core/statement.h"
#include "grounding/aggregate_grounding.h"
#include "grounding/atom_store.h"
#include "grounding/ordered_body.h"
#include "grounding/output_builder.h"
#include "grounding/predicate_statistics.h"

namespace zeb {

inline constexpr uint32_t NO_COMPONENT_NUMBER = ~0u;

// What the grounder reads of the dependency graph: the components in
// evaluation order with their predicates and their rules (exit rules first,
// then recursive rules). Each list is a slice of one flat vector, so that a
// program with a component per input line (a front-end's hypotheses) pays a
// few words per component.
class COMPONENT_PLAN {
public:
    uint32_t componentCount() const { return static_cast<uint32_t>(nodeStart_.size()) - 1; }
    std::span<const uint32_t> predicatesOf(uint32_t c) const {
        return {nodes_.data() + nodeStart_[c], nodes_.data() + nodeStart_[c + 1]};
    }
    std::span<const RULE* const> rulesOf(uint32_t c) const {
        return {rules_.data() + ruleStart_[c], rules_.data() + ruleStart_[c + 1]};
    }
    // The number of exit rules at the front of rulesOf(c).
    size_t exitRuleCount(uint32_t c) const { return exitRules_[c]; }
    uint32_t componentOf(uint32_t predicate) const {
        return predicate < nodeComponent_.size() ? nodeComponent_[predicate] : NO_COMPONENT_NUMBER;
    }

    // Building, component by component, after room was made for all.
    void reserve(size_t components, size_t nodes, size_t rules, size_t predicates);
    void addComponent(std::span<const uint32_t> predicates, std::span<const RULE* const> rules, size_t exitRules);
    void setComponentOf(uint32_t predicate, uint32_t component);

private:
    std::vector<uint32_t> nodes_;
    std::vector<uint32_t> nodeStart_{0};
    std::vector<const RULE*> rules_;
    std::vector<size_t> ruleStart_{0};
    std::vector<uint32_t> exitRules_;
    std::vector<uint32_t> nodeComponent_;  // per predicate; NO_COMPONENT_NUMBER without node
};

// Statement kinds of the matcher.
enum STATEMENT_KIND : int { STATEMENT_RULE = 0, STATEMENT_CONSTRAINT = 1, STATEMENT_WEAK_CONSTRAINT = 2 };

// Conflict-directed backjumping record of one body (see matchBody). Sets of
// variables are bit sets of `words` 64-bit words: the conflict set, and per
// evaluation position the variables of its literal and those it binds, so
// that marking, clearing and the search for a target are a few word
// operations.
struct BACKJUMP_INFO {
    int literalCount = 0;
    std::vector<int> binder;         // by variable
    std::vector<int> failureTarget;  // by evaluation position
    std::vector<int> successTarget;  // by evaluation position
    std::vector<uint8_t> relevantVariable;
    int lastRelevantBinder = -1;
    size_t words = 0;
    std::vector<uint64_t> variablesAt;  // by evaluation position, `words` each
    std::vector<uint64_t> bindsAt;      // by evaluation position: the variables it binds
    std::vector<uint64_t> clearsAt;     // ... those of them among its literal's variables
    std::vector<uint64_t> conflict;

    // 1. binders in evaluation order; 2. failure targets; 3. relevant
    // variables (head variables, the variables of undecided literals, all
    // variables of a weak constraint); 4. success targets.
    void compute(const ORDERED_BODY& body, const std::vector<uint8_t>& allTrue, const std::vector<uint8_t>& complete,
                 int statementKind, const std::vector<uint32_t>& headVariables);
    void markConflict(int i) {
        const uint64_t* m = &variablesAt[static_cast<size_t>(i) * words];
        for (size_t w = 0; w < words; ++w) conflict[w] |= m[w];
    }
    void clearBoundConflicts(int i) {
        const uint64_t* m = &clearsAt[static_cast<size_t>(i) * words];
        for (size_t w = 0; w < words; ++w) conflict[w] &= ~m[w];
    }
    // The latest position before i that binds a variable of the conflict
    // set; -1 when none.
    int conflictTarget(int i) const {
        for (int j = i - 1; j >= 0; --j) {
            const uint64_t* m = &bindsAt[static_cast<size_t>(j) * words];
            for (size_t w = 0; w < words; ++w)
                if (conflict[w] & m[w]) return j;
        }
        return -1;
    }
};

// The grounder of non-ground programs:
//   1. set-up: the output header, the per-predicate counters, the input
//      facts moved into the atom store;
//   2. per component in evaluation order: the exit rules, then semi-naive
//      iterations over the recursive rules until an iteration finds no new
//      atom; the atoms an iteration finds (NF) become the next Delta and are
//      committed into I when that iteration ends;
//   3. the integrity constraints, then the weak constraints, over the final I;
//   4. I and the input facts handed over to the shared interpretation, and
//      the whole ground program written.
// Every rule instance with an undecided body or a disjunctive head, and every
// constraint instance, reaches the output builder; a single-head instance
// with a true body only makes its head true.
class INSTANTIATOR {
public:
    // The ground program is written to `out` (standard output in a run).
    INSTANTIATOR(const COMPONENT_PLAN& plan, bool instantiateMode, std::ostream& out);
    ~INSTANTIATOR();
    INSTANTIATOR(const INSTANTIATOR&) = delete;
    INSTANTIATOR& operator=(const INSTANTIATOR&) = delete;

    // Grounds the whole program; status becomes 1 after a cyclic-dependency
    // error and 0 otherwise.
    bool instantiate(int& status);

    PrinterOutputBuilder& outputBuilder() { return builder_; }

    // Whether the final interpretation is handed over to
    // globalInterpretation (the default). Off, the true atoms are numbered
    // for the output straight from the store, and the interpretation is
    // never built: a run does so unless something lists it afterwards.
    void setKeepInterpretation(bool keep) { keepInterpretation_ = keep; }
    // Whether edbFacts gets the input facts back after grounding (the
    // default). Off, and without the interpretation, they are numbered from
    // the store and dropped with it: a run keeps them only for the
    // statistics, which count them.
    void setKeepInputFacts(bool keep) { keepInputFacts_ = keep; }
    // Frees each rule of `rules` (the vector the plan's rules point into)
    // once it has been grounded, and each
    // constraint and weak constraint of the program store once it has been
    // grounded; statements with aggregates are kept. A run does so unless
    // something reads the statements after grounding: a program whose
    // front-end generated a rule per input line then does not hold them
    // all while the ground program grows.
    void releaseStatementsWhenGround(std::vector<RULE>& rules) { releasableRules_ = &rules; }
    // Whether the head atoms of the rules handed to the output builder are
    // entered into the GROUND_ATOM_TABLE (the default). Off, they are only
    // counted in its size: a run reads no id of theirs, since it starts no
    // search and its ground rules (those of the aggregate post-pass) name
    // atoms that are entered.
    void setKeepHeadAtomIds(bool keep) { keepHeadAtomIds_ = keep; }

private:
    // One positive literal's walk over its candidate atoms.
    struct Cursor {
        PredicateStore* store = nullptr;
        const ArgumentMultimap* index = nullptr;  // chain walk when set
        const std::vector<uint32_t>* list = nullptr;  // Delta's slots
        uint32_t at = 0;   // list position, slot of a range walk, or chain slot
        uint32_t end = 0;  // end of a range walk over the slots of I
        uint8_t part = 0;  // 0 I, 1 Delta
        uint8_t source = 0;
        bool groundCheck = false;
        bool done = false;
        // A recursive literal before the Delta literal of a variant reads
        // only the atoms of I that are not in Delta: an atom that turned
        // from undefined to true is new, and the Delta literal meets it.
        bool oldOnly = false;
        int indexArgument = -1;
        PACKED_TERM key = 0;
        LiteralMatchState builtin;
        // How a candidate's arguments are matched, planned when the walk
        // starts: arguments tested against values known then, repeated
        // variables tested against their first argument, then the
        // bindings of the others. `generic` when a function term with
        // variables needs full unification instead.
        struct ArgumentTest {
            uint32_t argument;
            PACKED_TERM value;
        };
        struct ArgumentPair {
            uint32_t argument, first;
        };
        struct ArgumentBinding {
            uint32_t argument, variable;
        };
        static constexpr uint32_t kPlannedArity = 8;  // longer atoms are unified generically
        ArgumentTest tests[kPlannedArity];
        ArgumentPair pairs[kPlannedArity];
        ArgumentBinding bindings[kPlannedArity];
        uint8_t testCount = 0, pairCount = 0, bindingCount = 0;
        bool generic = false;

        // The tests of the plan on a candidate's arguments.
        bool argumentsMatch(const PACKED_TERM* values) const {
            for (uint32_t k = 0; k < testCount; ++k)
                if (values[tests[k].argument] != tests[k].value) return false;
            for (uint32_t k = 0; k < pairCount; ++k)
                if (values[pairs[k].argument] != values[pairs[k].first]) return false;
            return true;
        }
    };
    // Plans the argument matching of a cursor (see Cursor).
    void planArguments(Cursor& c, const LITERAL& l) const;
    // Matches the atom of a store slot against the arguments by the
    // cursor's plan: true with the bindings on the trail, false with
    // nothing bound. Inline: the planned path is the matcher's inner loop.
    bool matchCandidate(const std::vector<TERM>& args, const Cursor& c, const PredicateStore& store, uint32_t slot) {
        if (c.generic) return unifyCandidate(args, store, slot);
        const PACKED_TERM* values = store.words(slot);
        if (!c.argumentsMatch(values)) return false;
        for (uint32_t k = 0; k < c.bindingCount; ++k) {
            substitution_[c.bindings[k].variable] = unpackTerm(values[c.bindings[k].argument]);
            trail_.push_back(c.bindings[k].variable);
        }
        return true;
    }
    // The same by full unification, for a plan that is generic.
    bool unifyCandidate(const std::vector<TERM>& args, const PredicateStore& store, uint32_t slot);

    // Component loop and semi-naive iterations.
    void instantiateRule(const RULE& rule, bool exitRule, int iteration, uint32_t component);
    // Grounds the rule, or each member of the run it stands for in order;
    // false on an error, with the failing member selected.
    bool instantiateMembers(const RULE& rule, bool exitRule, int iteration, uint32_t component);
    bool isRuleOfEarlierComponent(const RULE& rule, uint32_t component) const;
    void headVariables(const RULE& rule, std::vector<uint32_t>& out) const;
    void commitIteration();
    void finish();
    // For releaseStatementsWhenGround: the release of a rule once the
    // component that grounds it is done with it.
    size_t releasableIndex(const RULE* rule) const;  // SIZE_MAX when not in the vector
    void releaseRule(const RULE& rule);
    // Per predicate, the last component whose rules read or write its
    // atoms (see planStoreRelease); once that component is grounded, the
    // store's lookups are freed, and a store without true atoms is freed
    // whole unless the interpretation is kept.
    void planStoreRelease();
    void releaseStoresAfter(uint32_t key);

    // Ground instances.
    void emitRuleInstance(const RULE& rule, uint32_t component);
    void emitConstraintInstance(const CONSTRAINT& constraint);
    void emitWeakConstraintInstance(const WEAK_CONSTRAINT& weak);
    void buildGroundBody(const CONJUNCTION& body, bool withDelta);
    // Sets the error state when ordering a body met a cycle among its
    // aggregates or builtins; true then.
    bool orderingFailed(const ORDERED_BODY& ordered);
    // Grounds the body of a constraint or weak constraint once.
    void instantiateStatementBody(const CONJUNCTION& body, int statementKind, const void* statement);
    void instantiateConstraint(const CONSTRAINT& constraint);
    void instantiateWeakConstraint(const WEAK_CONSTRAINT& weak);
    bool precheckConstraint(const CONSTRAINT& constraint) const;
    bool headExceedsLimits(const std::vector<ATOM>& head) const;
    bool headAlreadyTrue(const std::vector<ATOM>& head);

    // Matching.
    void matchBody(ORDERED_BODY& body, int statementKind, bool exitRule, const void* statement,
                   uint32_t component, const std::vector<uint32_t>* headVars, int iteration);
    void startCursor(Cursor& c, const LITERAL& l, LITERAL_SOURCE source, bool oldOnly, int indexArgument);
    bool matchPositive(const LITERAL& l, Cursor& c, uint32_t& matched);
    bool unifyArgs(const std::vector<TERM>& pattern, const TERM* values);
    bool unifyTerm(const TERM& pattern, const TERM& value);
    bool unifyComplex(const TERM& pattern, const TERM& value);
    bool containsGroundInstance(const LITERAL& l, LITERAL_SOURCE source, bool oldOnly, uint32_t& slot);
    bool isCertainlyTrue(const LITERAL& l, uint32_t& slot);
    int chooseIndexArgument(const LITERAL& l, uint32_t evalPos, const ORDERED_BODY& body, bool recursive);
    void unbindTo(size_t trailSize);

    // Ground atoms of the store.
    void groundTuple(const ATOM& atom, std::vector<TERM>& out) const;
    uint32_t slotOf(const ATOM& atom, PredicateStore*& store);
    int32_t outputNumber(uint32_t predicate, PredicateStore& store, uint32_t slot);
    ATOM atomOf(uint32_t predicate, const PredicateStore& store, uint32_t slot) const;
    void materializeInterpretation();
    // Numbers the input facts and the true atoms of I for the output, in the
    // order the builder would number them from edbFacts and
    // globalInterpretation, freeing each predicate's store once done.
    void numberTrueAtoms();
    // Gives the input facts, held in the store while grounding, back to
    // edbFacts (once).
    void restoreInputFacts();

    // Aggregate literals (aggregate_grounding.cpp).
    struct PENDING_INSTANCE {
        const RULE* rule;
        SUBSTITUTION substitution;
    };
    bool groundAggregate(const AGGREGATE_ATOM& atom, AGGREGATE_WORK& work);
    bool matchAggregate(const LITERAL& l, AGGREGATE_WORK& work, uint32_t component);
    bool isAggregatePending(const AGGREGATE_ATOM& atom, uint32_t component) const;
    bool checkAggregateRecursion(const RULE& rule, uint32_t component) const;
    void addAggregateBodyLiteral(uint32_t ruleNumber, const LITERAL& l, const AGGREGATE_WORK& work);
    bool deferPendingInstance(const RULE& rule);
    // An aggregate recursive with its rule's head: the run ends with status
    // 1 and nothing but the header on the output.
    bool stopOnAggregateRecursion(int& status);
    // Grounds a deferred literal over the complete I under the saved
    // substitution; false when it cannot hold.
    bool completeAggregate(const LITERAL& l, AGGREGATE_WORK& work);
    void completePendingRules();
    uint32_t elementAtomId(uint32_t predicate, PredicateStore& store, uint32_t slot);
    // Enters a head atom of the store into the ground atom table once, or
    // counts it there (setKeepHeadAtomIds).
    void registerHeadAtom(uint32_t predicate, PredicateStore& store, uint32_t slot);

    // Errors and trace.
    bool reportError(const std::string& statementText, int& status);
    void startRuleTimer(const std::string& statementText);
    void stopRuleTimer();

    SUBSTITUTION substitution_;
    std::vector<uint8_t> allTrue_;
    std::vector<uint8_t> complete_;
    std::vector<uint32_t> atomsInI_;
    std::vector<int32_t> atomsInDelta_;
    std::vector<int32_t> atomsInNF_;
    ATOM_STORE store_;
    PrinterOutputBuilder builder_;
    const COMPONENT_PLAN& plan_;
    bool instantiateMode_;
    int errorState_ = 0;
    bool changed_ = false;
    bool finished_ = false;
    bool keepInterpretation_ = true;
    bool keepInputFacts_ = true;
    bool keepHeadAtomIds_ = true;
    std::unique_ptr<PREDICATE_STATISTICS> statistics_;
    std::vector<uint32_t> inputFacts_;  // per predicate: its first slots are input facts
    bool inputFactsRestored_ = false;
    std::vector<uint32_t> touchedPredicates_;  // predicates with atoms in NF
    std::vector<uint8_t> touched_;
    std::vector<uint32_t> deltaPredicates_;   // predicates with atoms in Delta
    std::vector<uint32_t> trail_;             // variables bound by the matcher
    // The pairs that unifyComplex has still to match: a pattern and its
    // value, or the tail pattern of a list and the value's first element
    // that the tail stands for (its elements from there on).
    struct UnifyStep {
        TERM pattern;
        TERM value;
        size_t restFrom = NO_REST;
        static constexpr size_t NO_REST = static_cast<size_t>(-1);
    };
    std::vector<UnifyStep> unifySteps_;
    std::vector<TERM> scratch_;
    std::vector<TERM> unpacked_;  // a candidate's arguments for full unification
    // While a body is matched: per written position, the store slot of the
    // atom the literal was matched with (NO_SLOT when not known), so that
    // the ground body need not look the atoms up again.
    const std::vector<uint32_t>* matchedSlots_ = nullptr;
    std::vector<AGGREGATE_WORK>* aggregateWork_ = nullptr;  // by written position of the body matched
    std::vector<std::vector<uint32_t>> elementIds_;         // ground atom ids by predicate and slot
    std::vector<PENDING_INSTANCE> pendingRules_;
    std::vector<RULE>* releasableRules_ = nullptr;
    std::vector<uint8_t> impliedConstraint_;     // per constraint: the precheck found it implied
    // Predicates by the last component that reads them, (component,
    // predicate) in order; releaseAt_ is the next entry to release.
    std::vector<std::pair<uint32_t, uint32_t>> storeRelease_;
    size_t releaseAt_ = 0;
};

// Text of statements as the trace and the error reports show them.
std::string constraintText(const CONJUNCTION& body);
std::string weakConstraintTraceText(const WEAK_CONSTRAINT& weak);

}  // namespace zeb
