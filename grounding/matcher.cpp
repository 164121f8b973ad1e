// Body matching: a nested-loop join over the evaluation order of a body,
// with candidates from argument indices or atom lists, conflict-directed
// backjumping on failure and relevance-directed backjumping after a match.
#include <algorithm>

#include "core/store.h"
#include "core/errors.h"
#include "core/settings.h"
#include "grounding/builtin_call.h"
#include "grounding/instantiator.h"

namespace zeb {

void BACKJUMP_INFO::compute(const ORDERED_BODY& body, const std::vector<uint8_t>& allTrue,
                            const std::vector<uint8_t>& complete, int statementKind,
                            const std::vector<uint32_t>& headVariables) {
    literalCount = static_cast<int>(body.size);
    size_t variables = std::max<size_t>(body.maxVariable + 1, variableSlots);
    words = (variables + 63) / 64;
    binder.assign(variables, -1);
    conflict.assign(words, 0);
    variablesAt.assign(static_cast<size_t>(literalCount) * words, 0);
    bindsAt.assign(static_cast<size_t>(literalCount) * words, 0);
    clearsAt.assign(static_cast<size_t>(literalCount) * words, 0);
    if (relevantVariable.size() < variables) relevantVariable.resize(variables, 0);
    for (uint32_t v : headVariables)
        if (v < variables) relevantVariable[v] = 1;
    failureTarget.assign(literalCount, -1);
    successTarget.assign(literalCount, -1);
    std::vector<uint32_t> vars;
    for (int i = 0; i < literalCount; ++i) {
        const LITERAL& l = body.literalAt(i);
        vars.clear();
        literalVariables(body, body.writtenAt(i), vars);
        uint64_t* mask = &variablesAt[static_cast<size_t>(i) * words];
        for (uint32_t v : vars) mask[v / 64] |= uint64_t{1} << (v % 64);
        if (!l.negated) {
            if (l.atom.aggregate) {
                const AGGREGATE_ATOM& a = *l.atom.aggregate;
                if (a.assignment && a.lowerGuard.isVariable() && binder[a.lowerGuard.variableNumber()] == -1)
                    binder[a.lowerGuard.variableNumber()] = i;
            } else {
                for (uint32_t v : vars)
                    if (binder[v] == -1) binder[v] = i;
            }
        }
        int target = -1;
        for (uint32_t v : vars) {
            if (binder[v] != i)
                target = std::max(target, binder[v]);
            else
                clearsAt[static_cast<size_t>(i) * words + v / 64] |= uint64_t{1} << (v % 64);
        }
        failureTarget[i] = target;
        bool undecided;
        if (statementKind == STATEMENT_WEAK_CONSTRAINT) {
            undecided = true;
        } else if (l.atom.aggregate) {
            const AGGREGATEFUNCTION& f = l.atom.aggregate->effectiveFunction();
            uint32_t q = f.conjunction.empty() ? l.atom.predicate : f.conjunction[0].atom.predicate;
            undecided = !complete[q] || !allTrue[q];
        } else {
            uint32_t q = l.atom.predicate;
            undecided = !l.atom.args.empty() && (!complete[q] || !allTrue[q]);
        }
        if (undecided)
            for (uint32_t v : vars) relevantVariable[v] = 1;
    }
    for (size_t v = 0; v < variables; ++v)
        if (binder[v] != -1) bindsAt[static_cast<size_t>(binder[v]) * words + v / 64] |= uint64_t{1} << (v % 64);
    std::vector<uint8_t> relevantBinder(literalCount, 0);
    lastRelevantBinder = -1;
    for (size_t v = 0; v < variables; ++v)
        if (relevantVariable[v] && binder[v] != -1) {
            relevantBinder[binder[v]] = 1;
            lastRelevantBinder = std::max(lastRelevantBinder, binder[v]);
        }
    int last = -1;
    for (int i = 0; i < literalCount; ++i) {
        successTarget[i] = last;
        if (relevantBinder[i]) last = i;
    }
}

void INSTANTIATOR::unbindTo(size_t trailSize) { unbindTrail(substitution_, trail_, trailSize); }

bool INSTANTIATOR::unifyTerm(const TERM& pattern, const TERM& value) {
    if (pattern.isVariable()) {
        TERM& bound = substitution_[pattern.variableNumber()];
        if (bound.isNull()) {
            bound = value;
            trail_.push_back(pattern.variableNumber());
            return true;
        }
        return bound == value;
    }
    if (pattern.isComplex() && !complexOf(pattern).ground) return unifyComplex(pattern, value);
    return pattern == value;
}

// Matches a function term or list with variables against a value pair by
// pair, depth first and from left to right, from a stack of its own: terms
// may nest deeper than the native stack would allow. The tail of a list
// pattern [E1, ..., Ek | T] is matched after its elements, against the
// value's elements from the (k+1)-th on, made into a list only then. On a
// failure every binding made here is undone.
bool INSTANTIATOR::unifyComplex(const TERM& pattern, const TERM& value) {
    const size_t mark = trail_.size();
    const size_t bottom = unifySteps_.size();
    unifySteps_.push_back({pattern, value});
    bool ok = true;
    while (ok && unifySteps_.size() > bottom) {
        UnifyStep step = unifySteps_.back();
        unifySteps_.pop_back();
        if (step.restFrom != UnifyStep::NO_REST) {
            const COMPLEX_TERM& v = complexOf(step.value);
            step.value = makeComplexTerm(COMPLEX_LIST, 0,
                                         std::vector<TERM>(v.args.begin() + static_cast<ptrdiff_t>(step.restFrom), v.args.end()));
        }
        if (!step.pattern.isComplex() || complexOf(step.pattern).ground) {
            ok = unifyTerm(step.pattern, step.value);
            continue;
        }
        if (!step.value.isComplex()) {
            ok = false;
            continue;
        }
        const COMPLEX_TERM& p = complexOf(step.pattern);
        const COMPLEX_TERM& v = complexOf(step.value);
        if (v.kind != p.kind) {
            ok = false;
            continue;
        }
        size_t k = p.args.size();
        if (p.hasTail()) {
            // [E1, ..., Ek | T]: the first k elements pairwise, T the rest.
            k = p.args.size() - 1;
            if (v.args.size() < k || v.args.empty()) {
                ok = false;
                continue;
            }
            unifySteps_.push_back({p.args[k], step.value, k});
        } else if (p.functorIndex != v.functorIndex || p.args.size() != v.args.size()) {
            ok = false;
            continue;
        }
        for (size_t i = k; i-- > 0;) unifySteps_.push_back({p.args[i], v.args[i]});
    }
    unifySteps_.resize(bottom);
    if (!ok) unbindTo(mark);
    return ok;
}

bool INSTANTIATOR::unifyArgs(const std::vector<TERM>& pattern, const TERM* values) {
    for (size_t i = 0; i < pattern.size(); ++i)
        if (!unifyTerm(pattern[i], values[i])) return false;
    return true;
}

bool INSTANTIATOR::containsGroundInstance(const LITERAL& l, LITERAL_SOURCE source, bool oldOnly, uint32_t& s) {
    PredicateStore* store;
    s = slotOf(l.atom, store);
    if (s == NO_SLOT) return false;
    if (l.atom.kind() == PRED_EDB) return store->inI(s) != TRUTH_ABSENT;
    switch (source) {
        case SOURCE_DELTA: return store->inDelta(s) != TRUTH_ABSENT;
        case SOURCE_I_AND_DELTA: return store->inI(s) != TRUTH_ABSENT || store->inDelta(s) != TRUTH_ABSENT;
        default: return store->inI(s) != TRUTH_ABSENT && !(oldOnly && store->inDelta(s) != TRUTH_ABSENT);
    }
}

bool INSTANTIATOR::isCertainlyTrue(const LITERAL& l, uint32_t& s) {
    PredicateStore* store;
    s = slotOf(l.atom, store);
    if (s == NO_SLOT) return false;
    return store->inI(s) == TRUTH_TRUE || store->inDelta(s) == TRUTH_TRUE;
}

int INSTANTIATOR::chooseIndexArgument(const LITERAL& l, uint32_t evalPos, const ORDERED_BODY& body, bool recursive) {
    return zeb::chooseIndexArgument(l, evalPos, body.bindingPosition, [&](uint32_t i) {
        return statistics_ ? statistics_->value(l.atom.predicate, i, recursive) : 0.0;
    });
}

void INSTANTIATOR::planArguments(Cursor& c, const LITERAL& l) const {
    c.testCount = c.pairCount = c.bindingCount = 0;
    const std::vector<TERM>& args = l.atom.args;
    c.generic = args.size() > Cursor::kPlannedArity;
    if (c.generic) return;
    for (uint32_t i = 0; i < args.size(); ++i) {
        const TERM& t = args[i];
        if (t.isVariable()) {
            const uint32_t v = t.variableNumber();
            const TERM& value = substitution_[v];
            if (!value.isNull()) {
                // The index walk yields only atoms with the key there.
                if (static_cast<int>(i) != c.indexArgument) c.tests[c.testCount++] = {i, packTerm(value)};
                continue;
            }
            uint32_t k = 0;
            while (k < c.bindingCount && c.bindings[k].variable != v) ++k;
            if (k < c.bindingCount)
                c.pairs[c.pairCount++] = {i, c.bindings[k].argument};
            else
                c.bindings[c.bindingCount++] = {i, v};
        } else if (t.isComplex() && !complexOf(t).ground) {
            c.generic = true;
            return;
        } else if (static_cast<int>(i) != c.indexArgument) {
            c.tests[c.testCount++] = {i, packTerm(t)};
        }
    }
}

void INSTANTIATOR::startCursor(Cursor& c, const LITERAL& l, LITERAL_SOURCE source, bool oldOnly, int indexArgument) {
    c.store = store_.find(l.atom.predicate);
    c.oldOnly = oldOnly && source == SOURCE_I;
    c.index = nullptr;
    c.list = nullptr;
    c.at = 0;
    c.part = 0;
    c.source = source;
    c.done = false;
    c.builtin = LiteralMatchState{};
    c.groundCheck = true;
    for (const TERM& t : l.atom.args)
        if (!isBoundUnder(t, substitution_)) {
            c.groundCheck = false;
            break;
        }
    if (c.groundCheck || !c.store) return;
    if (l.atom.kind() == PRED_EDB) c.source = SOURCE_I;
    c.part = c.source == SOURCE_DELTA ? 1 : 0;
    if (indexArgument >= 0) {
        const TERM& t = l.atom.args[indexArgument];
        c.key = packTerm(t.isVariable() ? substitution_[t.variableNumber()]
                                        : (t.isComplex() && !complexOf(t).ground
                                               ? substituteComplexTerm(complexOf(t), substitution_)
                                               : t));
    }
    c.indexArgument = indexArgument;
    planArguments(c, l);
    if (indexArgument >= 0) {
        c.index = &c.store->index().find(*c.store, indexArgument, c.part == 0 ? PART_I_TRUE : PART_DELTA_TRUE);
        c.at = c.index->first(c.key);
    } else if (c.part == 0) {
        c.at = 0;
        c.end = c.store->size();
    } else {
        c.list = &c.store->deltaSlots();
        c.at = 0;
    }
}

bool INSTANTIATOR::matchPositive(const LITERAL& l, Cursor& c, uint32_t& matched) {
    if (c.groundCheck) {
        if (c.done) return false;
        c.done = true;
        return containsGroundInstance(l, static_cast<LITERAL_SOURCE>(c.source), c.oldOnly, matched);
    }
    if (!c.store) return false;
    const int indexArgument = c.indexArgument;
    for (;;) {
        uint32_t slot;
        if (c.index) {
            slot = c.at;
            if (slot != NO_SLOT) c.at = c.index->next(slot);
        } else if (c.list) {
            slot = c.at < c.list->size() ? (*c.list)[c.at++] : NO_SLOT;
        } else {
            slot = c.at < c.end ? c.at++ : NO_SLOT;
        }
        // For I and Delta together, Delta atoms already in I are skipped:
        // they were met in I.
        if (slot == NO_SLOT) {
            if (c.part == 0 && c.source == SOURCE_I_AND_DELTA && !c.store->deltaSlots().empty()) {
                c.part = 1;
                if (indexArgument >= 0) {
                    c.index = &c.store->index().find(*c.store, indexArgument, PART_DELTA_TRUE);
                    c.at = c.index->first(c.key);
                } else {
                    c.list = &c.store->deltaSlots();
                    c.at = 0;
                }
                continue;
            }
            return false;
        }
        if (c.part == 0) {
            if (c.store->inI(slot) == TRUTH_ABSENT) continue;
            if (c.oldOnly && c.store->inDelta(slot) != TRUTH_ABSENT) continue;
        } else {
            if (c.store->inDelta(slot) == TRUTH_ABSENT) continue;
            if (c.source == SOURCE_I_AND_DELTA && c.store->inI(slot) != TRUTH_ABSENT) continue;
        }
        if (!matchCandidate(l.atom.args, c, *c.store, slot)) continue;
        matched = slot;
        return true;
    }
}

bool INSTANTIATOR::unifyCandidate(const std::vector<TERM>& args, const PredicateStore& store, uint32_t slot) {
    size_t mark = trail_.size();
    unpacked_.resize(store.arity());
    store.unpack(slot, unpacked_.data());
    if (unifyArgs(args, unpacked_.data())) return true;
    unbindTo(mark);
    return false;
}

namespace {

// One evaluation position of the body being matched, read once per variant.
struct MATCH_STEP {
    const LITERAL* literal = nullptr;
    uint32_t written = 0;
    int32_t kind = PRED_UNKNOWN;
    bool cursor = false;      // a positive ordinary literal, matched through a Cursor
    bool aggregate = false;
    bool retry = true;        // can give another value when revisited
    bool recursive = false;
    int indexArgument = -1;
    // For a positive ordinary literal: the last of the functional builtins
    // that follow it, which are evaluated for each of its candidates
    // before the candidate is accepted (itself when none follows).
    int filterEnd = 0;
    BUILTIN_CALL call;
};

}  // namespace

void INSTANTIATOR::matchBody(ORDERED_BODY& body, int statementKind, bool exitRule, const void* statement,
                             uint32_t component, const std::vector<uint32_t>* headVars, int iteration) {
    static const std::vector<uint32_t> noVariables;
    const std::vector<uint32_t>& hv = headVars ? *headVars : noVariables;
    const int n = static_cast<int>(body.size);
    BACKJUMP_INFO bj;
    std::vector<MATCH_STEP> steps(n);
    std::vector<Cursor> cursors(n);
    std::vector<size_t> trailAt(n, 0);
    std::vector<uint32_t> matchedSlots(n, NO_SLOT);  // by written position
    const std::vector<uint32_t>* outerSlots = matchedSlots_;
    matchedSlots_ = &matchedSlots;
    std::vector<AGGREGATE_WORK> aggregateWork(body.body_->size());
    std::vector<AGGREGATE_WORK>* outerWork = aggregateWork_;
    aggregateWork_ = &aggregateWork;
    size_t trailBase = trail_.size();

    auto prepareVariant = [&]() {
        bj.compute(body, allTrue_, complete_, statementKind, hv);
        for (int i = 0; i < n; ++i) {
            const LITERAL& l = body.literalAt(i);
            MATCH_STEP& st = steps[i];
            st.literal = &l;
            st.written = body.writtenAt(i);
            st.kind = l.atom.kind();
            st.aggregate = l.atom.aggregate != nullptr;
            st.cursor = !l.negated && st.kind != PRED_AGGREGATE && st.kind != PRED_BUILTIN;
            st.recursive = st.kind != PRED_EDB && st.kind != PRED_BUILTIN && !complete_[l.atom.predicate];
            st.retry = true;
            if (st.kind == PRED_BUILTIN) {
                const BUILTIN_TYPE* b = BUILTIN_TABLE.find(l.atom.predicate);
                if (!b) internalError("builtin evaluation");
                st.call.prepare(l, *b, substitution_.size());
                st.retry = b->getId() == BI_INT && !l.negated;
            }
            st.indexArgument = st.cursor ? chooseIndexArgument(l, i, body, st.recursive) : -1;
        }
        // The run of functional builtins right after a cursor filters its
        // candidates; runEnd is the last position of the run after i.
        int runEnd = -1;
        for (int i = n - 1; i >= 0; --i) {
            MATCH_STEP& st = steps[i];
            st.filterEnd = st.cursor && runEnd != -1 ? runEnd : i;
            bool functional = st.kind == PRED_BUILTIN && !st.retry;
            runEnd = functional ? (runEnd == -1 ? i : runEnd) : -1;
        }
    };
    auto enter = [&](int i) {
        trailAt[i] = trail_.size();
        const MATCH_STEP& st = steps[i];
        if (st.aggregate) aggregateWork[st.written].reset(*st.literal->atom.aggregate);
        if (st.kind == PRED_BUILTIN) {
            if (!st.literal->negated) cursors[i].builtin = LiteralMatchState{};
            return;
        }
        if (st.cursor) startCursor(cursors[i], *st.literal, body.sourceAt(i), body.recursive[st.written] != 0,
                                   st.indexArgument);
    };
    // A literal that cannot give another value is no useful backjump target.
    auto cannotRetry = [&](int i) {
        const MATCH_STEP& st = steps[i];
        if (!st.retry) return true;
        return st.aggregate && aggregateWork[st.written].values.empty();
    };

    // Where a failure jumps back to, skipping literals that cannot give
    // another value. Below the success bound lie literals whose current
    // values led to a complete match: an exhausted literal above it may owe
    // its exhaustion to that match rather than to a conflict, so no jump
    // goes below it; reaching it lowers it to the next relevant binder.
    int successBound = -1;
    auto failureJump = [&](int target) {
        target = std::max(target, successBound);
        while (target != -1 && cannotRetry(target)) {
            bj.markConflict(target);
            if (target == successBound) successBound = bj.successTarget[successBound];
            target = std::max(bj.conflictTarget(target), successBound);
        }
        if (target != -1 && target == successBound) successBound = bj.successTarget[target];
        return target;
    };

    auto emit = [&]() {
        switch (statementKind) {
            case STATEMENT_RULE: emitRuleInstance(*static_cast<const RULE*>(statement), component); break;
            case STATEMENT_CONSTRAINT: emitConstraintInstance(*static_cast<const CONSTRAINT*>(statement)); break;
            default: emitWeakConstraintInstance(*static_cast<const WEAK_CONSTRAINT*>(statement)); break;
        }
    };

    prepareVariant();
    if (n == 0) {
        // Every literal was decided true before matching: the body holds once.
        emit();
        matchedSlots_ = outerSlots;
        aggregateWork_ = outerWork;
        return;
    }
    int pos = 0;
    bool forward = true;
    bool stop = false;
    enter(0);

    auto backtrackTo = [&](int target) {
        int to = std::max(target, 0);
        unbindTo(trailAt[to]);
        pos = to;
    };
    auto endVariant = [&]() {
        unbindTo(trailBase);
        if (statementKind != STATEMENT_RULE || exitRule || body.isFinished() || iteration == 0) {
            stop = true;
            return;
        }
        body.nextSemiNaiveVariant();
        while (body.emptyVariant) {
            if (body.isFinished()) {
                stop = true;
                return;
            }
            body.nextSemiNaiveVariant();
        }
        prepareVariant();
        successBound = -1;
        pos = 0;
        forward = true;
        enter(0);
    };
    // After a failure: back to the target, or on to the next variant when
    // there is none.
    auto jumpTo = [&](int target) {
        forward = false;
        if (target == -1)
            endVariant();
        else
            backtrackTo(target);
    };
    // The candidates of the cursor at pos, each tested at once by the
    // functional builtins that follow it (steps pos+1 .. filterEnd) with
    // the bookkeeping the main loop would do for them. Returns true with
    // pos at the last of them when a candidate passes them all; false when
    // the cursor is exhausted, or with `jumped` set when a builtin's
    // failure jumps back beyond the literal (done already).
    auto matchFiltered = [&](bool& jumped) {
        const int at = pos;
        const MATCH_STEP& st = steps[at];
        const int last = st.filterEnd;
        Cursor& cursor = cursors[at];
        uint32_t& matched = matchedSlots[st.written];
        while (matchPositive(*st.literal, cursor, matched)) {
            if (last == at) return true;
            bj.clearBoundConflicts(at);
            int p = at + 1;
            for (; p <= last; ++p) {
                trailAt[p] = trail_.size();
                if (!steps[p].call.evaluate(substitution_, trail_, cursors[p].builtin)) break;
                bj.clearBoundConflicts(p);
            }
            if (p > last) {
                pos = last;
                return true;
            }
            bj.markConflict(p);
            int target = failureJump(bj.failureTarget[p]);
            forward = false;
            if (target != at) {
                jumpTo(target);
                jumped = true;
                return false;
            }
            unbindTo(trailAt[at]);
        }
        return false;
    };

    while (!stop) {
        const MATCH_STEP& st = steps[pos];
        bool ok;
        if (st.kind == PRED_AGGREGATE) {
            if (!matchAggregate(*st.literal, aggregateWork[st.written], component)) {
                // Nothing between the binders of its global variables and
                // the aggregate can change its elements.
                bj.markConflict(pos);
                int target = failureJump(bj.failureTarget[pos]);
                forward = false;
                if (target == -1) {
                    stop = true;
                    break;
                }
                backtrackTo(target);
                continue;
            }
            ok = true;
        } else if (st.kind == PRED_BUILTIN) {
            ok = (forward || !cannotRetry(pos)) && st.call.evaluate(substitution_, trail_, cursors[pos].builtin);
        } else if (st.literal->negated) {
            ok = forward && !isCertainlyTrue(*st.literal, matchedSlots[st.written]);
        } else {
            bool jumped = false;
            ok = matchFiltered(jumped);
            if (jumped) continue;
        }

        if (ok) {
            bj.clearBoundConflicts(pos);
            if (pos + 1 < n) {
                ++pos;
                enter(pos);
                forward = true;
                continue;
            }
            emit();
            // Back to the latest literal that binds a relevant variable.
            int target = bj.lastRelevantBinder;
            successBound = target;
            while (target != -1 && cannotRetry(target)) {
                bj.markConflict(target);
                successBound = bj.successTarget[target];
                target = std::max(successBound, bj.conflictTarget(target));
            }
            forward = false;
            if (target == -1) {
                stop = true;
                break;
            }
            successBound = bj.successTarget[target];
            backtrackTo(target);
            continue;
        }

        // Failure.
        if (pos == 0) {
            endVariant();
            continue;
        }
        bj.markConflict(pos);
        jumpTo(failureJump(forward ? bj.failureTarget[pos] : bj.conflictTarget(pos)));
    }
    unbindTo(trailBase);
    matchedSlots_ = outerSlots;
    aggregateWork_ = outerWork;
}

}  // namespace zeb
