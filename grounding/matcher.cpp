// Body matching: a nested-loop join over the evaluation order of a body,
// with candidates from argument indices or atom lists, conflict-directed
// backjumping on failure and relevance-directed backjumping after a match.
#include <algorithm>

#include "core/store.h"
#include "driver/errors.h"
#include "driver/options.h"
#include "grounding/instantiator.h"

namespace zeb {

namespace {

// The literal's variables at every depth (aggregates: global variables).
void positionVariables(const ORDERED_BODY& body, uint32_t i, std::vector<uint32_t>& out) {
    out.clear();
    literalVariables(body, body.writtenAt(i), out);
}

bool needsCursor(const LITERAL& l) { return !l.negated && l.atom.kind() != PRED_AGGREGATE; }

}  // namespace

void BACKJUMP_INFO::compute(const ORDERED_BODY& body, const std::vector<uint8_t>& allTrue,
                            const std::vector<uint8_t>& complete, int statementKind,
                            const std::vector<uint32_t>& headVariables) {
    literalCount = static_cast<int>(body.size);
    size_t variables = std::max<size_t>(body.maxVariable + 1, variableSlots);
    binder.assign(variables, -1);
    conflict.assign(variables, 0);
    if (relevantVariable.size() < variables) relevantVariable.resize(variables, 0);
    for (uint32_t v : headVariables)
        if (v < variables) relevantVariable[v] = 1;
    failureTarget.assign(literalCount, -1);
    successTarget.assign(literalCount, -1);
    variablesAt.resize(literalCount);
    for (int i = 0; i < literalCount; ++i) {
        const LITERAL& l = body.literalAt(i);
        std::vector<uint32_t>& vars = variablesAt[i];
        positionVariables(body, i, vars);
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
        for (uint32_t v : vars)
            if (binder[v] != i) target = std::max(target, binder[v]);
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

int BACKJUMP_INFO::conflictTarget(int i) const {
    int target = -1;
    for (size_t v = 0; v < conflict.size(); ++v)
        if (conflict[v] && binder[v] < i) target = std::max(target, binder[v]);
    return target;
}

void INSTANTIATOR::unbindTo(size_t trailSize) {
    while (trail_.size() > trailSize) {
        substitution_[trail_.back()] = TERM::null();
        trail_.pop_back();
    }
}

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
    if (pattern.isComplex() && !complexOf(pattern).ground) return unifyComplex(complexOf(pattern), value);
    return pattern == value;
}

bool INSTANTIATOR::unifyComplex(const COMPLEX_TERM& pattern, const TERM& value) {
    if (!value.isComplex()) return false;
    const COMPLEX_TERM& v = complexOf(value);
    if (v.kind != pattern.kind) return false;
    size_t mark = trail_.size();
    bool ok = true;
    if (pattern.hasTail()) {
        // [E1, ..., Ek | T]: the first k elements pairwise, T the rest.
        size_t k = pattern.args.size() - 1;
        if (v.args.size() < k || v.args.empty()) return false;
        for (size_t i = 0; ok && i < k; ++i) ok = unifyTerm(pattern.args[i], v.args[i]);
        if (ok) {
            TERM rest = makeComplexTerm(COMPLEX_LIST, 0, std::vector<TERM>(v.args.begin() + k, v.args.end()));
            ok = unifyTerm(pattern.args[k], rest);
        }
    } else {
        if (pattern.functorIndex != v.functorIndex || pattern.args.size() != v.args.size()) return false;
        for (size_t i = 0; ok && i < pattern.args.size(); ++i) ok = unifyTerm(pattern.args[i], v.args[i]);
    }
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

// True when the term has a value under the substitution at every depth.
static bool boundNow(const TERM& t, const SUBSTITUTION& s) {
    if (t.isVariable()) return !s[t.variableNumber()].isNull();
    if (!t.isComplex() || complexOf(t).ground) return true;
    for (const TERM& a : complexOf(t).args)
        if (!boundNow(a, s)) return false;
    return true;
}

int INSTANTIATOR::chooseIndexArgument(const LITERAL& l, uint32_t evalPos, const ORDERED_BODY& body, bool recursive) {
    return zeb::chooseIndexArgument(l, evalPos, body.bindingPosition, [&](uint32_t i) {
        return statistics_ ? statistics_->value(l.atom.predicate, i, recursive) : 0.0;
    });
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
        if (!boundNow(t, substitution_)) {
            c.groundCheck = false;
            break;
        }
    if (c.groundCheck || !c.store) return;
    if (l.atom.kind() == PRED_EDB) c.source = SOURCE_I;
    c.part = c.source == SOURCE_DELTA ? 1 : 0;
    if (indexArgument >= 0) {
        const TERM& t = l.atom.args[indexArgument];
        c.key = t.isVariable() ? substitution_[t.variableNumber()]
                               : (t.isComplex() && !complexOf(t).ground ? substituteComplexTerm(complexOf(t), substitution_) : t);
    }
    c.indexArgument = indexArgument;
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
    const TERM* values;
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
        values = c.store->args(slot);
        size_t mark = trail_.size();
        if (unifyArgs(l.atom.args, values)) {
            matched = slot;
            return true;
        }
        unbindTo(mark);
    }
}

void INSTANTIATOR::matchBody(ORDERED_BODY& body, int statementKind, bool exitRule, const void* statement,
                             uint32_t component, const std::vector<uint32_t>* headVars, int iteration) {
    static const std::vector<uint32_t> noVariables;
    const std::vector<uint32_t>& hv = headVars ? *headVars : noVariables;
    const int n = static_cast<int>(body.size);
    BACKJUMP_INFO bj;
    std::vector<Cursor> cursors(n);
    std::vector<size_t> trailAt(n, 0);
    std::vector<int> indexArg(n, -1);
    std::vector<uint8_t> recursiveAt(n, 0);
    std::vector<const BUILTIN_TYPE*> builtinAt(n, nullptr);
    std::vector<uint32_t> matchedSlots(n, NO_SLOT);  // by written position
    const std::vector<uint32_t>* outerSlots = matchedSlots_;
    matchedSlots_ = &matchedSlots;
    std::vector<uint8_t> retryAt(n, 1);  // whether the literal can give another value
    std::vector<AGGREGATE_WORK> aggregateWork(body.body_->size());
    std::vector<AGGREGATE_WORK>* outerWork = aggregateWork_;
    aggregateWork_ = &aggregateWork;
    size_t trailBase = trail_.size();

    auto prepareVariant = [&]() {
        bj.compute(body, allTrue_, complete_, statementKind, hv);
        for (int i = 0; i < n; ++i) {
            const LITERAL& l = body.literalAt(i);
            int32_t kind = l.atom.kind();
            recursiveAt[i] = kind != PRED_EDB && kind != PRED_BUILTIN && !complete_[l.atom.predicate];
            builtinAt[i] = nullptr;
            retryAt[i] = 1;
            if (kind == PRED_BUILTIN) {
                builtinAt[i] = BUILTIN_TABLE.find(l.atom.predicate);
                if (!builtinAt[i]) internalError("builtin evaluation");
                retryAt[i] = builtinAt[i]->getId() == BI_INT && !l.negated;
            }
            indexArg[i] = (needsCursor(l) && kind != PRED_BUILTIN) ? chooseIndexArgument(l, i, body, recursiveAt[i]) : -1;
        }
    };
    auto enter = [&](int i) {
        trailAt[i] = trail_.size();
        const LITERAL& l = body.literalAt(i);
        if (l.atom.aggregate) aggregateWork[body.writtenAt(i)].reset(*l.atom.aggregate);
        if (!needsCursor(l)) return;
        if (l.atom.kind() == PRED_BUILTIN) {
            cursors[i].builtin = LiteralMatchState{};
            return;
        }
        startCursor(cursors[i], l, body.sourceAt(i), body.recursive[body.writtenAt(i)] != 0, indexArg[i]);
    };
    // A literal that cannot give another value is no useful backjump target.
    auto cannotRetry = [&](int i) {
        if (!retryAt[i]) return true;
        const LITERAL& l = body.literalAt(i);
        return l.atom.aggregate && aggregateWork[body.writtenAt(i)].values.empty();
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

    while (!stop) {
        const LITERAL& l = body.literalAt(pos);
        int32_t kind = l.atom.kind();
        bool ok;
        if (kind == PRED_AGGREGATE) {
            if (!matchAggregate(l, aggregateWork[body.writtenAt(pos)], component)) {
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
        } else if (kind == PRED_BUILTIN) {
            if (!forward && cannotRetry(pos)) {
                ok = false;
            } else {
                size_t mark = trail_.size();
                // The builtin binds at most its output: remember which
                // variable arguments were unbound, for backtracking.
                uint32_t unbound[8];
                size_t unboundCount = 0;
                for (const TERM& t : l.atom.args)
                    if (t.isVariable() && substitution_[t.variableNumber()].isNull() && unboundCount < 8)
                        unbound[unboundCount++] = t.variableNumber();
                const BUILTIN_TYPE* b = builtinAt[pos];
                bool r = b->isFunctional() ? b->evaluate(l.atom, substitution_, nullptr)
                                           : b->evaluate(l.atom, substitution_, &cursors[pos].builtin);
                ok = l.negated ? !r : r;
                for (size_t k = 0; k < unboundCount; ++k)
                    if (!substitution_[unbound[k]].isNull()) {
                        bool seen = false;
                        for (size_t m = mark; m < trail_.size(); ++m) seen |= trail_[m] == unbound[k];
                        if (!seen) trail_.push_back(unbound[k]);
                    }
                if (!ok) unbindTo(mark);
            }
        } else if (l.negated) {
            ok = forward && !isCertainlyTrue(l, matchedSlots[body.writtenAt(pos)]);
        } else {
            ok = matchPositive(l, cursors[pos], matchedSlots[body.writtenAt(pos)]);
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
        int target = failureJump(forward ? bj.failureTarget[pos] : bj.conflictTarget(pos));
        forward = false;
        if (target == -1) {
            endVariant();
            continue;
        }
        backtrackTo(target);
    }
    unbindTo(trailBase);
    matchedSlots_ = outerSlots;
    aggregateWork_ = outerWork;
}

}  // namespace zeb
