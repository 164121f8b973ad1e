// Aggregate grounding: the elements of an aggregate literal's set are found
// among the atoms of I, fed to a private copy of its function as true or
// undefined, and the literal is judged against its guards with the bounds
// the function derives. Also the deferral of literals to the end of a
// component and the check that refuses aggregates recursive with a head.
#include "grounding/aggregate_grounding.h"

#include <algorithm>
#include <iostream>

#include "core/print.h"
#include "core/store.h"
#include "core/aggregate_tables.h"
#include "grounding/aggregate_instances.h"
#include "grounding/instantiator.h"

namespace zeb {

void AGGREGATE_WORK::reset(const AGGREGATE_ATOM& atom) {
    const AGGREGATEFUNCTION& source = atom.effectiveFunction();
    // The copy is cloned only when there is none or its kind differs; otherwise it is reset and
    // used again.
    if (!function || function->kind != source.kind) function = source.clone();
    function->reset();
    // For an explicit element list the set is not emptied here, because groundAggregate does that
    // itself before it fills it.
    if (!source.conjunction.empty()) {
        if (function->groundSet) {
            function->groundSet->elements.clear();
            function->groundSet->count = 0;
        }
    }
    values.clear();
    // groundAggregate may have turned the flag off for an earlier binding, so it is taken from the
    // atom again.
    assignment = atom.assignment;
    pending = false;
}

// Turns the guards into a closed interval: strict guards 2 and 5 give lo = 3 and hi = 4. It
// returns false when a guard has no value; then the aggregate is neither certainly true nor
// certainly false.
bool guardInterval(const AGGREGATE_ATOM& a, const SUBSTITUTION& s, int64_t& lo, int64_t& hi) {
    if (!guardValue(a.lowerGuard, s, lo) || !guardValue(a.upperGuard, s, hi)) return false;
    if (!a.lowerNonStrict) ++lo;
    if (!a.upperNonStrict) --hi;
    return true;
}

// #min and #max have no value until some element is true, so they are only
// certainly true once one is.
static bool hasTrueElement(const AGGREGATEFUNCTION& f) {
    if (f.kind == AGGR_MIN) return f.getMinTrue() != INT32_MAX;
    if (f.kind == AGGR_MAX) return f.getMaxTrue() != INT32_MIN;
    return true;
}

static bool certainlyTrue(int64_t lo, int64_t hi, const AGGREGATEFUNCTION& f) {
    // Every value the function can still take must lie between the guards. With lo = 1 and hi = 4,
    // bounds 2 to 3 are certainly true, while bounds 2 to 5 are still open.
    return lo <= f.lowerBound && hi >= f.upperBound && hasTrueElement(f);
}

static bool certainlyFalse(int64_t lo, int64_t hi, const AGGREGATEFUNCTION& f) {
    // Either no value fits the guards at all, or the guards and the bounds do not meet, as with lo
    // = 6 and bounds 2 to 5.
    return lo > hi || lo > f.upperBound || hi < f.lowerBound;
}

bool aggregateCertainlyTrue(const AGGREGATE_ATOM& a, const AGGREGATEFUNCTION& f, const SUBSTITUTION& s) {
    int64_t lo, hi;
    return guardInterval(a, s, lo, hi) && certainlyTrue(lo, hi, f);
}

bool aggregateCertainlyFalse(const AGGREGATE_ATOM& a, const AGGREGATEFUNCTION& f, const SUBSTITUTION& s) {
    int64_t lo, hi;
    return guardInterval(a, s, lo, hi) && certainlyFalse(lo, hi, f);
}

// Tells whether the literal can be ruled out now. A function without a value or a guard without
// one makes it fail even when it is negated; an aggregate that is still open does not fail, so its
// instance is kept.
bool aggregateLiteralFails(const LITERAL& literal, const AGGREGATEFUNCTION& f, const SUBSTITUTION& s) {
    if (f.hasNoValue()) return true;
    const AGGREGATE_ATOM& a = *literal.atom.aggregate;
    int64_t lo, hi;
    if (!guardInterval(a, s, lo, hi)) return true;
    if (certainlyFalse(lo, hi, f)) return !literal.negated;
    if (certainlyTrue(lo, hi, f)) return literal.negated;
    return false;
}

bool groundAggregateCertainlyTrue(const AGGREGATE_ATOM& a) {
    static const SUBSTITUTION none;
    return aggregateCertainlyTrue(a, a.effectiveFunction(), none);
}

bool groundAggregateCertainlyFalse(const AGGREGATE_ATOM& a) {
    static const SUBSTITUTION none;
    return aggregateCertainlyFalse(a, a.effectiveFunction(), none);
}

// The guards come from the program's atom under s, the function from the work copy, which holds
// the elements and bounds that groundAggregate found for this instance.
ATOM groundAggregateInstance(const ATOM& programAtom, const AGGREGATEFUNCTION& work, const SUBSTITUTION& s) {
    ATOM result;
    result.predicate = programAtom.predicate;
    AGGREGATE_ATOM shape = substituteAggregateAtom(*programAtom.aggregate, s);
    shape.function = copyAggregateFunction(work, s);
    shape.values.clear();
    result.aggregate = std::make_unique<AGGREGATE_ATOM>(std::move(shape));
    return result;
}

// Looks only at the first atom of the set's conjunction, and one level further in when that atom
// is itself an aggregate. For an explicit element list it returns false and leaves predicate
// unset.
bool aggregateInnerPredicate(const AGGREGATEFUNCTION& f, uint32_t& predicate) {
    if (f.conjunction.empty()) return false;
    const ATOM& inner = f.conjunction[0].atom;
    if (inner.aggregate && !inner.aggregate->effectiveFunction().conjunction.empty()) {
        predicate = inner.aggregate->effectiveFunction().conjunction[0].atom.predicate;
        return true;
    }
    predicate = inner.predicate;
    return true;
}

uint32_t INSTANTIATOR::elementAtomId(uint32_t predicate, PredicateStore& store, uint32_t slot) {
    if (predicate >= elementIds_.size()) elementIds_.resize(predicate + 1);
    std::vector<uint32_t>& ids = elementIds_[predicate];
    // NO_SLOT marks slots whose atom has not been asked for yet; each atom is interned here once
    // and its id is then read from this table.
    if (slot >= ids.size()) ids.resize(slot + 1, NO_SLOT);
    if (ids[slot] == NO_SLOT) {
        // An atom only counted so far is counted once it is kept.
        bool counted = store.interned(slot);
        // counted is read first, since it must tell the state of the slot before this call.
        store.markInterned(slot);
        bool created = false;
        ids[slot] = GROUND_ATOM_TABLE.intern(atomOf(predicate, store, slot), created);
        if (created && counted && !keepHeadAtomIds_) GROUND_ATOM_TABLE.uncountUnkept();
    }
    return ids[slot];
}

// Returns false only when the guards cannot be evaluated under the current substitution, not when
// the set is empty. Bindings made while matching elements are undone before it returns.
bool INSTANTIATOR::groundAggregate(const AGGREGATE_ATOM& atom, AGGREGATE_WORK& work) {
    AGGREGATEFUNCTION& f = *work.function;
    const AGGREGATEFUNCTION& source = atom.effectiveFunction();
    if (source.conjunction.empty()) {
        // An explicit list of ground elements: each counts by the truth of
        // its atom in I; an atom not in I is false.
        const GROUND_SET* given = source.effectiveGroundSet();
        // The list is copied before the set of f is emptied, so the loop does not depend on what
        // happens to that set.
        GROUND_SET elements = given ? *given : GROUND_SET{};
        if (!f.groundSet) f.groundSet = std::make_unique<GROUND_SET>();
        f.groundSet->elements.clear();
        f.groundSet->count = 0;
        for (const GROUND_SET_ELEMENT& e : elements.elements) {
            PredicateStore* store;
            uint32_t s = slotOf(GROUND_ATOM_TABLE.atomOf(e.atomId), store);
            if (s == NO_SLOT || store->inI(s) == TRUTH_ABSENT) continue;
            if (store->inI(s) == TRUTH_TRUE) {
                f.addTrueElement(e.value);
            } else {
                // A true element is used up in the function's bounds, while an undefined one must
                // also stay listed with its atom, because its truth is still open.
                f.groundSet->elements.push_back(e);
                ++f.groundSet->count;
                f.addUndefinedElement(e.value);
            }
        }
        f.finalize();
        return true;
    }
    // The guards first: a lower-guard variable bound by an earlier literal
    // makes the aggregate a comparison, also when its set turns out empty.
    if (atom.lowerGuard.isVariable()) {
        const TERM& bound = substitution_[atom.lowerGuard.variableNumber()];
        if (!bound.isNull()) {
            // With X already bound to 3 there are no values to enumerate, and the literal only
            // asks whether the function can be 3.
            work.assignment = false;
            if (!bound.isInteger()) return false;
            if (atom.upperGuard.isVariable() && !substitution_[atom.upperGuard.variableNumber()].isInteger())
                return false;
        } else if (!work.assignment) {
            // The variable is unbound and this literal may not bind it, so there is nothing to
            // compare with.
            return false;
        }
    } else if (!work.assignment && atom.upperGuard.isVariable() &&
               !substitution_[atom.upperGuard.variableNumber()].isInteger()) {
        return false;
    }

    const ATOM& inner = source.conjunction[0].atom;
    const uint32_t p = inner.predicate;
    PredicateStore* store = p < atomsInI_.size() && atomsInI_[p] != 0 ? store_.find(p) : nullptr;
    if (!store) {
        // No atom of the predicate is in I, so the function is closed over no elements and the
        // caller judges that result against the guards.
        f.finalize();
        return true;
    }
    // Candidates through the index of the first argument that is bound,
    // matched as a cursor matches its candidates.
    const ArgumentMultimap* index = nullptr;
    // Without an index this counts through all slots; with one it holds the next slot of the index
    // chain.
    uint32_t at = 0;
    Cursor plan;
    for (uint32_t i = 0; i < inner.args.size(); ++i) {
        const TERM& t = inner.args[i];
        if (!isBoundUnder(t, substitution_)) continue;
        // For p(Y, X) with only X bound, to 5, the candidates are those whose second argument has
        // the key 5. The remaining arguments are left to matchCandidate.
        TERM key = t.isVariable() ? substitution_[t.variableNumber()]
                                  : (t.isComplex() && !complexOf(t).ground ? substituteComplexTerm(complexOf(t), substitution_) : t);
        index = &store->index().find(*store, i, PART_I_TRUE);
        at = index->first(key);
        plan.indexArgument = static_cast<int>(i);
        break;
    }
    planArguments(plan, source.conjunction[0]);
    const uint32_t slots = store->size();
    const TERM& valueTerm = source.terms.empty() ? TERM() : source.terms[0];
    for (;;) {
        uint32_t slot;
        if (index) {
            slot = at;
            if (slot == NO_SLOT) break;
            // Both branches move on before the candidate is looked at, so the skip of absent atoms
            // below cannot repeat the same slot.
            at = index->next(slot);
        } else {
            if (at >= slots) break;
            slot = at++;
        }
        TRUTH truth = store->inI(slot);
        if (truth == TRUTH_ABSENT) continue;
        size_t mark = trail_.size();
        if (matchCandidate(inner.args, plan, *store, slot)) {
            // The value must be read while the candidate's bindings stand, as unbindTo takes them
            // back at the end of the pass.
            TERM v = valueTerm.isVariable() ? substitution_[valueTerm.variableNumber()] : valueTerm;
            if (truth == TRUTH_TRUE) {
                f.addTrueElement(v);
            } else {
                uint32_t id = elementAtomId(p, *store, slot);
                if (!f.groundSet) f.groundSet = std::make_unique<GROUND_SET>();
                f.groundSet->elements.push_back({v, id});
                ++f.groundSet->count;
                f.addUndefinedElement(v);
            }
        }
        // This also runs after a failed match, so anything it had bound does not reach the next
        // candidate.
        unbindTo(mark);
    }
    f.finalize();
    return true;
}

// The values an assignment can take, in the function's order. A #min or
// #max can also take the extreme value of its true elements, and none
// outside its bounds: an undefined element beyond the true extreme never
// becomes the value.
static void candidateValues(const AGGREGATEFUNCTION& f, std::list<int32_t>& out) {
    f.enumerateValues(out, f.lowerBound);
    if (f.kind != AGGR_MIN && f.kind != AGGR_MAX) return;
    bool someTrue = f.kind == AGGR_MIN ? f.getMinTrue() != INT32_MAX : f.getMaxTrue() != INT32_MIN;
    int32_t extreme = f.kind == AGGR_MIN ? f.getMinTrue() : f.getMaxTrue();
    // For a #min with true minimum 5 and bounds 3 to 5, the list 3, 8 first becomes 3, 8, 5, and
    // the filter below then leaves 3, 5.
    if (someTrue && std::find(out.begin(), out.end(), extreme) == out.end()) out.push_back(extreme);
    out.remove_if([&](int32_t v) { return v < f.lowerBound || v > f.upperBound; });
}

// For an assignment, successive calls with the same work give one value each: the first grounds
// the set and lists the values, later ones take the next from the list. Once the list is empty, a
// further call grounds the set again.
bool INSTANTIATOR::matchAggregate(const LITERAL& l, AGGREGATE_WORK& work, uint32_t component) {
    const AGGREGATE_ATOM& atom = *l.atom.aggregate;
    if (isAggregatePending(atom, component)) {
        // The literal passes unjudged and binds nothing; the flag lets deferPendingInstance put
        // the whole instance aside.
        work.pending = true;
        return true;
    }
    auto bindNext = [&]() {
        uint32_t v = atom.lowerGuard.variableNumber();
        substitution_[v] = TERM::ofInteger(work.values.front());
        trail_.push_back(v);
        work.values.pop_front();
    };
    size_t mark = trail_.size();
    if (work.assignment && !work.values.empty()) {
        bindNext();
    } else {
        // Nothing has to be undone here, since groundAggregate leaves the trail as it found it.
        if (!groundAggregate(atom, work)) return false;
        // The flag is read from work and not from the atom, because groundAggregate clears it when
        // the variable was already bound.
        if (work.assignment) {
            candidateValues(*work.function, work.values);
            if (work.values.empty()) return false;
            bindNext();
        }
    }
    if (aggregateLiteralFails(l, *work.function, substitution_)) {
        // Only the value just bound is taken back; values not yet tried stay in the list.
        unbindTo(mark);
        return false;
    }
    return true;
}

bool INSTANTIATOR::isAggregatePending(const AGGREGATE_ATOM& atom, uint32_t component) const {
    if (component == NO_COMPONENT_NUMBER) return false;
    const AGGREGATEFUNCTION& f = atom.effectiveFunction();
    uint32_t q;
    if (aggregateInnerPredicate(f, q)) {
        uint32_t c = plan_.componentOf(q);
        // Only a predicate of an earlier component has its final atoms. For component 4, a set
        // over component 3 is grounded at once, while one over 4, a later one or an unnumbered one
        // waits.
        return c == NO_COMPONENT_NUMBER || c >= component;
    }
    const GROUND_SET* set = f.effectiveGroundSet();
    if (!set) return false;
    for (const GROUND_SET_ELEMENT& e : set->elements) {
        uint32_t c = plan_.componentOf(GROUND_ATOM_TABLE.predicateOf(e.atomId));
        // One element from a component that is not finished is enough to make the whole literal
        // wait.
        if (c == NO_COMPONENT_NUMBER || c >= component) return true;
    }
    return false;
}

// Returns true when the rule is refused, after reporting the first such aggregate. Aggregates with
// an explicit element list are passed over.
bool INSTANTIATOR::checkAggregateRecursion(const RULE& rule, uint32_t component) const {
    if (!rule.body) return false;
    for (const LITERAL& l : *rule.body) {
        if (l.atom.kind() != PRED_AGGREGATE || !l.atom.aggregate) continue;
        uint32_t q;
        if (!aggregateInnerPredicate(l.atom.aggregate->effectiveFunction(), q)) continue;
        uint32_t c = plan_.componentOf(q);
        if (c != NO_COMPONENT_NUMBER && c < component) continue;
        std::string text;
        appendRule(text, rule);
        std::cerr << "Error on rule " << text
                  << " : the predicates appearing in the aggregate atom cannot be recursive with the head of the rule."
                  << std::endl;
        return true;
    }
    return false;
}

void INSTANTIATOR::addAggregateBodyLiteral(uint32_t ruleNumber, const LITERAL& l, const AGGREGATE_WORK& work) {
    const AGGREGATE_ATOM& atom = *l.atom.aggregate;
    // What is already certain need not be written in the ground rule. The opposite cases, such as
    // a negated literal over a certainly true aggregate, are those that aggregateLiteralFails
    // rules out.
    if (aggregateCertainlyTrue(atom, *work.function, substitution_)) return;
    if (l.negated && aggregateCertainlyFalse(atom, *work.function, substitution_)) return;
    builder_.addBodyAtom(ruleNumber, l.negated, groundAggregateInstance(l.atom, *work.function, substitution_));
}

bool INSTANTIATOR::deferPendingInstance(const RULE& rule) {
    if (!aggregateWork_ || !rule.body) return false;
    bool pending = false;
    for (const AGGREGATE_WORK& w : *aggregateWork_) pending |= w.pending;
    if (!pending) return false;
    // The instance keeps a pointer to the rule and a copy of the substitution, so the rule must
    // stay in place until completePendingRules has run.
    pendingRules_.push_back({&rule, substitution_});
    // The head may hold once the aggregates are decided: it is undefined.
    for (const ATOM& a : *rule.head) {
        PredicateStore& store = store_.of(a.predicate);
        groundTuple(a, scratch_);
        uint32_t s = store.findOrAdd(scratch_.data());
        // An atom that is already undefined, or already in NF, brings nothing new and leaves
        // changed_ as it was.
        if (store.inI(s) == TRUTH_UNDEFINED || store.inDelta(s) == TRUTH_UNDEFINED || store.inNF(s) != TRUTH_ABSENT) continue;
        store.nfSlots().push_back(s);
        store.setNF(s, TRUTH_UNDEFINED);
        allTrue_[a.predicate] = 0;
        changed_ = true;
        ++atomsInNF_[a.predicate];
        // The mark keeps each predicate from being listed twice.
        if (!touched_[a.predicate]) {
            touched_[a.predicate] = 1;
            touchedPredicates_.push_back(a.predicate);
        }
    }
    return true;
}

bool INSTANTIATOR::stopOnAggregateRecursion(int& status) {
    status = 1;
    finish();
    return false;
}

bool INSTANTIATOR::completeAggregate(const LITERAL& l, AGGREGATE_WORK& work) {
    work.reset(*l.atom.aggregate);
    // The aggregate is only a test at this point: a lower-guard variable that is still unbound
    // makes groundAggregate return false instead of being given a value.
    work.assignment = false;
    size_t mark = trail_.size();
    bool holds = groundAggregate(*l.atom.aggregate, work) && !aggregateLiteralFails(l, *work.function, substitution_);
    unbindTo(mark);
    return holds;
}

// The rule instances whose aggregates waited for the end of the component:
// their aggregates are grounded over the now complete I, and every instance
// that can still hold is written with its head and the undecided literals.
void INSTANTIATOR::completePendingRules() {
    std::vector<PENDING_INSTANCE> pending;
    // The member list is emptied first, so the loop walks a list that nothing else can change.
    pending.swap(pendingRules_);
    for (const PENDING_INSTANCE& instance : pending) {
        const RULE& rule = *instance.rule;
        substitution_ = instance.substitution;
        const CONJUNCTION& body = *rule.body;
        std::vector<AGGREGATE_WORK> work(body.size());
        bool keep = true;
        for (size_t i = 0; i < body.size() && keep; ++i)
            if (body[i].atom.kind() == PRED_AGGREGATE) keep = completeAggregate(body[i], work[i]);
        // The aggregates are judged before beginRule, so a dropped instance leaves no half-written
        // rule in the builder.
        if (!keep) continue;
        std::vector<AGGREGATE_WORK>* saved = aggregateWork_;
        // The body is built from the results in work, which lives only for this pass, so the old
        // pointer must be put back before the pass ends.
        aggregateWork_ = &work;
        uint32_t number = builder_.beginRule();
        buildGroundBody(body, false);
        for (const ATOM& a : *rule.head) {
            PredicateStore& store = store_.of(a.predicate);
            groundTuple(a, scratch_);
            uint32_t s = store.findOrAdd(scratch_.data());
            builder_.addHeadNumber(outputNumber(a.predicate, store, s));
            registerHeadAtom(a.predicate, store, s);
        }
        builder_.endRule(number);
        aggregateWork_ = saved;
    }
    // The variables of the last instance would otherwise still count as bound in later matching.
    substitution_.assign(substitution_.size(), TERM::null());
}

}  // namespace zeb
