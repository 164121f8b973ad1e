// Ground instances of rules, constraints and weak constraints: what an
// instance makes true, what it hands to the output builder, and the checks of
// heads, weights and levels.
#include <climits>
#include <iostream>

#include "core/print.h"
#include "core/rule_runs.h"
#include "core/store.h"
#include "core/errors.h"
#include "core/settings.h"
#include "grounding/instantiator.h"

namespace zeb {

// Turns a match held in substitution_ into ground output and truth values. Statement bodies are
// ordered and handed to matchBody, while the emit methods expect a complete match, simplify the
// body against what is already known and pass the rest to builder_. Rule heads also enter NF, as
// true when nothing of the body remains and the head is a single atom, otherwise as undefined.
// Tuples are built in the shared scratch_, so each must be looked up or added before the next is
// built.
void INSTANTIATOR::groundTuple(const ATOM& atom, std::vector<TERM>& out) const {
    out.clear();
    for (const TERM& t : atom.args) {
        if (t.isVariable()) {
            const TERM& v = substitution_[t.variableNumber()];
            out.push_back(v.isNull() ? t : v);
        } else if (t.isComplex() && !complexOf(t).ground) {
            out.push_back(substituteComplexTerm(complexOf(t), substitution_));
        } else {
            out.push_back(t);
        }
    }
}

// Looks up without adding: NO_SLOT means that the predicate has no store, and then store is null,
// or that the tuple is not in it.
uint32_t INSTANTIATOR::slotOf(const ATOM& atom, PredicateStore*& store) {
    store = store_.find(atom.predicate);
    if (!store) return NO_SLOT;
    groundTuple(atom, scratch_);
    return store->find(scratch_.data());
}

int32_t INSTANTIATOR::outputNumber(uint32_t predicate, PredicateStore& store, uint32_t slot) {
    int32_t n = store.outputNumber(slot);
    // A negative number marks a slot not yet numbered. The builder's number is kept in the slot,
    // so the atom is built for this once.
    if (n < 0) {
        n = builder_.atomNumber(atomOf(predicate, store, slot));
        store.setOutputNumber(slot, n);
    }
    return n;
}

void INSTANTIATOR::registerHeadAtom(uint32_t predicate, PredicateStore& store, uint32_t slot) {
    // The mark makes an atom that heads many instances register or count once.
    if (store.interned(slot)) return;
    store.markInterned(slot);
    if (keepHeadAtomIds_) {
        internGroundAtom(atomOf(predicate, store, slot));
        return;
    }
    // Counted unless the table holds it already (atoms a front-end entered).
    if (GROUND_ATOM_TABLE.keptCount() == 0 || GROUND_ATOM_TABLE.find(atomOf(predicate, store, slot)) < 0)
        GROUND_ATOM_TABLE.countUnkept();
}

// Depth of nested function terms and lists: f(a) is 1, f(g(a)) is 2. Terms
// nest deeper than the native stack allows, so the walk keeps its own.
static uint32_t complexTermDepth(const COMPLEX_TERM& c) {
    uint32_t deepest = 0;
    std::vector<std::pair<const COMPLEX_TERM*, uint32_t>> pending{{&c, 1}};
    while (!pending.empty()) {
        // A copy, since pop_back and the pushes below would leave a reference dangling.
        const auto [term, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        for (const TERM& a : term->args)
            if (a.isComplex()) pending.push_back({&complexOf(a), depth + 1});
    }
    return deepest;
}

// A list written [H|T], at any depth, is only acceptable when T is bound to
// a list.
static bool tailListsBound(const TERM& t, const SUBSTITUTION& s) {
    auto unacceptable = [&](const TERM& x) {
        if (!x.isComplex()) return false;
        const COMPLEX_TERM& list = complexOf(x);
        if (!list.hasTail() || list.args.empty() || !list.args.back().isVariable()) return false;
        // An unbound T passes. With T bound to 3, [H|T] is refused; with T bound to [a], it is
        // accepted.
        const TERM& v = s[list.args.back().variableNumber()];
        return !v.isNull() && !(v.isComplex() && complexOf(v).isList());
    };
    return !anySubterm(t, unacceptable, [](const COMPLEX_TERM& c) { return !c.ground; });
}

bool INSTANTIATOR::headExceedsLimits(const std::vector<ATOM>& head) const {
    for (const ATOM& a : head) {
        for (const TERM& t : a.args) {
            if (!t.isComplex()) continue;
            // Checked even when both limits are off, as the tail rule does not depend on them.
            if (!tailListsBound(t, substitution_)) return true;
        }
        if (maxNesting == 0 && maxListLength == 0) continue;
        // The ground instance's arguments: a variable counts with its value,
        // which may be a term that a builtin built.
        for (const TERM& t : a.args) {
            TERM g = substituteTerm(t, substitution_);
            if (!g.isComplex()) continue;
            const COMPLEX_TERM& c = complexOf(g);
            // The limit itself is still allowed: with maxNesting 2, f(g(a)) passes and f(g(h(a)))
            // is refused. A limit of 0 is off.
            if (maxNesting != 0 && complexTermDepth(c) > maxNesting) return true;
            if (maxListLength != 0 && c.isList() && c.args.size() > maxListLength) return true;
        }
    }
    return false;
}

// One true head atom satisfies the whole disjunction, so the instance would add nothing. I, delta
// and NF are all asked because an atom may so far be true in just one of them.
bool INSTANTIATOR::headAlreadyTrue(const std::vector<ATOM>& head) {
    for (const ATOM& a : head) {
        PredicateStore* store;
        uint32_t s = slotOf(a, store);
        if (s == NO_SLOT) continue;
        if (store->inI(s) == TRUTH_TRUE || store->inDelta(s) == TRUTH_TRUE || store->inNF(s) == TRUTH_TRUE) return true;
    }
    return false;
}

void INSTANTIATOR::emitRuleInstance(const RULE& rule, uint32_t component) {
    (void)component;
    const std::vector<ATOM>& head = *rule.head;
    // The tests that can drop the instance all come before beginRule, so a dropped instance leaves
    // no opened rule in the builder.
    if (headExceedsLimits(head)) return;
    // A single head atom is looked up once: its slot serves the test and
    // the insertion into NF.
    PredicateStore* single = nullptr;
    uint32_t singleSlot = NO_SLOT;
    if (head.size() == 1) {
        single = &store_.of(head[0].predicate);
        groundTuple(head[0], scratch_);
        singleSlot = single->findOrAdd(scratch_.data());
        if (single->inI(singleSlot) == TRUTH_TRUE || single->inDelta(singleSlot) == TRUTH_TRUE ||
            single->inNF(singleSlot) == TRUTH_TRUE)
            return;
    } else if (headAlreadyTrue(head)) {
        return;
    }
    if (deferPendingInstance(rule)) return;
    uint32_t number = builder_.beginRule();
    // Must run before hasBody is asked below: only then is it known whether any literal was left
    // after simplification.
    if (rule.body) buildGroundBody(*rule.body, true);
    // Records a new NF entry. touched_ keeps a predicate from being listed twice in
    // touchedPredicates_, however many of its atoms arrive.
    auto noteNF = [&](uint32_t p) {
        changed_ = true;
        ++atomsInNF_[p];
        if (!touched_[p]) {
            touched_[p] = 1;
            touchedPredicates_.push_back(p);
        }
    };
    // With two or more head atoms the rule is written even over an empty body, because it does not
    // tell which of the atoms is true.
    if (builder_.hasBody() || head.size() >= 2) {
        for (const ATOM& a : head) {
            PredicateStore& store = store_.of(a.predicate);
            uint32_t s = singleSlot;
            if (!single) {
                groundTuple(a, scratch_);
                s = store.findOrAdd(scratch_.data());
            }
            builder_.addHeadNumber(outputNumber(a.predicate, store, s));
            registerHeadAtom(a.predicate, store, s);
            // True atoms were ruled out above, so this admits atoms not yet known as undefined. In
            // a head that repeats an atom, the second pass finds NF undefined and neither lists
            // nor counts it again.
            if (store.inI(s) != TRUTH_UNDEFINED && store.inDelta(s) != TRUTH_UNDEFINED && store.inNF(s) != TRUTH_UNDEFINED) {
                if (store.inNF(s) == TRUTH_ABSENT) store.nfSlots().push_back(s);
                store.setNF(s, TRUTH_UNDEFINED);
                // buildGroundBody drops negative literals without a lookup on the strength of this
                // flag, so it must fall with the first undefined atom.
                allTrue_[a.predicate] = 0;
                noteNF(a.predicate);
            }
        }
        builder_.endRule(number);
        return;
    }
    // A single head atom over a body that is entirely true: the atom is true.
    const ATOM& a = head[0];
    PredicateStore& store = *single;
    uint32_t s = singleSlot;
    // An atom that is undefined in NF was listed and counted when it got there. Only its value is
    // raised to true; listing it again would double its slot.
    if (store.inNF(s) == TRUTH_UNDEFINED) {
        store.setNF(s, TRUTH_TRUE);
    } else {
        store.nfSlots().push_back(s);
        store.setNF(s, TRUTH_TRUE);
        noteNF(a.predicate);
    }
    builder_.endRule(number);
}

// Writes what is still open of a matched body. A positive literal that is already true is left
// out, as is a negative one over a complete predicate unless its atom is undefined. withDelta lets
// the values in delta count beside those in I.
void INSTANTIATOR::buildGroundBody(const CONJUNCTION& body, bool withDelta) {
    for (size_t j = 0; j < body.size(); ++j) {
        const LITERAL& l = body[j];
        uint32_t p = l.atom.predicate;
        int32_t kind = l.atom.kind();
        if (kind == PRED_AGGREGATE) {
            if (!aggregateWork_) internalError("aggregate grounding");
            addAggregateBodyLiteral(0, l, (*aggregateWork_)[j]);
            continue;
        }
        if (kind != PRED_IDB && kind != PRED_QUERY) continue;
        PredicateStore& store = store_.of(p);
        // The slots noted by the matcher, when present, spare building the tuple and searching for
        // it.
        uint32_t s = matchedSlots_ ? (*matchedSlots_)[j] : NO_SLOT;
        bool tupleReady = false;
        if (s == NO_SLOT) {
            groundTuple(l.atom, scratch_);
            tupleReady = true;
            s = store.find(scratch_.data());
        }
        if (!l.negated) {
            if (s != NO_SLOT && (store.inI(s) == TRUTH_TRUE || (withDelta && store.inDelta(s) == TRUTH_TRUE))) continue;
        } else if (complete_[p]) {
            // With all atoms of a complete predicate true, a negative literal that matched can
            // only concern an underived atom, so it holds.
            if (allTrue_[p]) continue;
            if (s == NO_SLOT) continue;
            if (store.inI(s) != TRUTH_UNDEFINED && !(withDelta && store.inDelta(s) == TRUTH_UNDEFINED)) continue;
        }
        if (s == NO_SLOT) {
            if (!tupleReady) groundTuple(l.atom, scratch_);
            // Reached with no slot when, for example, a negated atom of an incomplete predicate
            // has not been derived yet. It may still be, so it gets a slot and a number now.
            s = store.findOrAdd(scratch_.data());
        }
        int32_t n = outputNumber(p, store, s);
        // The sign carries the negation: atom 7 is written as 7, "not" atom 7 as -7.
        builder_.addBodyLiteral(l.negated ? -n : n);
    }
}

void INSTANTIATOR::emitConstraintInstance(const CONSTRAINT& constraint) {
    builder_.beginConstraint();
    buildGroundBody(constraint.body, false);
    builder_.endConstraint();
}

// The integer of a weight or level term under the substitution; false when
// it is bound to something other than an integer.
static bool boundInteger(const TERM& t, const SUBSTITUTION& s, int64_t& value) {
    const TERM& v = t.isVariable() ? s[t.variableNumber()] : t;
    if (!v.isInteger()) return false;
    value = v.integerValue();
    return true;
}

void INSTANTIATOR::emitWeakConstraintInstance(const WEAK_CONSTRAINT& weak) {
    uint32_t number = builder_.beginWeakConstraint();
    buildGroundBody(weak.body, false);
    TERM weight = weak.weight;
    // Only a weight that comes from a variable is checked and scaled here; a constant one is
    // passed on as it stands.
    if (weight.isVariable()) {
        int64_t v = 0;
        // A weight that does not fit in thousandths is as invalid as a
        // negative one: it would wrap silently.
        if (!boundInteger(weight, substitution_, v) || v < 0 || v * WEIGHT_SCALE > INT32_MAX) {
            std::cerr << "Weight must be a non-negative integer in " << weakConstraintTraceText(weak) << '\n';
            exitProcess(1);
        }
        // The cast loses nothing: in thousandths 2147483 becomes 2147483000, which fits, while
        // 2147484 was refused above.
        weight = TERM::ofInteger(static_cast<int32_t>(v * WEIGHT_SCALE));
    }
    TERM level = weak.level;
    if (level.isVariable()) {
        int64_t v = 0;
        if (!boundInteger(level, substitution_, v) || v < 1) {
            std::cerr << "Level must be a positive integer in " << weakConstraintTraceText(weak) << '\n';
            exitProcess(1);
        }
        level = TERM::ofInteger(static_cast<int32_t>(v));
    }
    builder_.endWeakConstraint(number, weight, level);
    if (level.isInteger() && level.integerValue() > 0)
        maxWeakConstraintLevel = std::max(maxWeakConstraintLevel, static_cast<uint32_t>(level.integerValue()));
}

// Translates the ordering's failure into errorState_, 2 for aggregates and 3 for builtins. If both
// failed, the aggregate is reported.
bool INSTANTIATOR::orderingFailed(const ORDERED_BODY& ordered) {
    if (ordered.aggregateState == 2)
        errorState_ = 2;
    else if (ordered.builtinState == 2)
        errorState_ = 3;
    else
        return false;
    return true;
}

void INSTANTIATOR::instantiateStatementBody(const CONJUNCTION& body, int statementKind, const void* statement) {
    GROUNDING_COUNTS counts{&atomsInI_, nullptr, &complete_, &allTrue_, statistics_.get()};
    ORDERED_BODY ordered(body, counts, true, 1);
    // After a failed ordering, or when emptyVariant is set, nothing is matched and so no instance
    // is emitted.
    if (orderingFailed(ordered) || ordered.emptyVariant) return;
    matchBody(ordered, statementKind, true, statement, NO_COMPONENT_NUMBER, nullptr, 1);
}

void INSTANTIATOR::instantiateConstraint(const CONSTRAINT& constraint) {
    instantiateStatementBody(constraint.body, STATEMENT_CONSTRAINT, &constraint);
}

void INSTANTIATOR::instantiateWeakConstraint(const WEAK_CONSTRAINT& weak) {
    // Declared before matching, so a constant level is known to the builder even if the constraint
    // yields no instance.
    if (weak.level.isInteger()) builder_.declareLevel(weak.level.integerValue());
    instantiateStatementBody(weak.body, STATEMENT_WEAK_CONSTRAINT, &weak);
}

// Two argument lists compare equal term by term (variables by number).
static int compareArguments(const std::vector<TERM>& a, const std::vector<TERM>& b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    for (size_t i = 0; i < a.size(); ++i) {
        int c = TERM::compare(a[i], b[i]);
        if (c != 0) return c;
    }
    return 0;
}

// The single rule of the component that defines the literal's predicate.
static const RULE* uniqueDefiningRule(std::span<const RULE* const> rules, const LITERAL& literal) {
    const RULE* found = nullptr;
    for (const RULE* r : rules) {
        if (!r->head) continue;
        bool defines = false;
        for (const ATOM& h : *r->head)
            if (h.predicate == literal.atom.predicate) defines = true;
        if (!defines) continue;
        // Null also stands for "more than one", including a single RULE that represents a run of
        // several rules. Several head atoms of the same predicate still count as one rule.
        if (found || programRuleRuns.memberCount(*r) > 1) return nullptr;
        found = r;
    }
    return found;
}

// True means that the positive body cannot hold in a minimal model. Either a derived predicate in
// it belongs to no component, or its derived atoms are alternatives of one disjunctive rule: given
// a(X) | b(X) as the only rule for both, a(X) and b(X) need never be true together. False only
// means that this was not shown.
bool INSTANTIATOR::precheckConstraint(const CONSTRAINT& constraint) const {
    const CONJUNCTION& body = constraint.body;
    auto isIdb = [](const LITERAL& l) {
        int32_t k = l.atom.kind();
        return k == PRED_IDB || k == PRED_QUERY;
    };
    size_t first = body.firstNegative();
    size_t pIndex = first;
    for (size_t i = 0; i < first; ++i)
        if (isIdb(body[i])) {
            pIndex = i;
            break;
        }
    if (pIndex == first) return false;
    const LITERAL& P = body[pIndex];
    uint32_t comp = plan_.componentOf(P.atom.predicate);
    if (comp == NO_COMPONENT_NUMBER) return true;
    const RULE* R = uniqueDefiningRule(plan_.rulesOf(comp), P);
    if (!R) return false;
    size_t idbCount = 1;
    for (size_t i = pIndex + 1; i < first; ++i) {
        const LITERAL& Q = body[i];
        if (!isIdb(Q)) continue;
        ++idbCount;
        if (plan_.componentOf(Q.atom.predicate) == NO_COMPONENT_NUMBER) return true;
        if (compareArguments(Q.atom.args, P.atom.args) != 0) return false;
        for (size_t k = 0; k < i; ++k)
            if (body[k].atom.predicate == Q.atom.predicate) return false;
        // Also rejects a predicate of another component, as the rules of comp do not define it.
        if (uniqueDefiningRule(plan_.rulesOf(comp), Q) != R) return false;
    }
    // A lone derived literal has no alternative to exclude it.
    if (idbCount == 1) return false;
    const std::vector<ATOM>& head = *R->head;
    // The head atoms must share their arguments. From a(X) | b(Y), the instances a(1) | b(2) and
    // a(2) | b(1) could make a(1) and b(1) true together.
    for (size_t i = 1; i < head.size(); ++i)
        if (compareArguments(head[0].args, head[i].args) != 0) return false;
    return true;
}

}  // namespace zeb
