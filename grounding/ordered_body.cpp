// Body ordering: the static size order, the greedy selection by binding class
// and estimated cost, semi-naive variants and binding positions.
#include "grounding/ordered_body.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>

#include "core/aggregate_function.h"
#include "builtins/builtin_table.h"
#include "core/print.h"
#include "core/errors.h"
#include "core/settings.h"
#include "grounding/predicate_statistics.h"

namespace zeb {

namespace {

// Class numbers of the greedy selection (lower is placed first).
enum : int {
    CLASS_BOUND_BUILTIN = 0,
    CLASS_BOUND_POSITIVE = 1,
    CLASS_BOUND_NEGATIVE = 2,
    CLASS_POSITIVE = 3,
    CLASS_READY_AGGREGATE = 4,
    CLASS_INT_GENERATOR = 5,
    CLASS_LOOSE = 6,
    CLASS_RAND = 7,
    CLASS_BLOCKED_BUILTIN = 8,
    CLASS_NEGATIVE = 9,
    CLASS_BLOCKED_AGGREGATE = 10,
};

const LITERAL* innerLiteral(const LITERAL& l) {
    if (!l.atom.aggregate) return nullptr;
    const AGGREGATEFUNCTION& f = l.atom.aggregate->effectiveFunction();
    if (f.conjunction.empty()) return nullptr;
    const LITERAL* inner = &f.conjunction[0];
    // An aggregate over an aggregate predicate: its own first literal.
    if (inner->atom.aggregate) {
        const AGGREGATEFUNCTION& g = inner->atom.aggregate->effectiveFunction();
        if (!g.conjunction.empty()) inner = &g.conjunction[0];
    }
    return inner;
}

// The first class a literal can ever be in, however many variables are
// bound: a bound builtin for a positive builtin, a bound positive or negative
// literal for an ordinary one, a ready aggregate for an aggregate.
int lowestClass(const LITERAL& l) {
    if (l.atom.kind() == PRED_AGGREGATE) return CLASS_READY_AGGREGATE;
    if (l.negated) return CLASS_BOUND_NEGATIVE;
    return l.atom.kind() == PRED_BUILTIN ? CLASS_BOUND_BUILTIN : CLASS_BOUND_POSITIVE;
}

bool termBound(const TERM& t, const std::vector<uint8_t>& bound) {
    return !anyVariable(t, [&](const TERM& v) { return !(v.variableNumber() < bound.size() && bound[v.variableNumber()]); });
}

// Whether a variable of t, at any depth, occurs twice or more in the body.
bool hasSharedVariable(const TERM& t, const std::vector<uint32_t>& occurrences) {
    return anyVariable(t, [&](const TERM& v) {
        return v.variableNumber() < occurrences.size() && occurrences[v.variableNumber()] >= 2;
    });
}

void bindTerm(const TERM& t, std::vector<uint8_t>& bound) {
    anyVariable(t, [&](const TERM& v) {
        if (v.variableNumber() < bound.size()) bound[v.variableNumber()] = 1;
        return false;
    });
}

}  // namespace

void termVariables(const TERM& t, std::vector<uint32_t>& out) {
    anyVariable(t, [&](const TERM& v) {
        out.push_back(v.variableNumber());
        return false;
    });
}

void literalVariables(const ORDERED_BODY& body, uint32_t written, std::vector<uint32_t>& out) {
    const LITERAL& l = (*body.body_)[written];
    if (l.atom.aggregate) {
        for (uint32_t v : body.globalVariables[written]) out.push_back(v);
        return;
    }
    for (const TERM& t : l.atom.args) termVariables(t, out);
}

bool ORDERED_BODY::usesOrder() const { return groundingOrderMode != 0; }

void ORDERED_BODY::countVariables(const TERM& t) {
    anyVariable(t, [&](const TERM& variable) {
        uint32_t v = variable.variableNumber();
        if (v >= occurrences.size()) occurrences.resize(v + 1, 0);
        ++occurrences[v];
        return false;
    });
}

bool ORDERED_BODY::isRecursiveLiteral(const LITERAL& l) const {
    if (l.negated) return false;
    int32_t kind = l.atom.kind();
    // An aggregate ranges over a predicate of an earlier, complete
    // component, so it has nothing new to read in Delta: as the Delta
    // literal of a variant it would only repeat the instances of earlier
    // iterations.
    if (kind == PRED_EDB || kind == PRED_BUILTIN || kind == PRED_AGGREGATE) return false;
    return !(*counts.complete)[l.atom.predicate];
}

uint32_t ORDERED_BODY::literalSize(uint32_t written) const {
    const LITERAL& l = (*body_)[written];
    uint32_t p = l.atom.predicate;
    switch (l.atom.kind()) {
        case PRED_EDB: return (*counts.atomsInI)[p];
        case PRED_BUILTIN: return 1;
        case PRED_AGGREGATE: return 4294967295u;
        default: break;
    }
    uint32_t inI = (*counts.atomsInI)[p];
    uint32_t inDelta = counts.atomsInDelta ? static_cast<uint32_t>((*counts.atomsInDelta)[p]) : 0;
    switch (source[written]) {
        case SOURCE_DELTA: return inDelta;
        case SOURCE_I_AND_DELTA: return inI + inDelta;
        default: return inI;
    }
}

bool ORDERED_BODY::isLooseLiteral(const LITERAL& l) const {
    int32_t kind = l.atom.kind();
    if (kind == PRED_BUILTIN || kind == PRED_AGGREGATE || l.atom.args.empty()) return false;
    // A loose literal shares no variable with the rest of the body, so it
    // neither restricts nor feeds any other literal: every variable counts,
    // in any argument and inside function terms and lists at every depth.
    for (const TERM& t : l.atom.args)
        if (hasSharedVariable(t, occurrences)) return false;
    // A constant or integer argument before the first function term or list
    // makes the literal selective enough to join early.
    for (const TERM& t : l.atom.args) {
        if (t.isComplex()) break;
        if (!t.isVariable()) return false;
    }
    return true;
}

ORDERED_BODY::ORDERED_BODY(const CONJUNCTION& body, const GROUNDING_COUNTS& c, bool nonRec, int iteration)
    : body_(&body), counts(c), nonRecursive(nonRec) {
    size = static_cast<uint32_t>(body.size());
    positiveCount = static_cast<uint32_t>(body.firstNegative());
    order.assign(size, 0);
    recursive.assign(size, 0);
    source.assign(size, SOURCE_I);
    position.assign(size, 0);
    globalVariables.assign(size, {});
    occurrences.assign(variableSlots, 0);

    bool firstRecursive = true;
    for (uint32_t j = 0; j < size; ++j) {
        const LITERAL& l = body[j];
        int32_t kind = l.atom.kind();
        if (kind == PRED_BUILTIN) builtinState = 1;
        bool rec = isRecursiveLiteral(l);
        if (!nonRecursive && rec) {
            lastRecursive = j;
            recursive[j] = 1;
            if (semiNaiveMode && firstRecursive) {
                deltaLiteral = static_cast<int>(j);
                source[j] = iteration != 0 ? SOURCE_DELTA : SOURCE_I_AND_DELTA;
            } else {
                source[j] = SOURCE_I_AND_DELTA;
            }
            firstRecursive = false;
        }
        if (kind == PRED_AGGREGATE) {
            aggregateState = 1;
            const AGGREGATE_ATOM& a = *l.atom.aggregate;
            if (a.lowerGuard.isVariable()) countVariables(a.lowerGuard);
            if (a.upperGuard.isVariable() && a.upperGuard != a.lowerGuard) countVariables(a.upperGuard);
            if (const LITERAL* inner = innerLiteral(l))
                for (const TERM& t : inner->atom.args) countVariables(t);
        } else if (!l.atom.args.empty()) {
            if (rec && counts.statistics) counts.statistics->invalidate(l.atom.predicate);
            for (const TERM& t : l.atom.args) countVariables(t);
        }
    }
    for (uint32_t v = 0; v < occurrences.size(); ++v)
        if (occurrences[v] != 0) maxVariable = v;

    // Initial order of the positive literals.
    uint32_t front = 0;  // literals placed in the front region
    for (uint32_t j = 0; j < positiveCount; ++j) {
        const LITERAL& l = body[j];
        uint32_t s = literalSize(j);
        if (static_cast<int>(j) == deltaLiteral) deltaSize = s;
        if (s == 0) {
            emptyVariant = true;
            if (source[j] != SOURCE_DELTA || deltaLiteral == static_cast<int>(lastRecursive)) {
                exhausted = true;
                return;
            }
        }
        if (!usesOrder()) {
            order[j] = j;
            position[j] = j;
            continue;
        }
        if (isLooseLiteral(l)) {
            uint32_t at = positiveCount - 1 - looseCount;
            ++looseCount;
            order[at] = j;
            position[j] = at;
            continue;
        }
        uint32_t at = front++;
        order[at] = j;
        position[j] = at;
        if (s == 0) {
            moveToFront(at);
        } else {
            while (at > 0 && literalSize(order[at - 1]) > s) {
                swapPositions(at - 1, at);
                --at;
            }
        }
    }
    for (uint32_t j = positiveCount; j < size; ++j) {
        order[j] = j;
        position[j] = j;
    }
    if (!usesOrder() && aggregateState != 0) {
        // Also in written order an aggregate waits for the literals that
        // bind its global variables: its set depends on them.
        std::stable_partition(order.begin(), order.begin() + positiveCount,
                              [&](uint32_t j) { return body[j].atom.kind() != PRED_AGGREGATE; });
        for (uint32_t i = 0; i < positiveCount; ++i) position[order[i]] = i;
    }
    collectGlobalVariables();
    if (groundingOrderMode != 2 && aggregateState != 0) placeAssignmentsFirst();
    if (!emptyVariant && groundingOrderMode == 2) orderBody();
    computeBindingPositions();
}

// The orders without greedy selection keep the written order among the
// positive aggregates, except that assignments come first: an aggregate
// compared with an assigned variable can only be judged after it. Among the
// assignments, one whose set reads the variable of another comes after it.
void ORDERED_BODY::placeAssignmentsFirst() {
    std::vector<uint32_t> at;  // evaluation positions of positive aggregates
    for (uint32_t i = 0; i < positiveCount; ++i)
        if (literalAt(i).atom.kind() == PRED_AGGREGATE) at.push_back(i);
    std::vector<uint32_t> written;
    for (uint32_t i : at) written.push_back(order[i]);
    auto assigned = [&](uint32_t j) -> int64_t {
        const AGGREGATE_ATOM& a = *(*body_)[j].atom.aggregate;
        return a.assignment && a.lowerGuard.isVariable() ? a.lowerGuard.variableNumber() : -1;
    };
    auto assignments = std::stable_partition(written.begin(), written.end(), [&](uint32_t j) { return assigned(j) >= 0; });
    // Stable: the first assignment that waits for no other one still to
    // come is placed next; a cycle keeps its written order.
    std::vector<uint32_t> waiting(written.begin(), assignments), placed;
    while (!waiting.empty()) {
        auto ready = std::find_if(waiting.begin(), waiting.end(), [&](uint32_t j) {
            return std::none_of(waiting.begin(), waiting.end(), [&](uint32_t k) {
                return k != j && globalVariables[j].count(static_cast<uint32_t>(assigned(k))) != 0;
            });
        });
        if (ready == waiting.end()) ready = waiting.begin();
        placed.push_back(*ready);
        waiting.erase(ready);
    }
    std::copy(placed.begin(), placed.end(), written.begin());
    for (size_t k = 0; k < at.size(); ++k) {
        order[at[k]] = written[k];
        position[written[k]] = at[k];
    }
}

void ORDERED_BODY::swapPositions(uint32_t a, uint32_t b) {
    std::swap(order[a], order[b]);
    position[order[a]] = a;
    position[order[b]] = b;
}

void ORDERED_BODY::moveToFront(uint32_t evalPos) {
    for (uint32_t at = evalPos; at > 0; --at) swapPositions(at - 1, at);
}

void ORDERED_BODY::moveFrontward(uint32_t at, uint32_t s) {
    while (at > 0 && literalSize(order[at - 1]) > s) {
        swapPositions(at - 1, at);
        --at;
    }
}

void ORDERED_BODY::moveBackward(uint32_t at, uint32_t s) {
    uint32_t frontEnd = positiveCount - looseCount;
    while (at + 1 < frontEnd && literalSize(order[at + 1]) < s) {
        swapPositions(at, at + 1);
        ++at;
    }
}

bool ORDERED_BODY::isFinished() const {
    return exhausted || deltaLiteral == static_cast<int>(lastRecursive) || !semiNaiveMode;
}

void ORDERED_BODY::nextSemiNaiveVariant() {
    emptyVariant = false;
    uint32_t old = static_cast<uint32_t>(deltaLiteral);
    source[old] = SOURCE_I;
    uint32_t s = literalSize(old);
    if (s == 0) {
        emptyVariant = true;
        exhausted = true;
        return;
    }
    uint32_t frontEnd = positiveCount - looseCount;
    if (usesOrder() && position[old] < frontEnd) {
        if (s > deltaSize) moveBackward(position[old], s);
        else if (s < deltaSize) moveFrontward(position[old], s);
    }
    uint32_t next = old + 1;
    while (next < size && !recursive[next]) ++next;
    deltaLiteral = static_cast<int>(next);
    source[next] = SOURCE_DELTA;
    uint32_t d = literalSize(next);
    if (d == 0) {
        emptyVariant = true;
        if (next == lastRecursive) return;
        if (usesOrder() && position[next] < frontEnd) moveToFront(position[next]);
    } else if (usesOrder() && position[next] < frontEnd) {
        moveFrontward(position[next], d);
    }
    deltaSize = d;
    if (!emptyVariant && groundingOrderMode == 2) orderBody();
    for (auto& g : globalVariables) g.clear();
    collectGlobalVariables();
    computeBindingPositions();
}

bool ORDERED_BODY::isAggregateReady(const LITERAL& l, const std::vector<uint8_t>& bound) const {
    uint32_t written = static_cast<uint32_t>(&l - &(*body_)[0]);
    uint32_t unbound = 0;
    for (uint32_t v : globalVariables[written])
        if (!bound[v]) ++unbound;
    if (unbound == 0) return true;
    const AGGREGATE_ATOM& a = *l.atom.aggregate;
    if (unbound != 1 || !a.assignment) return false;
    const LITERAL* inner = innerLiteral(l);
    if (!inner) return false;
    for (const TERM& t : inner->atom.args)
        if (t.isVariable() && !bound[t.variableNumber()] && globalVariables[written].count(t.variableNumber()))
            return false;
    uint32_t q = inner->atom.predicate;
    return (*counts.complete)[q] && (*counts.allTrue)[q];
}

bool ORDERED_BODY::enumeratesValues(const LITERAL& l) const {
    const AGGREGATE_ATOM& a = *l.atom.aggregate;
    if (l.negated || !a.assignment || !a.lowerGuard.isVariable()) return false;
    const LITERAL* inner = innerLiteral(l);
    return inner && !((*counts.complete)[inner->atom.predicate] && (*counts.allTrue)[inner->atom.predicate]);
}

int ORDERED_BODY::enumerationRank(const LITERAL& l, const std::vector<uint8_t>& bound) const {
    if (!enumeratesValues(l)) return 0;
    uint32_t guard = l.atom.aggregate->lowerGuard.variableNumber();
    uint32_t written = static_cast<uint32_t>(&l - &(*body_)[0]);
    for (uint32_t v : globalVariables[written])
        if (v != guard && !bound[v]) return 1;
    return 2;
}

int ORDERED_BODY::classifyLiteral(const LITERAL& l, const std::vector<uint8_t>& bound) const {
    int32_t kind = l.atom.kind();
    if (kind == PRED_AGGREGATE) return isAggregateReady(l, bound) ? CLASS_READY_AGGREGATE : CLASS_BLOCKED_AGGREGATE;
    if (isLooseLiteral(l)) return CLASS_LOOSE;
    size_t boundArgs = 0;
    for (const TERM& t : l.atom.args)
        if (termBound(t, bound)) ++boundArgs;
    bool allBound = boundArgs == l.atom.args.size();
    if (l.negated) return allBound ? CLASS_BOUND_NEGATIVE : CLASS_NEGATIVE;
    if (kind != PRED_BUILTIN) return allBound ? CLASS_BOUND_POSITIVE : CLASS_POSITIVE;
    const BUILTIN_TYPE* b = BUILTIN_TABLE.find(l.atom.predicate);
    int32_t id = b ? b->getId() : -1;
    int32_t inputs = b ? b->getNumberOfInputs() : 0;
    bool inputsBound = true;
    for (int32_t i = 0; i < inputs && i < static_cast<int32_t>(l.atom.args.size()); ++i)
        if (!termBound(l.atom.args[i], bound)) inputsBound = false;
    if (id == BI_RAND) return (allBound || inputsBound) ? CLASS_RAND : CLASS_BLOCKED_BUILTIN;
    if (allBound) return CLASS_BOUND_BUILTIN;
    // Also "#int" waits until its limits are bound: read unbound, they
    // would lose every instance.
    if (!inputsBound) return CLASS_BLOCKED_BUILTIN;
    return id == BI_INT ? CLASS_INT_GENERATOR : CLASS_BOUND_BUILTIN;
}

void ORDERED_BODY::orderBody() {
    if (builtinState == 0 && aggregateState == 0 && size - looseCount <= 1) return;
    size_t slots = std::max<size_t>(variableSlots, maxVariable + 1);
    std::vector<uint8_t> bound(slots, 0);
    std::vector<uint32_t> argumentOccurrences(slots, 0);
    std::vector<double> domain(slots, 0.0), remaining;
    auto stat = [&](const LITERAL& l, uint32_t i) -> double {
        if (!counts.statistics) return 0.0;
        int32_t kind = l.atom.kind();
        bool rec = kind != PRED_EDB && kind != PRED_BUILTIN && !(*counts.complete)[l.atom.predicate];
        return counts.statistics->value(l.atom.predicate, i, rec);
    };
    for (uint32_t k = 0; k < size; ++k) {
        const LITERAL& l = literalAt(k);
        if (l.atom.aggregate || l.atom.args.empty()) continue;
        bool useStat = !l.negated && l.atom.kind() != PRED_BUILTIN;
        for (uint32_t i = 0; i < l.atom.args.size(); ++i) {
            const TERM& t = l.atom.args[i];
            if (!t.isVariable()) continue;
            uint32_t v = t.variableNumber();
            ++argumentOccurrences[v];
            if (useStat) domain[v] = std::max(domain[v], stat(l, i));
        }
    }
    remaining = domain;
    auto estimate = [&](const LITERAL& l, uint32_t written) {
        double g = static_cast<double>(literalSize(written));
        for (uint32_t i = 0; i < l.atom.args.size(); ++i) {
            const TERM& t = l.atom.args[i];
            if (!t.isVariable()) continue;
            uint32_t v = t.variableNumber();
            double d2 = domain[v] * domain[v];
            if (argumentOccurrences[v] > 1) g *= remaining[v] / d2;
            if (bound[v]) g *= stat(l, i) / d2;
        }
        return g;
    };
    auto unboundArgs = [&](const LITERAL& l) {
        size_t n = 0;
        for (const TERM& t : l.atom.args)
            if (!termBound(t, bound)) ++n;
        return n;
    };
    // A literal that no literal still to place can come before is taken at
    // once, without a scan of the rest of the body: so a long body of ready
    // builtins, of bound atoms or of ready aggregates is ordered in linear
    // time. Classes whose ties are broken by comparison never are.
    std::array<size_t, CLASS_READY_AGGREGATE + 1> left{};  // unplaced literals by lowestClass
    for (uint32_t k = 0; k < size; ++k) ++left[lowestClass(literalAt(k))];
    for (uint32_t pos = 0; pos < size; ++pos) {
        uint32_t best = pos;
        int c = classifyLiteral(literalAt(pos), bound);
        auto unbeatable = [&] {
            if (c == CLASS_POSITIVE || c == CLASS_NEGATIVE || c == CLASS_BLOCKED_AGGREGATE) return false;
            for (int lower = 0; lower < c && lower < static_cast<int>(left.size()); ++lower)
                if (left[lower] != 0) return false;
            return true;
        };
        for (uint32_t k = pos + 1; k < size && !unbeatable(); ++k) {
            const LITERAL& cand = literalAt(k);
            int d = classifyLiteral(cand, bound);
            bool wins;
            if (d == CLASS_POSITIVE && c == CLASS_POSITIVE) {
                const LITERAL& b = literalAt(best);
                double g = estimate(b, order[best]), h = estimate(cand, order[k]);
                uint32_t e = literalSize(order[best]), f = literalSize(order[k]);
                bool stays = h > g || (h == g && e < f) || (h == g && e == f && unboundArgs(b) >= unboundArgs(cand));
                wins = !stays;
            } else if (d == CLASS_BLOCKED_AGGREGATE && c == CLASS_BLOCKED_AGGREGATE) {
                // Only blocked aggregates remain: one that enumerates its
                // candidate values comes first, since its variable may be
                // what the others wait for; and of those one whose set
                // reads no variable still unbound but its own.
                wins = enumerationRank(cand, bound) > enumerationRank(literalAt(best), bound);
            } else if (d == CLASS_BLOCKED_AGGREGATE && c == CLASS_NEGATIVE) {
                // A negated literal with an unbound variable waits for the
                // assignment that enumerates that variable's values.
                wins = enumeratesValues(cand);
            } else if (d == CLASS_NEGATIVE && c == CLASS_BLOCKED_AGGREGATE) {
                wins = !enumeratesValues(literalAt(best));
            } else {
                wins = d < c;
            }
            if (wins) {
                best = k;
                c = d;
            }
        }
        if (c == CLASS_BLOCKED_AGGREGATE) {
            const LITERAL& l = literalAt(best);
            const LITERAL* inner = innerLiteral(l);
            if (enumeratesValues(l)) {
                // The matcher tries its values one by one; the rest keep
                // their order after it.
                if (best != pos) swapPositions(pos, best);
            } else if (inner && (*counts.complete)[inner->atom.predicate] &&
                       (*counts.allTrue)[inner->atom.predicate]) {
                std::string text = "Cyclic assignment dependency for _";
                const TERM& g = l.atom.aggregate->lowerGuard;
                text += std::to_string(static_cast<uint32_t>(g.value));
                text += " in ";
                if (l.negated) text += "not ";
                appendAtom(text, l.atom);
                std::cerr << text << '\n';
                aggregateState = 2;
            }
            return;
        }
        if (c == CLASS_BLOCKED_BUILTIN) {
            // A builtin may wait for the value of an assignment whose set
            // is not complete yet: that assignment goes next, the matcher
            // tries its candidate values one by one, and the ordering goes
            // on with its variable bound. Only when no such assignment is
            // left do the builtins wait for each other.
            uint32_t k = pos;
            while (k < size && !(literalAt(k).atom.aggregate && enumerationRank(literalAt(k), bound) == 2)) ++k;
            if (k == size) {
                std::cerr << "Cyclic dependency among aggregates and builtins " << '\n';
                builtinState = 2;
                return;
            }
            best = k;
        }
        if (best != pos) swapPositions(pos, best);
        const LITERAL& placed = literalAt(pos);
        --left[lowestClass(placed)];
        if (placed.negated) continue;
        if (placed.atom.aggregate) {
            const AGGREGATE_ATOM& a = *placed.atom.aggregate;
            if (a.assignment && a.lowerGuard.isVariable()) bound[a.lowerGuard.variableNumber()] = 1;
            continue;
        }
        bool builtin = placed.atom.kind() == PRED_BUILTIN;
        for (uint32_t i = 0; i < placed.atom.args.size(); ++i) {
            const TERM& t = placed.atom.args[i];
            if (!t.isVariable()) continue;
            uint32_t v = t.variableNumber();
            double x = builtin ? 1.0 : stat(placed, i);
            remaining[v] = x * remaining[v] / domain[v];
        }
        for (const TERM& t : placed.atom.args) bindTerm(t, bound);
    }
    if (!emptyVariant && groundingTrace) {
        std::string text;
        print(text);
        std::cerr << text;
    }
}

void ORDERED_BODY::computeBindingPositions() {
    bindingPosition.assign(maxVariable + 1, -1);
    auto take = [&](uint32_t v, uint32_t i) {
        if (v < bindingPosition.size() && bindingPosition[v] == -1) bindingPosition[v] = static_cast<int32_t>(i);
    };
    std::vector<uint32_t> vars;
    for (uint32_t i = 0; i < size; ++i) {
        const LITERAL& l = literalAt(i);
        if (l.atom.aggregate) {
            const AGGREGATE_ATOM& a = *l.atom.aggregate;
            if (a.assignment && a.lowerGuard.isVariable()) take(a.lowerGuard.variableNumber(), i);
            continue;
        }
        vars.clear();
        for (const TERM& t : l.atom.args) termVariables(t, vars);
        for (uint32_t v : vars) take(v, i);
    }
}

void ORDERED_BODY::collectGlobalVariables() {
    for (uint32_t i = 0; i < size; ++i) {
        uint32_t written = order[i];
        const LITERAL& l = (*body_)[written];
        if (!l.atom.aggregate) continue;
        const AGGREGATE_ATOM& a = *l.atom.aggregate;
        auto& set = globalVariables[written];
        if (a.lowerGuard.isVariable()) set.insert(a.lowerGuard.variableNumber());
        if (a.upperGuard.isVariable() && !a.assignment) set.insert(a.upperGuard.variableNumber());
        const LITERAL* inner = innerLiteral(l);
        if (!inner) continue;
        const AGGREGATEFUNCTION& f = a.effectiveFunction();
        std::vector<uint32_t> vars, local;
        for (const TERM& t : inner->atom.args) termVariables(t, vars);
        for (const TERM& t : f.terms) termVariables(t, local);
        for (uint32_t v : vars)
            if (std::find(local.begin(), local.end(), v) == local.end()) set.insert(v);
    }
}

void ORDERED_BODY::print(std::string& out) const {
    out += "               Ordered Body:\n               ";
    for (uint32_t i = 0; i < size; ++i) {
        if (i) out += ", ";
        const LITERAL& l = literalAt(i);
        if (l.negated) out += "not ";
        appendAtom(out, l.atom);
    }
    out += '\n';
}

}  // namespace zeb
