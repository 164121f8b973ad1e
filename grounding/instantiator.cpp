// The grounder object: set-up, the component loop with semi-naive
// iterations, the constraint phases, error reports and the per-statement
// trace.
#include "grounding/instantiator.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <iomanip>
#include <iostream>

#include "core/print.h"
#include "core/rule_runs.h"
#include "core/store.h"
#include "core/timer.h"
#include "core/errors.h"
#include "core/settings.h"

namespace zeb {

std::string constraintText(const CONJUNCTION& body) {
    std::string out = ":- ";
    appendLiterals(out, body.literals(), ", ");
    out += '.';
    return out;
}

std::string weakConstraintTraceText(const WEAK_CONSTRAINT& weak) {
    std::string out;
    appendWeakConstraint(out, weak);
    return out;
}

static std::string ruleText(const RULE& rule) {
    std::string out;
    appendRule(out, rule);
    return out;
}

INSTANTIATOR::INSTANTIATOR(const COMPONENT_PLAN& plan, bool instantiateMode, std::ostream& out)
    : builder_(out), plan_(plan), instantiateMode_(instantiateMode) {
    substitution_.assign(variableSlots, TERM::null());
    builder_.beginOutput();
    size_t predicates = PREDICATE_TABLE.size();
    allTrue_.assign(predicates, 1);
    complete_.assign(predicates, 1);
    atomsInI_.assign(predicates, 0);
    atomsInDelta_.assign(predicates, 0);
    atomsInNF_.assign(predicates, 0);
    touched_.assign(predicates, 0);
    statistics_ = std::make_unique<PREDICATE_STATISTICS>(store_);
    for (uint32_t p = 0; p < predicates; ++p) {
        int32_t kind = PREDICATE_TABLE.kind(p);
        if (kind == PRED_BUILTIN || kind == PRED_AGGREGATE || plan_.componentOf(p) != NO_COMPONENT_NUMBER)
            complete_[p] = 0;
    }
    // The input facts are the true atoms of their predicates from the start.
    // They move into the store for the time of grounding (edbFacts gets
    // them back before the output is written), so that they are not held
    // twice.
    inputFacts_.assign(predicates, 0);
    for (uint32_t p = 0; p < edbFacts.predicateCount() && p < predicates; ++p) {
        size_t count = 0;
        uint32_t arity = 0;
        if (const PACKED_TERM* tuples = edbFacts.sortedStagedFacts(p, count, arity);
            tuples && arity == PREDICATE_TABLE.arity(p)) {
            // Staged facts come sorted and without duplicates: no set needed.
            PredicateStore& store = store_.of(p);
            store.reserve(count);
            for (size_t k = 0; k < count; ++k) {
                uint32_t s = store.findOrAddPacked(tuples + k * arity);
                store.commitToI(s, TRUTH_TRUE);
                ++atomsInI_[p];
            }
            inputFacts_[p] = store.size();
            edbFacts.dropStaged(p);
            continue;
        }
        ATOM_SET* set = edbFacts.mutableSetOf(p);
        if (!set || set->empty()) continue;
        PredicateStore& store = store_.of(p);
        store.reserve(set->size());
        for (const ATOM& a : *set) {
            uint32_t s = store.findOrAdd(a.args.data());
            store.commitToI(s, TRUTH_TRUE);
            ++atomsInI_[p];
        }
        inputFacts_[p] = store.size();
        set->clear();
    }
}

INSTANTIATOR::~INSTANTIATOR() { restoreInputFacts(); }

void INSTANTIATOR::finish() {
    if (finished_) return;
    finished_ = true;
    restoreInputFacts();
    statistics_.reset();
    clearBuiltinTable();
}

bool INSTANTIATOR::isRuleOfEarlierComponent(const RULE& rule, uint32_t component) const {
    if (!rule.head) return false;
    for (const ATOM& a : *rule.head) {
        uint32_t p = a.predicate;
        if (a.aggregate && !a.aggregate->effectiveFunction().conjunction.empty())
            p = a.aggregate->effectiveFunction().conjunction[0].atom.predicate;
        uint32_t c = plan_.componentOf(p);
        if (c != NO_COMPONENT_NUMBER && c < component) return true;
    }
    return false;
}

void INSTANTIATOR::headVariables(const RULE& rule, std::vector<uint32_t>& out) const {
    if (!rule.head) return;
    for (const ATOM& a : *rule.head)
        for (const TERM& t : a.args) termVariables(t, out);
}

static bool hasAggregate(const std::vector<LITERAL>& literals) {
    for (const LITERAL& l : literals)
        if (l.atom.isAggregate()) return true;
    return false;
}

static bool hasAggregate(const RULE& rule) {
    if (rule.head)
        for (const ATOM& a : *rule.head)
            if (a.isAggregate()) return true;
    return rule.body && hasAggregate(rule.body->literals());
}

size_t INSTANTIATOR::releasableIndex(const RULE* rule) const {
    const RULE* first = releasableRules_->data();
    const RULE* end = first + releasableRules_->size();
    // Addresses of different objects are ordered by std::less only.
    if (std::less<const RULE*>()(rule, first) || !std::less<const RULE*>()(rule, end)) return SIZE_MAX;
    return static_cast<size_t>(rule - first);
}

// A rule is grounded in the first component that lists it; the later ones
// skip it. It is freed once grounded there, so that a front-end's guesses
// over two predicates do not wait for the last of them.
void INSTANTIATOR::releaseRule(const RULE& rule) {
    if (!releasableRules_) return;
    const size_t i = releasableIndex(&rule);
    if (i == SIZE_MAX || hasAggregate(rule)) return;
    programRuleRuns.forget(rule);
    (*releasableRules_)[i] = RULE();
}

// A freed rule has neither head nor body; the plan holds no other such rule.
static bool isReleased(const RULE& rule) { return !rule.head && !rule.body; }

bool INSTANTIATOR::instantiateMembers(const RULE& rule, bool exitRule, int iteration, uint32_t component) {
    const size_t members = programRuleRuns.memberCount(rule);
    for (size_t m = 0; m < members; ++m) {
        if (members > 1) programRuleRuns.select(rule, m);
        if (groundingTrace) startRuleTimer(ruleText(rule));
        instantiateRule(rule, exitRule, iteration, component);
        if (groundingTrace) stopRuleTimer();
        if (errorState_ != 0) return false;
    }
    return true;
}

namespace {

// Keys of planStoreRelease: 0 for a predicate no statement reads, c + 1 for
// one last read by component c, NEVER_RELEASED for one the constraints or
// weak constraints read.
constexpr uint32_t NEVER_RELEASED = ~0u;

void markReader(const ATOM& atom, std::vector<uint32_t>& reader, uint32_t key) {
    if (atom.predicate < reader.size()) reader[atom.predicate] = std::max(reader[atom.predicate], key);
    if (atom.aggregate)
        for (const LITERAL& l : atom.aggregate->effectiveFunction().conjunction.literals())
            markReader(l.atom, reader, key);
}

void markReaders(const std::vector<LITERAL>& literals, std::vector<uint32_t>& reader, uint32_t key) {
    for (const LITERAL& l : literals) markReader(l.atom, reader, key);
}

}  // namespace

// A predicate's store is read by the components whose rules name it (in a
// head or in the body, aggregates included) and by the constraint phases;
// after the last of them only the output reads it: its true atoms, through
// their arguments and their cached output numbers.
void INSTANTIATOR::planStoreRelease() {
    std::vector<uint32_t> reader(PREDICATE_TABLE.size(), 0);
    for (uint32_t c = 0; c < plan_.componentCount(); ++c)
        for (const RULE* r : plan_.rulesOf(c)) {
            if (r->head)
                for (const ATOM& a : *r->head) markReader(a, reader, c + 1);
            if (r->body) markReaders(r->body->literals(), reader, c + 1);
        }
    for (const CONSTRAINT& constraint : programConstraints)
        markReaders(constraint.body.literals(), reader, NEVER_RELEASED);
    for (const WEAK_CONSTRAINT& weak : programWeakConstraints)
        markReaders(weak.body.literals(), reader, NEVER_RELEASED);
    storeRelease_.clear();
    for (uint32_t p = 0; p < reader.size(); ++p)
        if (reader[p] != NEVER_RELEASED && PREDICATE_TABLE.kind(p) != PRED_BUILTIN &&
            PREDICATE_TABLE.kind(p) != PRED_AGGREGATE)
            storeRelease_.emplace_back(reader[p], p);
    std::sort(storeRelease_.begin(), storeRelease_.end());
    releaseAt_ = 0;
}

// Releases the stores whose key (see planStoreRelease) is at most `key`.
void INSTANTIATOR::releaseStoresAfter(uint32_t key) {
    for (; releaseAt_ < storeRelease_.size() && storeRelease_[releaseAt_].first <= key; ++releaseAt_) {
        const uint32_t p = storeRelease_[releaseAt_].second;
        PredicateStore* store = store_.find(p);
        if (!store) continue;
        bool anyTrue = false;
        for (uint32_t s = 0; s < store->size() && !anyTrue; ++s) anyTrue = store->inI(s) == TRUTH_TRUE;
        if (anyTrue || keepInterpretation_) {
            store->releaseLookups(true);
            continue;
        }
        store_.release(p);
        if (p < elementIds_.size()) std::vector<uint32_t>().swap(elementIds_[p]);
    }
}

bool INSTANTIATOR::instantiate(int& status) {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // The precheck reads the rules, which may be released before the
    // constraints are grounded.
    impliedConstraint_.resize(programConstraints.size());
    for (size_t k = 0; k < programConstraints.size(); ++k)
        impliedConstraint_[k] = precheckConstraint(programConstraints[k]);
    planStoreRelease();
    releaseStoresAfter(0);
    for (uint32_t c = 0; c < plan_.componentCount(); ++c) {
        const std::span<const RULE* const> rules = plan_.rulesOf(c);
        const size_t split = plan_.exitRuleCount(c);
        changed_ = true;
        for (size_t i = 0; i < split; ++i) {
            const RULE& r = *rules[i];
            if (isReleased(r)) continue;
            if (checkAggregateRecursion(r, c)) return stopOnAggregateRecursion(status);
            if (isRuleOfEarlierComponent(r, c)) continue;
            if (!instantiateMembers(r, true, 1, c)) return !reportError(ruleText(r), status);
            // An exit rule is grounded once.
            releaseRule(r);
        }
        for (int iteration = 0; changed_; ++iteration) {
            changed_ = false;
            // The atoms found in the previous iteration become Delta.
            deltaPredicates_.swap(touchedPredicates_);
            touchedPredicates_.clear();
            for (uint32_t p : deltaPredicates_) {
                touched_[p] = 0;
                store_.of(p).nfBecomesDelta();
                atomsInDelta_[p] = atomsInNF_[p];
                atomsInNF_[p] = 0;
            }
            for (size_t i = split; i < rules.size(); ++i) {
                const RULE& r = *rules[i];
                if (isReleased(r)) continue;
                if (checkAggregateRecursion(r, c)) return stopOnAggregateRecursion(status);
                if (isRuleOfEarlierComponent(r, c)) continue;
                if (!instantiateMembers(r, false, iteration, c)) return !reportError(ruleText(r), status);
            }
            commitIteration();
            for (uint32_t p : plan_.predicatesOf(c))
                if (!complete_[p] && statistics_) statistics_->invalidate(p);
        }
        // The component's atoms are final: indices built only to count
        // values give way to a count taken when asked for.
        for (uint32_t p : plan_.predicatesOf(c)) {
            complete_[p] = 1;
            if (PredicateStore* store = store_.find(p)) store->index().releaseCountOnly();
        }
        completePendingRules();
        for (size_t i = split; i < rules.size(); ++i)
            if (!isRuleOfEarlierComponent(*rules[i], c)) releaseRule(*rules[i]);
        releaseStoresAfter(c + 1);
    }
    phaseTimers[TIMER_STATISTICS_RESET].start();
    statistics_->resetAll();
    phaseTimers[TIMER_STATISTICS_RESET].stop();

    phaseTimers[TIMER_CONSTRAINTS].start();
    for (size_t k = 0; k < programConstraints.size(); ++k) {
        CONSTRAINT& constraint = programConstraints[k];
        // The precheck of a one-literal constraint reads only its predicate,
        // so it holds for every member of a run alike.
        const size_t members = impliedConstraint_[k] ? 0 : programRuleRuns.memberCount(constraint);
        for (size_t m = 0; m < members; ++m) {
            if (members > 1) programRuleRuns.select(constraint, m);
            if (groundingTrace) startRuleTimer(constraintText(constraint.body));
            instantiateConstraint(constraint);
            if (groundingTrace) stopRuleTimer();
            if (errorState_ != 0) {
                phaseTimers[TIMER_CONSTRAINTS].stop();
                return !reportError(constraintText(constraint.body), status);
            }
        }
        if (releasableRules_ && !hasAggregate(constraint.body.literals())) {
            programRuleRuns.forget(constraint);
            constraint.body = CONJUNCTION();
        }
    }
    phaseTimers[TIMER_CONSTRAINTS].stop();

    for (WEAK_CONSTRAINT& weak : programWeakConstraints) {
        if (groundingTrace) startRuleTimer(weakConstraintTraceText(weak));
        instantiateWeakConstraint(weak);
        if (groundingTrace) stopRuleTimer();
        if (errorState_ != 0) return !reportError(weakConstraintTraceText(weak), status);
        if (releasableRules_ && !hasAggregate(weak.body.literals())) weak.body = CONJUNCTION();
    }
    status = 0;
    // Every statement is ground: the hash tables and argument indices are
    // not read again, and the output that follows needs their memory. The
    // output numbers met while grounding are kept: most true atoms have one
    // already and need not be spelled again when they are numbered.
    for (uint32_t p = 0; p < store_.predicateCount(); ++p)
        if (PredicateStore* store = store_.find(p)) store->releaseLookups(true);
    if (keepInterpretation_)
        materializeInterpretation();
    else
        builder_.setTrueAtomSource([this] { numberTrueAtoms(); });
    // Without the source called (an inconsistent program), edbFacts stays
    // as numberTrueAtoms would leave it.
    if (!keepInterpretation_ && !keepInputFacts_) inputFactsRestored_ = true;
    builder_.endOutput();
    finish();
    return true;
}

void INSTANTIATOR::instantiateRule(const RULE& rule, bool exitRule, int iteration, uint32_t component) {
    if (!rule.hasBody()) {
        emitRuleInstance(rule, component);
        return;
    }
    const CONJUNCTION& body = *rule.body;
    for (size_t i = 0; i < body.firstNegative(); ++i)
        if (body[i].atom.kind() == PRED_UNKNOWN) return;
    GROUNDING_COUNTS counts{&atomsInI_, &atomsInDelta_, &complete_, &allTrue_, statistics_.get()};
    ORDERED_BODY ordered(body, counts, exitRule, iteration);
    if (orderingFailed(ordered)) return;
    if (exitRule) {
        if (ordered.emptyVariant) return;
    } else {
        while (ordered.emptyVariant) {
            if (ordered.isFinished()) return;
            ordered.nextSemiNaiveVariant();
        }
    }
    std::vector<uint32_t> vars;
    headVariables(rule, vars);
    matchBody(ordered, STATEMENT_RULE, exitRule, &rule, component, &vars, iteration);
}

void INSTANTIATOR::commitIteration() {
    std::sort(deltaPredicates_.begin(), deltaPredicates_.end());
    for (uint32_t p : deltaPredicates_) {
        PredicateStore& store = store_.of(p);
        for (uint32_t s : store.deltaSlots()) {
            TRUTH t = store.inDelta(s);
            if (t == TRUTH_ABSENT || store.inI(s) == TRUTH_TRUE || store.inI(s) == t) continue;
            store.commitToI(s, t);
            ++atomsInI_[p];
        }
        store.clearDelta();
        atomsInDelta_[p] = 0;
    }
    deltaPredicates_.clear();
}

ATOM INSTANTIATOR::atomOf(uint32_t predicate, const PredicateStore& store, uint32_t slot) const {
    std::vector<TERM> args(store.arity());
    store.unpack(slot, args.data());
    return ATOM(predicate, std::move(args));
}

// A key whose unsigned order is TERM::compare's order: the type first, then
// an integer's value or the index of anything else.
static uint64_t orderKey(const TERM& t) {
    uint64_t low = t.isInteger() ? static_cast<uint64_t>(static_cast<uint32_t>(t.integer) ^ 0x80000000u)
                                 : std::min<uint64_t>(t.value, (uint64_t{1} << 59) - 1);
    return (static_cast<uint64_t>(t.type & 7) << 59) | low;
}

// Sorts slots in ATOM order by sorting compact (key, slot) pairs, so that no
// comparison chases the argument tuples at random.
static void sortInAtomOrder(const PredicateStore& store, std::vector<uint32_t>& slots) {
    auto less = [&](uint32_t a, uint32_t b) {
        for (uint32_t i = 0; i < store.arity(); ++i) {
            int c = TERM::compare(store.arg(a, i), store.arg(b, i));
            if (c != 0) return c < 0;
        }
        return false;
    };
    // Input facts come in order already.
    if (std::is_sorted(slots.begin(), slots.end(), less)) return;
    std::vector<std::pair<uint64_t, uint32_t>> keyed(slots.size());
    // When the keys of all arguments, less their least value, fit in one
    // word together, one sort of packed keys does; otherwise one stable sort
    // per argument, last argument first.
    uint32_t arity = store.arity();
    std::vector<uint64_t> low(arity, ~uint64_t{0}), high(arity, 0);
    for (uint32_t s : slots)
        for (uint32_t i = 0; i < arity; ++i) {
            uint64_t k = orderKey(store.arg(s, i));
            low[i] = std::min(low[i], k);
            high[i] = std::max(high[i], k);
        }
    std::vector<uint32_t> bits(arity, 0);
    uint32_t total = 0;
    for (uint32_t i = 0; i < arity; ++i) {
        for (uint64_t range = high[i] - low[i]; range != 0; range >>= 1) ++bits[i];
        total += bits[i];
    }
    if (total <= 64) {
        for (size_t k = 0; k < slots.size(); ++k) {
            uint64_t packed = 0;
            for (uint32_t i = 0; i < arity; ++i)
                if (bits[i]) {
                    uint64_t key = orderKey(store.arg(slots[k], i)) - low[i];
                    packed = bits[i] >= 64 ? key : (packed << bits[i]) | key;
                }
            keyed[k] = {packed, slots[k]};
        }
        std::sort(keyed.begin(), keyed.end());
        for (size_t k = 0; k < slots.size(); ++k) slots[k] = keyed[k].second;
        return;
    }
    for (uint32_t i = arity; i-- > 0;) {
        for (size_t k = 0; k < slots.size(); ++k) keyed[k] = {orderKey(store.arg(slots[k], i)), slots[k]};
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t k = 0; k < slots.size(); ++k) slots[k] = keyed[k].second;
    }
}

// Hands the atoms of I over to the shared interpretation. Each predicate's
// atoms are sorted in ATOM order first, so that every set is built by
// appending at its end; the store of a predicate is freed as soon as it is
// handed over.
void INSTANTIATOR::materializeInterpretation() {
    restoreInputFacts();
    for (uint32_t p = 0; p < store_.predicateCount(); ++p)
        if (PredicateStore* store = store_.find(p)) store->releaseLookups();
    std::vector<uint32_t> slots;
    for (uint32_t p = 0; p < store_.predicateCount(); ++p) {
        PredicateStore* store = store_.find(p);
        if (!store) continue;
        slots.clear();
        for (uint32_t s = p < inputFacts_.size() ? inputFacts_[p] : 0; s < store->size(); ++s)
            if (store->inI(s) != TRUTH_ABSENT) slots.push_back(s);
        if (slots.empty()) {
            store_.release(p);
            continue;
        }
        sortInAtomOrder(*store, slots);
        // Make sure both parts have a set for p, then append in order.
        ATOM first = atomOf(p, *store, slots[0]);
        globalInterpretation.truePart.insert(first);
        globalInterpretation.undefinedPart.insert(first);
        ATOM_SET& trueSet = *globalInterpretation.truePart.mutableSetOf(p);
        ATOM_SET& undefinedSet = *globalInterpretation.undefinedPart.mutableSetOf(p);
        trueSet.erase(first);
        undefinedSet.erase(first);
        for (uint32_t s : slots) {
            ATOM_SET& set = store->inI(s) == TRUTH_TRUE ? trueSet : undefinedSet;
            set.emplace_hint(set.end(), atomOf(p, *store, s));
        }
        store_.release(p);
    }
}

void INSTANTIATOR::numberTrueAtoms() {
    if (keepInputFacts_) restoreInputFacts();
    builder_.numberInputFacts();
    std::vector<uint32_t> slots;
    auto number = [&](uint32_t p, PredicateStore& store) {
        sortInAtomOrder(store, slots);
        std::vector<TERM>& args = unpacked_;
        args.resize(store.arity());
        for (uint32_t s : slots) {
            store.unpack(s, args.data());
            builder_.addTrueAtom(p, args.data(), store.arity(), store.outputNumber(s));
        }
    };
    auto firstDerived = [&](uint32_t p) { return p < inputFacts_.size() ? inputFacts_[p] : 0; };
    if (!keepInputFacts_) {
        // The input facts, which edbFacts no longer holds, in its order; a
        // store without derived true atoms is not needed any further.
        inputFactsRestored_ = true;
        for (uint32_t p = 0; p < inputFacts_.size(); ++p) {
            PredicateStore* store = store_.find(p);
            if (inputFacts_[p] == 0 || !store) continue;
            slots.clear();
            for (uint32_t s = 0; s < inputFacts_[p]; ++s) slots.push_back(s);
            number(p, *store);
            bool derived = false;
            for (uint32_t s = inputFacts_[p]; s < store->size() && !derived; ++s)
                derived = store->inI(s) == TRUTH_TRUE;
            if (!derived) store_.release(p);
        }
    }
    for (uint32_t p = 0; p < store_.predicateCount(); ++p) {
        PredicateStore* store = store_.find(p);
        if (!store) continue;
        slots.clear();
        for (uint32_t s = firstDerived(p); s < store->size(); ++s)
            if (store->inI(s) == TRUTH_TRUE) slots.push_back(s);
        number(p, *store);
        store_.release(p);
    }
}

void INSTANTIATOR::restoreInputFacts() {
    if (inputFactsRestored_) return;
    inputFactsRestored_ = true;
    std::vector<uint32_t> slots;
    for (uint32_t p = 0; p < inputFacts_.size(); ++p) {
        PredicateStore* store = store_.find(p);
        if (inputFacts_[p] == 0 || !store) continue;
        slots.clear();
        for (uint32_t s = 0; s < inputFacts_[p]; ++s) slots.push_back(s);
        sortInAtomOrder(*store, slots);
        ATOM_SET& set = *edbFacts.mutableSetOf(p);
        for (uint32_t s : slots) set.emplace_hint(set.end(), atomOf(p, *store, s));
    }
}

bool INSTANTIATOR::reportError(const std::string& statementText, int& status) {
    status = 0;
    if (errorState_ == 2 || errorState_ == 3) {
        status = 1;
        std::cerr << "Error occurs in \n" << statementText << '\n';
    }
    if (errorState_ != 0) {
        finish();
        return true;
    }
    return false;
}

void INSTANTIATOR::startRuleTimer(const std::string& statementText) {
    std::cerr << "               " << statementText << '\n';
    phaseTimers[TIMER_RULE].start();
}

void INSTANTIATOR::stopRuleTimer() {
    Timer& t = phaseTimers[TIMER_RULE];
    t.stop();
    if (t.seconds < 0 || t.microseconds < 0) {
        std::cerr << "TIMING ERROR.";
    } else {
        std::cerr << std::setfill(' ') << std::setw(5) << t.seconds << '.' << std::setfill('0') << std::setw(6)
                  << t.microseconds << std::setfill(' ');
    }
    std::cerr << "   inst. time \n               ------------------------------\n\n";
    t.seconds = 0;
    t.microseconds = 0;
}

}  // namespace zeb
