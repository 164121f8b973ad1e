// The look-ahead DPLL solver of the minimality checks (see sat_solver.h).
#include "search/sat_solver.h"

#include <algorithm>
#include <cstdio>

namespace zeb {

namespace {

// The solver's state: one instance for the process, reused by every call.
// Every array grows to what a call needs; nothing is ever shrunk.
struct SolverState {
    // Literals are plain ints: v stands for variable v being true and v + numVars for it being
    // false. With numVars 5, literal 2 and literal 7 are complements. Stored literals are
    // therefore readable only under the numVars they were built with.
    int numVars = 0;
    // During a build this is the number of all clauses; at its end it becomes the number still
    // active. It is then the target size of satisfiedTrail, not a bound on clause indices.
    int numClauses = 0;
    // solveClauses sets this to numVars / 6, rounded down: with 31 variables it is 5, so a trial
    // has to shorten at least 6 clauses before the second level is considered.
    int threshold = 0;
    // The largest reduction that has opened a second-level look-ahead so far; -1 lets any trial
    // above the threshold through.
    int bestReduction = -1;
    // Advanced by every lookAheadPropagate and compared with secondLevelStamp, so that a variable
    // is not tried twice at the second level while nothing has changed.
    uint64_t lookAheadClock = 0;

    std::vector<std::vector<int>> clauseLiterals;  // each ended by -1
    // The number of literals not yet made false. The literal arrays themselves keep their false
    // literals, so this value and literalCount differ once the search has started.
    std::vector<int> clauseLength;
    std::vector<int> clauseActive;

    // alternative is the value still to be tried after a decision, or -1 when the assignment was
    // forced or both values are used up. The two marks are the heights of satisfiedTrail and
    // shortenedTrail just before the decision; backtracking cuts down to them.
    std::vector<int> value, isFree, alternative, satisfiedMark, shortenedMark;
    // The binary and rest counts are snapshots taken by the count functions and are not updated by
    // trials. weightTrue and weightFalse serve as occurrence counters during a build and as
    // look-ahead scores during the search.
    std::vector<int> posBinary, negBinary, posRest, negRest, weightTrue, weightFalse;
    std::vector<uint64_t> secondLevelStamp;
    std::vector<std::vector<int>> positiveOccurrences, negativeOccurrences;  // each ended by -1

    // The first three are undo logs. A clause appears in shortenedTrail once for each literal it
    // lost, so undoing means adding 1 per entry, not restoring a saved length.
    std::vector<int> trail, satisfiedTrail, shortenedTrail, unitQueue, candidates;

    // Clause lists by literal: nodes {clause, next} in one pool, -1 ends a list.
    struct ListNode {
        int clause;
        int next;
    };
    // Nodes are named by index rather than by pointer, because the vector may move its contents
    // when it grows.
    std::vector<ListNode> nodes;
    std::vector<int> positiveHeads, negativeHeads, literalHeads;
    // hitCount is all zero between calls; hitList remembers which entries have to be zeroed again.
    std::vector<int> hitCount, hitList;

    // The best-candidate list of insertBestCandidate, from a pool of 60.
    CandidateRecord pool[60];
    // Records are handed out in order and become available again only when clearBestCandidates
    // sets this back to 0.
    int poolUsed = 0;
    CandidateRecord* best = nullptr;
};

SolverState S;

int variableOf(int l) { return l < S.numVars ? l : l - S.numVars; }
bool isPositive(int l) { return l < S.numVars; }
const int* occurrencesOf(int l) {
    return isPositive(l) ? S.positiveOccurrences[l].data() : S.negativeOccurrences[l - S.numVars].data();
}
// The clauses that lose a literal when l becomes true.
const int* complementOccurrences(int l) { return occurrencesOf(complementLiteral(l)); }

void growPerVariable(int n) {
    size_t need = static_cast<size_t>(n);
    // The size of value speaks for all the per-variable arrays, since they grow together here.
    // They may be longer than numVars after a larger call, so loops over variables stop at numVars
    // and not at the array's size.
    if (S.value.size() >= need) return;
    for (auto* a : {&S.value, &S.isFree, &S.alternative, &S.satisfiedMark, &S.shortenedMark, &S.posBinary,
                    &S.negBinary, &S.posRest, &S.negRest, &S.weightTrue, &S.weightFalse})
        a->resize(need, 0);
    S.secondLevelStamp.resize(need, 0);
    S.positiveOccurrences.resize(need);
    S.negativeOccurrences.resize(need);
}

void growPerClause(int m) {
    size_t need = static_cast<size_t>(m);
    if (S.clauseLength.size() >= need) return;
    S.clauseLength.resize(need, 0);
    S.clauseActive.resize(need, 0);
    S.clauseLiterals.resize(need);
}

// Makes literal l true for good (outside a look-ahead): assigns its variable
// with no alternative and satisfies the clauses of l.
void assertLiteral(int l) {
    // Nothing is shortened here, so l must have no active clause containing its complement. The
    // pure-literal pass has just counted that, which is also why no propagation has to follow.
    int v = variableOf(l);
    S.value[v] = isPositive(l) ? 1 : 0;
    S.alternative[v] = -1;
    S.isFree[v] = 0;
    S.trail.push_back(v);
    satisfyClauses(occurrencesOf(l));
}

// Assigns l inside a look-ahead and shortens its complement's clauses:
// those of length 2 go to the unit queue, the others to shortenedTrail.
void assignInLookAhead(int l) {
    // The clauses of l stay active during a look-ahead, so satisfiedTrail needs no undoing. This
    // does no harm to the conflict test: a true literal is never subtracted from its clause, so
    // the length of a satisfied clause cannot drop below 1.
    int v = variableOf(l);
    S.value[v] = isPositive(l) ? 1 : 0;
    S.isFree[v] = 0;
    S.trail.push_back(v);
    shortenClausesForLookAhead(complementOccurrences(l));
}

// Counts the active clauses of one occurrence list by length: two, other.
void countActive(const int* list, int& binary, int& rest) {
    binary = 0;
    rest = 0;
    for (; *list != -1; ++list) {
        if (!S.clauseActive[*list]) continue;
        // The length is the current one: a clause that started with four literals and lost two
        // counts as binary.
        if (S.clauseLength[*list] == 2)
            ++binary;
        else
            ++rest;
    }
}

enum class LookAheadKind { WithSecondLevel, Plain, Widened, AllFree };

// The weight of a trial for the widened passes: over the clauses it shortened
// to two literals, the binary (and, for all-free, other) occurrences of the
// complements of their free literals.
int widenedWeight(int shortenedTop, LookAheadKind kind) {
    int weight = 0;
    for (size_t i = static_cast<size_t>(shortenedTop); i < S.shortenedTrail.size(); ++i) {
        int c = S.shortenedTrail[i];
        // Clauses that were shortened but still have three or more open literals add nothing. A
        // clause that went from 4 to 3 to 2 is in the trail twice and is counted twice.
        if (S.clauseLength[c] != 2) continue;
        for (const int* l = S.clauseLiterals[c].data(); *l != -1; ++l) {
            int w = variableOf(*l);
            if (!S.isFree[w]) continue;
            // Making *l true would shorten the clauses of its complement, so the counts of the
            // opposite sign are read. For a positive literal with negBinary 3 and negRest 2, the
            // all-free pass adds 5 * 3 + 2 = 17 and the widened pass adds 3.
            int binary = isPositive(*l) ? S.negBinary[w] : S.posBinary[w];
            int rest = isPositive(*l) ? S.negRest[w] : S.posRest[w];
            weight += kind == LookAheadKind::AllFree ? 5 * binary + rest : binary;
        }
    }
    return weight;
}

// One look-ahead trial of literal l: assigns and propagates it, returns -1 on
// a conflict, otherwise the trial's weight. The assignment is left in place.
int trial(int l, int trailTop, int shortenedTop, LookAheadKind kind, bool& secondLevelFailed) {
    secondLevelFailed = false;
    assignInLookAhead(l);
    if (lookAheadPropagate() < 0) return -1;
    // Taken before the second level runs, because failed second-level trials append further
    // entries to shortenedTrail. Clauses that reached length 1 are in the unit queue instead and
    // are not part of this number.
    int growth = static_cast<int>(S.shortenedTrail.size()) - shortenedTop;
    (void)trailTop;
    if (kind == LookAheadKind::Widened || kind == LookAheadKind::AllFree) return widenedWeight(shortenedTop, kind);
    if (kind == LookAheadKind::WithSecondLevel && passesReductionGate(shortenedTop)) {
        // Raises the bar: after a trial with growth 8, a later trial needs at least 9 to get its
        // own second level, until the value is set back to -1.
        S.bestReduction = growth;
        if (secondLevelLookAhead(shortenedTop) < 0) secondLevelFailed = true;
    }
    return growth;
}

// Tries v true, then v false, undoing each trial down to the same two trail heights. If a value
// fails, the other is assigned as forced and -1 is returned; the caller must then run
// propagateUnits, as clauses cut to one literal are waiting in the queue. If both survive, v
// becomes a candidate with two weights. The unit queue has to be empty on entry, because
// undoLookAhead treats everything in it as the trial's own.
int lookAhead(int v, LookAheadKind kind) {
    int trailTop = static_cast<int>(S.trail.size());
    int shortenedTop = static_cast<int>(S.shortenedTrail.size());
    bool secondFailed = false;
    int weight = trial(v, trailTop, shortenedTop, kind, secondFailed);
    if (weight < 0 || secondFailed) {
        // v := true fails: v is false for good (until backtracking past it).
        undoLookAhead(trailTop, shortenedTop);
        S.value[v] = 0;
        // With -1, backtracking frees v and moves on to an earlier decision instead of trying v
        // true again.
        S.alternative[v] = -1;
        S.isFree[v] = 0;
        S.trail.push_back(v);
        shortenClausesNoCheck(S.positiveOccurrences[v].data());
        satisfyClauses(S.negativeOccurrences[v].data());
        return -1;
    }
    S.weightTrue[v] = weight;
    undoLookAhead(trailTop, shortenedTop);
    weight = trial(v + S.numVars, trailTop, shortenedTop, kind, secondFailed);
    if (weight < 0 || secondFailed) {
        undoLookAhead(trailTop, shortenedTop);
        // The trial has to be undone before this point: the lasting assignment needs the real
        // lengths, and its shortenings must go to shortenedTrail where satBacktrack can find them.
        shortenClausesNoCheck(S.negativeOccurrences[v].data());
        S.value[v] = 1;
        S.alternative[v] = -1;
        S.isFree[v] = 0;
        S.trail.push_back(v);
        satisfyClauses(S.positiveOccurrences[v].data());
        return -1;
    }
    S.weightFalse[v] = weight;
    undoLookAhead(trailTop, shortenedTop);
    S.candidates.push_back(v);
    return 1;
}

// Inside a running look-ahead: tries literal l; a failure asserts its
// complement (still inside the look-ahead). -1 when both fail.
int tryInLookAhead(int l) {
    int trailTop = static_cast<int>(S.trail.size());
    int shortenedTop = static_cast<int>(S.shortenedTrail.size());
    // The queue already holds the units of the enclosing look-ahead, whose shortened lengths are
    // recorded nowhere else. Remembering its height lets this trial remove its own entries and
    // leave those in place.
    size_t queueTop = S.unitQueue.size();
    assignInLookAhead(l);
    int result = lookAheadPropagate();
    // Take back only this trial: the running look-ahead keeps its own queue.
    for (size_t i = queueTop; i < S.unitQueue.size(); ++i) ++S.clauseLength[S.unitQueue[i]];
    S.unitQueue.resize(queueTop);
    for (size_t i = static_cast<size_t>(trailTop); i < S.trail.size(); ++i) S.isFree[S.trail[i]] = 1;
    S.trail.resize(static_cast<size_t>(trailTop));
    for (size_t i = static_cast<size_t>(shortenedTop); i < S.shortenedTrail.size(); ++i)
        ++S.clauseLength[S.shortenedTrail[i]];
    S.shortenedTrail.resize(static_cast<size_t>(shortenedTop));
    if (result >= 0) {
        // The clock is back at the value stamped on the variable, so secondLevelLookAhead skips it
        // from now on. After a failure the clock stays ahead of all earlier stamps, and variables
        // may be tried again under the newly forced literal.
        --S.lookAheadClock;  // a successful second-level trial does not advance the clock
        return 1;
    }
    // This assignment is not undone here. It lies above the enclosing trial's trail heights, so
    // undoLookAhead removes it together with that trial.
    assignInLookAhead(complementLiteral(l));
    return lookAheadPropagate() < 0 ? -1 : 1;
}

void pushListNode(std::vector<int>& heads, size_t index, int clause) {
    // Heads are created on demand and start at -1, so a list that was never used is the same as an
    // empty one.
    if (heads.size() <= index) heads.resize(index + 1, -1);
    int node = allocListNode();
    S.nodes[static_cast<size_t>(node)] = {clause, heads[index]};
    // The new node goes to the front, so a list runs from the latest linked clause to the
    // earliest.
    heads[index] = node;
}

void removeListNode(std::vector<int>& heads, size_t index, int clause) {
    if (heads.size() <= index) return;
    // link points at the int that names the current node, either the head or the previous node's
    // next. Removing the first node therefore needs no special case. The pool must not grow while
    // link is held.
    int* link = &heads[index];
    while (*link != -1) {
        auto& n = S.nodes[static_cast<size_t>(*link)];
        // One matching node is taken out per call, and a clause that is not in the list changes
        // nothing. The node itself stays in the pool until freeListNodes.
        if (n.clause == clause) {
            *link = n.next;
            return;
        }
        link = &n.next;
    }
}

int literalCount(const int* lits) {
    int n = 0;
    while (lits[n] != -1) ++n;
    return n;
}

// Deactivates clause c and takes it out of the literal-indexed lists.
void dropClause(int c) {
    S.clauseActive[c] = 0;
    unlinkClauseByLiteral(c);
}

}  // namespace

int complementLiteral(int l) { return l < S.numVars ? l + S.numVars : l - S.numVars; }

bool compareByVariable(int a, int b) { return variableOf(a) < variableOf(b); }

// For example, posBinary 2, negBinary 1, posRest 3 and negRest 0 give 5 * 3 + 3 = 18.
int variableWeight(int v) { return 5 * (S.posBinary[v] + S.negBinary[v]) + S.posRest[v] + S.negRest[v]; }

bool passesReductionGate(int shortenedTop) {
    int growth = static_cast<int>(S.shortenedTrail.size()) - shortenedTop;
    // Both comparisons are strict, so a trial that merely equals the best reduction does not start
    // another second level.
    return growth > S.threshold && growth > S.bestReduction;
}

void satisfyClauses(const int* list) {
    for (; *list != -1; ++list) {
        // Skipping inactive clauses keeps each clause in satisfiedTrail at most once, which lets
        // the size of that trail be compared with numClauses.
        if (!S.clauseActive[*list]) continue;
        S.clauseActive[*list] = 0;
        S.satisfiedTrail.push_back(*list);
    }
}

int shortenClauses(const int* list) {
    for (; *list != -1; ++list) {
        int c = *list;
        if (!S.clauseActive[c]) continue;
        // The one literal left in this clause is the one now becoming false, so the clause is
        // violated. Clauses shortened earlier in the same list are already logged, so a backtrack
        // can still restore them.
        if (S.clauseLength[c] == 1) return 0;
        // A clause that becomes a unit goes into the queue and into shortenedTrail. That is why
        // satBacktrack and resetSolverState can empty the queue without touching any lengths.
        if (--S.clauseLength[c] == 1) S.unitQueue.push_back(c);
        S.shortenedTrail.push_back(c);
    }
    return 1;
}

// A clause already at length 1 would drop to 0 without any conflict being reported, so the caller
// must have no such active clause on the list. Within the search this is used after an undo or on
// a new decision, when earlier units have been dealt with.
void shortenClausesNoCheck(const int* list) {
    for (; *list != -1; ++list) {
        int c = *list;
        if (!S.clauseActive[c]) continue;
        if (--S.clauseLength[c] == 1) S.unitQueue.push_back(c);
        S.shortenedTrail.push_back(c);
    }
}

void shortenClausesForLookAhead(const int* list) {
    for (; *list != -1; ++list) {
        int c = *list;
        if (!S.clauseActive[c]) continue;
        // In a look-ahead each decrement is logged in exactly one place: from 3 to 2 in
        // shortenedTrail, from 2 to 1 in the unit queue. undoLookAhead adds 1 for each entry of
        // both, which brings this clause back to 3.
        if (S.clauseLength[c] == 2) {
            S.clauseLength[c] = 1;
            S.unitQueue.push_back(c);
        } else {
            --S.clauseLength[c];
            S.shortenedTrail.push_back(c);
        }
    }
}

int shortenClausesForLookAheadChecked(const int* list) {
    for (; *list != -1; ++list) {
        int c = *list;
        if (!S.clauseActive[c]) continue;
        // Assignments derived by propagation can clash with earlier ones, so the violated clause
        // must be caught here before its length reaches 0. The entries made so far are left for
        // the caller to undo.
        if (S.clauseLength[c] == 1) return 0;
        if (S.clauseLength[c] == 2) {
            S.clauseLength[c] = 1;
            S.unitQueue.push_back(c);
        } else {
            --S.clauseLength[c];
            S.shortenedTrail.push_back(c);
        }
    }
    return 1;
}

int buildClauseDatabase(const std::vector<GROUND_RULE>& rules, const std::vector<GROUND_CONSTRAINT>& constraints,
                        const std::vector<uint8_t>& set, std::vector<int>& atomToVariable) {
    // 1. Number the variables by ascending atom id; nothing of an earlier
    // database is queued or trailed.
    S.unitQueue.clear();
    S.trail.clear();
    S.satisfiedTrail.clear();
    S.shortenedTrail.clear();
    S.numVars = 0;
    // The map is 1-based so that 0 can mean an atom outside the set. For the set {0, 1, 1, 0, 1},
    // atoms 1, 2 and 4 get the entries 1, 2 and 3, which are the variables 0, 1 and 2. numVars has
    // to be final before any negative literal is formed from it.
    for (size_t a = 0; a < set.size() && a < atomToVariable.size(); ++a)
        atomToVariable[a] = set[a] ? ++S.numVars : 0;
    growPerVariable(S.numVars);
    int m = static_cast<int>(rules.size() + constraints.size());
    growPerClause(m);
    S.numClauses = m;
    for (int v = 0; v < S.numVars; ++v) {
        S.posBinary[v] = S.negBinary[v] = S.posRest[v] = S.negRest[v] = 0;
        S.weightTrue[v] = S.weightFalse[v] = 0;
    }

    // 2. The literals of each clause. An atom outside the set is never in an
    // unfounded set: its positive literal is false (dropped) and its negative
    // literal true (the clause is satisfied from the start).
    std::vector<int> staging;
    staging.reserve(static_cast<size_t>(groundAtomCount) + 1000);
    bool emptyClause = false;
    auto variableOfAtom = [&](uint32_t atom) {
        return atom < atomToVariable.size() ? atomToVariable[atom] - 1 : -1;
    };
    for (int j = 0; j < m; ++j) {
        staging.clear();
        bool satisfied = false;
        auto addPositive = [&](uint32_t atom) {
            int v = variableOfAtom(atom);
            if (v >= 0) staging.push_back(v);
        };
        auto addNegative = [&](uint32_t atom) {
            int v = variableOfAtom(atom);
            if (v >= 0)
                staging.push_back(v + S.numVars);
            else
                satisfied = true;
        };
        const GROUND_CONJUNCTION* body = nullptr;
        // Clause j is rule j, or constraint j - rules.size() after the rules. A rule with head a
        // and body b, c becomes: a or not b or not c. A constraint has no head and gives negative
        // literals only.
        if (static_cast<size_t>(j) < rules.size()) {
            const GROUND_RULE& r = rules[static_cast<size_t>(j)];
            if (r.head)
                for (uint32_t a : *r.head) addPositive(a);
            body = r.body.get();
        } else {
            body = &constraints[static_cast<size_t>(j) - rules.size()].body;
        }
        if (body)
            for (const GROUND_LITERAL& l : body->literals) addNegative(l.id);
        staging.push_back(-1);
        S.clauseLiterals[j] = staging;
        int length = static_cast<int>(staging.size()) - 1;
        S.clauseLength[j] = length;
        S.clauseActive[j] = satisfied ? 0 : 1;
        // A satisfied clause stays inactive and enters neither the counters nor the occurrence
        // lists, so the search does not meet it.
        if (satisfied) continue;
        if (length == 0) emptyClause = true;
        // The weight arrays count occurrences here so that step 3 can reserve each list exactly,
        // with one more place for the closing -1.
        for (int i = 0; i < length; ++i) {
            int l = staging[static_cast<size_t>(i)];
            int v = variableOf(l);
            bool positive = isPositive(l);
            ++(positive ? S.weightTrue[v] : S.weightFalse[v]);
            if (length == 2) ++(positive ? S.posBinary[v] : S.negBinary[v]);
            if (length == 3) ++(positive ? S.posRest[v] : S.negRest[v]);
        }
        if (length == 1) S.unitQueue.push_back(j);
    }

    // 3. The occurrence lists, in clause order.
    for (int v = 0; v < S.numVars; ++v) {
        S.positiveOccurrences[v].clear();
        S.positiveOccurrences[v].reserve(static_cast<size_t>(S.weightTrue[v]) + 1);
        S.negativeOccurrences[v].clear();
        S.negativeOccurrences[v].reserve(static_cast<size_t>(S.weightFalse[v]) + 1);
        // Must come before the units are propagated, since firstFreeLiteral looks only at free
        // variables.
        S.isFree[v] = 1;
    }
    for (int j = 0; j < m; ++j) {
        if (!S.clauseActive[j]) continue;
        for (const int* l = S.clauseLiterals[j].data(); *l != -1; ++l)
            (isPositive(*l) ? S.positiveOccurrences[*l] : S.negativeOccurrences[*l - S.numVars]).push_back(j);
    }
    for (int v = 0; v < S.numVars; ++v) {
        S.positiveOccurrences[v].push_back(-1);
        S.negativeOccurrences[v].push_back(-1);
    }

    // 4. An empty clause cannot be satisfied; otherwise propagate the units.
    if (emptyClause) return -1;
    if (propagateUnits() < 0) return -1;

    // 5. Only the clauses still active count.
    int active = 0;
    // Clauses satisfied by the initial units are left out of the target, because solveClauses
    // empties satisfiedTrail before the search starts counting.
    for (int j = 0; j < m; ++j) active += S.clauseActive[j];
    S.numClauses = active;
    return 1;
}

// The first literal of clause c whose variable is still free; -1 when none is.
int firstFreeLiteral(int c) {
    const int* l = S.clauseLiterals[c].data();
    while (*l != -1 && !S.isFree[variableOf(*l)]) ++l;
    return *l;
}

int propagateUnits() {
    // The queue grows while it is being walked, as shortenClauses appends new units. Hence the
    // index and the size read anew on each round.
    for (size_t i = 0; i < S.unitQueue.size(); ++i) {
        int c = S.unitQueue[i];
        if (!S.clauseActive[c]) continue;
        int lit = firstFreeLiteral(c);
        // No free literal means the clause needs no assignment from here, so the entry is passed
        // over.
        if (lit == -1) continue;
        int v = variableOf(lit);
        S.value[v] = isPositive(lit) ? 1 : 0;
        S.alternative[v] = -1;
        // On a conflict, v has not yet been put on the trail and is still marked free, so nothing
        // has to be undone for it. The queue is left filled; satBacktrack empties it.
        if (!shortenClauses(complementOccurrences(lit))) return -1;
        S.isFree[v] = 0;
        S.trail.push_back(v);
        satisfyClauses(occurrencesOf(lit));
    }
    S.unitQueue.clear();
    return 1;
}

// Pops the trail to the latest decision that still has an untried value and switches to it.
// Returns 1 with the resulting units in the queue, or 0 with an empty trail when no decision is
// left.
int satBacktrack() {
    S.unitQueue.clear();
    while (!S.trail.empty()) {
        int v = S.trail.back();
        S.trail.pop_back();
        S.isFree[v] = 1;
        // Forced assignments are only freed. Their clause changes lie above the marks of the
        // decision beneath them and are restored there in one go.
        if (S.alternative[v] == -1) continue;
        for (size_t i = static_cast<size_t>(S.satisfiedMark[v]); i < S.satisfiedTrail.size(); ++i)
            S.clauseActive[S.satisfiedTrail[i]] = 1;
        S.satisfiedTrail.resize(static_cast<size_t>(S.satisfiedMark[v]));
        for (size_t i = static_cast<size_t>(S.shortenedMark[v]); i < S.shortenedTrail.size(); ++i)
            ++S.clauseLength[S.shortenedTrail[i]];
        S.shortenedTrail.resize(static_cast<size_t>(S.shortenedMark[v]));
        S.value[v] = S.alternative[v];
        // The second value is marked as final, so the next conflict passes through v to an earlier
        // decision. For a branch begun with value 1 and alternative 0, this leaves value 0 and
        // alternative -1.
        S.alternative[v] = -1;
        S.isFree[v] = 0;
        S.trail.push_back(v);
        int l = S.value[v] ? v : v + S.numVars;
        shortenClausesNoCheck(complementOccurrences(l));
        satisfyClauses(occurrencesOf(l));
        return 1;
    }
    return 0;
}

int lookAheadVariable(int v) { return lookAhead(v, LookAheadKind::WithSecondLevel); }
int lookAheadPlain(int v) { return lookAhead(v, LookAheadKind::Plain); }
int lookAheadWidened(int v) { return lookAhead(v, LookAheadKind::Widened); }
int lookAheadAllFree(int v) { return lookAhead(v, LookAheadKind::AllFree); }

int countNegativeOccurrences(int v) {
    countActive(S.negativeOccurrences[v].data(), S.negBinary[v], S.negRest[v]);
    return S.negBinary[v] + S.negRest[v];
}

int countPositiveOccurrences(int v) {
    countActive(S.positiveOccurrences[v].data(), S.posBinary[v], S.posRest[v]);
    return S.posBinary[v] + S.posRest[v];
}

// Returns 1 when a decision was made, -1 on a conflict and 0 when there was nothing to branch on.
// Even with 0 the state may have changed, as pure and failed literals are assigned along the way.
int chooseBranchVariable() {
    S.candidates.clear();
    S.bestReduction = -1;
    if (S.numVars == 0) return 0;
    // Pass 1: pure literals are set, promising variables looked ahead.
    for (int v = 0; v < S.numVars; ++v) {
        if (!S.isFree[v]) continue;
        // A variable without any active clause also ends here and is set to true.
        if (countNegativeOccurrences(v) == 0) {
            assertLiteral(v);
            continue;
        }
        if (countPositiveOccurrences(v) == 0) {
            assertLiteral(v + S.numVars);
            continue;
        }
        // With two and two, or three and one, binary occurrences a variable qualifies. Two and one
        // is left to pass 2, and one and one to pass 3.
        if (S.negBinary[v] > 0 && S.posBinary[v] > 0 && S.negBinary[v] + S.posBinary[v] > 3) {
            // Propagation is run only after a failed value was replaced by its opposite. A
            // conflict then means that neither value works under the present assignments.
            if (lookAheadVariable(v) < 0 && propagateUnits() < 0) return -1;
        }
    }
    if (S.candidates.size() < 10) {
        // Pass 2: widened to variables with binary occurrences both ways.
        S.candidates.clear();
        for (int v = 0; v < S.numVars; ++v) {
            if (!S.isFree[v]) continue;
            // These are the counts taken in pass 1; they are not refreshed for assignments made
            // since.
            if (S.posBinary[v] > 0 && S.negBinary[v] > 0 && (S.posBinary[v] > 1 || S.negBinary[v] > 1)) {
                if (lookAheadWidened(v) < 0 && propagateUnits() < 0) return -1;
            }
        }
        // Each pass measures weight in its own way, so the candidates of different passes are not
        // mixed: the list is emptied before every widening.
        if (S.candidates.size() < 10) {
            // Pass 3: every free variable.
            S.candidates.clear();
            for (int v = 0; v < S.numVars; ++v) {
                if (!S.isFree[v]) continue;
                if (lookAheadAllFree(v) < 0 && propagateUnits() < 0) return -1;
            }
            if (S.candidates.empty()) return 0;
        }
    }
    // Selection by the product-weighted sum, wrapping as 32-bit integers.
    int chosen = -1;
    int32_t best = 0;
    for (int v : S.candidates) {
        // A variable looked ahead early may have been assigned since by the propagation after
        // another variable's failure.
        if (!S.isFree[v]) continue;
        uint32_t t = static_cast<uint32_t>(S.weightTrue[v]), f = static_cast<uint32_t>(S.weightFalse[v]);
        // The product favours variables that achieve much both ways. Weights 3 and 4 give 3 + 4 +
        // 12288 + 1 = 12296, while 1 and 10 give 10252 and 0 and 20 only 21.
        int32_t w = static_cast<int32_t>(t + f + 1024u * t * f + 1u);
        // The first candidate is taken whatever its weight, since a wrapped sum can be negative.
        // On a tie the earlier candidate stays.
        if (chosen < 0 || w > best) {
            chosen = v;
            best = w;
        }
    }
    if (chosen < 0) return 0;
    S.isFree[chosen] = 0;
    // Both marks are taken before the decision touches any clause, so that backtracking undoes the
    // decision's own effects too.
    S.satisfiedMark[chosen] = static_cast<int>(S.satisfiedTrail.size());
    S.shortenedMark[chosen] = static_cast<int>(S.shortenedTrail.size());
    S.trail.push_back(chosen);
    S.value[chosen] = 1;
    S.alternative[chosen] = 0;
    shortenClausesNoCheck(S.negativeOccurrences[chosen].data());
    satisfyClauses(S.positiveOccurrences[chosen].data());
    return 1;
}

// Works through the unit queue without deactivating satisfied clauses and without emptying the
// queue, which undoLookAhead still needs. A second-level call starts from the front again; units
// handled before have no free literal left and are skipped.
int lookAheadPropagate() {
    ++S.lookAheadClock;
    for (size_t i = 0; i < S.unitQueue.size(); ++i) {
        int c = S.unitQueue[i];
        if (!S.clauseActive[c]) continue;
        int lit = firstFreeLiteral(c);
        if (lit == -1) continue;
        int v = variableOf(lit);
        S.value[v] = isPositive(lit) ? 1 : 0;
        // On failure v is neither on the trail nor marked as assigned, while the lengths changed
        // so far are in the two logs. The caller's undo covers that state.
        if (!shortenClausesForLookAheadChecked(complementOccurrences(lit))) return -1;
        S.isFree[v] = 0;
        S.trail.push_back(v);
    }
    return static_cast<int>(S.shortenedTrail.size());
}

void undoLookAhead(int trailTop, int shortenedTop) {
    // Every queued clause lost its second-to-last literal without an entry in shortenedTrail, so
    // its length is given back from the queue, before the queue is emptied.
    for (int c : S.unitQueue) ++S.clauseLength[c];
    S.unitQueue.clear();
    for (size_t i = static_cast<size_t>(trailTop); i < S.trail.size(); ++i) S.isFree[S.trail[i]] = 1;
    S.trail.resize(static_cast<size_t>(trailTop));
    for (size_t i = static_cast<size_t>(shortenedTop); i < S.shortenedTrail.size(); ++i)
        ++S.clauseLength[S.shortenedTrail[i]];
    S.shortenedTrail.resize(static_cast<size_t>(shortenedTop));
}

int secondLevelLookAhead(int shortenedTop) {
    // A failed second-level trial forces the opposite literal, which can append clauses to
    // shortenedTrail. The loop reads the size each time and so visits those as well.
    for (size_t i = static_cast<size_t>(shortenedTop); i < S.shortenedTrail.size(); ++i) {
        int c = S.shortenedTrail[i];
        if (S.clauseLength[c] != 2) continue;
        for (size_t k = 0; S.clauseLiterals[c][k] != -1; ++k) {
            int l = S.clauseLiterals[c][k];
            int w = variableOf(l);
            if (!S.isFree[w] || S.secondLevelStamp[w] >= S.lookAheadClock) continue;
            S.secondLevelStamp[w] = S.lookAheadClock;
            int result = 1;
            if (isPositive(l)) {
                // Setting w true cuts the clauses that contain its negation. If none of them was
                // binary at the last count, the trial is left out, as it would be unlikely to
                // produce units at once.
                if (S.negBinary[w] > 0) result = tryTrueInLookAhead(w);
            } else if (S.posBinary[w] > 0) {
                result = tryFalseInLookAhead(w);
            }
            if (result < 0) {
                // The first-level literal has failed. Its reduction no longer serves as a bar, so
                // later trials need only exceed the threshold.
                S.bestReduction = -1;
                return -1;
            }
        }
    }
    return 1;
}

int tryTrueInLookAhead(int w) { return tryInLookAhead(w); }
int tryFalseInLookAhead(int w) { return tryInLookAhead(w + S.numVars); }

void resetSolverState() {
    S.unitQueue.clear();
    // Undoes whatever the trails still record. Assignments whose trail entries were cleared
    // beforehand stay in force, which is how solveClauses makes the initial units permanent.
    for (int v : S.trail) S.isFree[v] = 1;
    for (int c : S.satisfiedTrail) S.clauseActive[c] = 1;
    for (int c : S.shortenedTrail) ++S.clauseLength[c];
    S.trail.clear();
    S.satisfiedTrail.clear();
    S.shortenedTrail.clear();
}

namespace {
// The search loop: choose, propagate, backtrack, until the trail is exhausted
// or every clause is satisfied.
void searchLoop() {
    for (;;) {
        // After a backtrack or a failed look-ahead the queue may hold units of the new assignment.
        // They are propagated before another decision is made.
        if (S.unitQueue.empty()) {
            int chosen = chooseBranchVariable();
            if (chosen < 0) {
                satBacktrack();
            } else if (chosen == 0 && S.unitQueue.empty() &&
                       static_cast<int>(S.satisfiedTrail.size()) != S.numClauses &&
                       std::find(S.isFree.begin(), S.isFree.begin() + S.numVars, 1) == S.isFree.begin() + S.numVars) {
                // Every variable is assigned and a clause is still open: that
                // branch is a conflict.
                satBacktrack();
            }
        }
        // The switch to a second value leaves its units in the queue for the next round, so a
        // single backtrack per round is enough.
        if (propagateUnits() < 0) satBacktrack();
        // An empty trail means that no decision is left to revise; a full satisfiedTrail means
        // that the current assignment is a solution.
        if (S.trail.empty() || static_cast<int>(S.satisfiedTrail.size()) == S.numClauses) return;
    }
}
}  // namespace

int runDpll() {
    resetSolverState();
    // solveClauses starts the clock at 0 again. Stamps from an earlier call would be at or above
    // it and would suppress second-level trials.
    std::fill(S.secondLevelStamp.begin(), S.secondLevelStamp.end(), 0);
    searchLoop();
    return static_cast<int>(S.satisfiedTrail.size()) == S.numClauses ? 1 : 0;
}

bool solveClauses(const std::vector<GROUND_RULE>& rules, const std::vector<GROUND_CONSTRAINT>& constraints,
                  const std::vector<uint8_t>& set, std::vector<uint8_t>* model) {
    // 1. Fresh per-call state.
    size_t atoms = std::max<size_t>(static_cast<size_t>(groundAtomCount), set.size());
    std::vector<int> atomToVariable(atoms, 0);
    S.unitQueue.clear();
    S.satisfiedTrail.clear();
    S.shortenedTrail.clear();
    S.trail.clear();
    S.candidates.clear();
    S.lookAheadClock = 0;
    freeListNodes();

    // 2-4. Build, then search from a state whose initial assignments are permanent.
    bool satisfied = false;
    if (buildClauseDatabase(rules, constraints, set, atomToVariable) == 1) {
        // Cleared, not undone: the values, the inactive clauses and the shortened lengths found by
        // the build remain. The search then counts satisfied clauses from zero against the reduced
        // numClauses.
        S.trail.clear();
        S.satisfiedTrail.clear();
        S.shortenedTrail.clear();
        S.threshold = S.numVars / 6;
        satisfied = runDpll() == 1;
    }

    // 6. The model: the atoms of the set that are true; free variables count as false.
    if (satisfied && model) {
        model->assign(atoms, 0);
        for (size_t a = 0; a < atoms; ++a) {
            int v = atomToVariable[a] - 1;
            if (v >= 0 && !S.isFree[v] && S.value[v] == 1) (*model)[a] = 1;
        }
    }

    // 7. The per-call arrays are released.
    int m = static_cast<int>(rules.size() + constraints.size());
    // Swapping with an empty vector frees the memory, which clear would keep. The arrays then have
    // no closing -1, so nothing may walk them until they are filled again.
    for (int j = 0; j < m && static_cast<size_t>(j) < S.clauseLiterals.size(); ++j)
        std::vector<int>().swap(S.clauseLiterals[j]);
    for (int v = 0; v < S.numVars; ++v) {
        std::vector<int>().swap(S.positiveOccurrences[v]);
        std::vector<int>().swap(S.negativeOccurrences[v]);
    }
    return satisfied;
}

bool allClausesSatisfied() {
    for (int c = 0; c < S.numClauses; ++c) {
        bool ok = false;
        for (const int* l = S.clauseLiterals[c].data(); *l != -1 && !ok; ++l)
            ok = S.value[variableOf(*l)] == (isPositive(*l) ? 1 : 0);
        if (!ok) return false;
    }
    return true;
}

void writeSolutionFile(int count) {
    std::FILE* f = std::fopen("satx.sol", "w");
    if (!f) return;
    // Variables are written 1-based with their sign: values 1, 0, 1 give "1 -2 3". Anything other
    // than 1, including a leftover value of a free variable, is read as stored and written as
    // negative unless it is 1.
    for (int v = 0; v < count; ++v) std::fprintf(f, "%d ", S.value[v] == 1 ? v + 1 : -(v + 1));
    std::fprintf(f, "\n");
    std::fclose(f);
}

CandidateRecord* nextCandidateRecord() {
    if (S.poolUsed >= 60) return nullptr;
    return &S.pool[S.poolUsed++];
}

void clearBestCandidates() {
    // Records handed out earlier will be overwritten by later insertions, so a pointer obtained
    // from bestCandidates must not be kept across this call.
    S.poolUsed = 0;
    S.best = nullptr;
}

const CandidateRecord* bestCandidates() { return S.best; }

// Keeps the list in descending weight and puts a new variable behind those of equal weight. It is
// entered only if it lands in one of the first six places. Entries pushed past the sixth place are
// not cut off, so rising weights make the list longer until the pool is used up.
void insertBestCandidate(int v) {
    uint32_t t = static_cast<uint32_t>(S.weightTrue[v]), f = static_cast<uint32_t>(S.weightFalse[v]);
    int weight = static_cast<int32_t>(t + f + 1024u * t * f + 1u);
    CandidateRecord** link = &S.best;
    int position = 0;
    while (*link && position < 6 && weight <= (*link)->weight) {
        link = &(*link)->next;
        ++position;
    }
    bool atEnd = *link == nullptr;
    if (position >= 6 || (!atEnd && weight <= (*link)->weight)) return;
    CandidateRecord* record = nextCandidateRecord();
    if (!record) return;
    record->variable = v;
    record->weight = weight;
    record->next = *link;
    *link = record;
}

int allocListNode() {
    S.nodes.push_back({-1, -1});
    return static_cast<int>(S.nodes.size()) - 1;
}

void freeListNodes() {
    S.nodes.clear();
    S.positiveHeads.clear();
    S.negativeHeads.clear();
    S.literalHeads.clear();
}

// Calls visit(list heads, index) for every literal of clause c: by its sign
// (a variable's positive or negative list) or, bySign false, by literal.
template <class Visit>
void forEachClauseList(int c, bool bySign, Visit visit) {
    // The full literal array is walked, false literals included, so linking and unlinking a clause
    // touch the same lists whatever its current length is.
    for (const int* l = S.clauseLiterals[c].data(); *l != -1; ++l) {
        if (!bySign)
            visit(S.literalHeads, static_cast<size_t>(*l));
        else if (isPositive(*l))
            visit(S.positiveHeads, static_cast<size_t>(*l));
        else
            visit(S.negativeHeads, static_cast<size_t>(*l - S.numVars));
    }
}

void linkClause(int c) {
    forEachClauseList(c, true, [c](std::vector<int>& heads, size_t i) { pushListNode(heads, i, c); });
}

void unlinkClause(int c) {
    forEachClauseList(c, true, [c](std::vector<int>& heads, size_t i) { removeListNode(heads, i, c); });
}

void linkClauseByLiteral(int c) {
    forEachClauseList(c, false, [c](std::vector<int>& heads, size_t i) { pushListNode(heads, i, c); });
}

void unlinkClauseByLiteral(int c) {
    forEachClauseList(c, false, [c](std::vector<int>& heads, size_t i) { removeListNode(heads, i, c); });
}

// Returns a copy closed by -1, so the caller can link or drop clauses while going through it.
std::vector<int> collectActiveClauses(int firstNode) {
    std::vector<int> out;
    for (int n = firstNode; n != -1; n = S.nodes[static_cast<size_t>(n)].next) {
        int c = S.nodes[static_cast<size_t>(n)].clause;
        if (S.clauseActive[c]) out.push_back(c);
    }
    out.push_back(-1);
    return out;
}

// 7 means that b has nothing a lacks, which includes equal clauses; 77 means that a is a proper
// part of b; 0 means neither. With a = {0, 2} and b = {0} the result is 7, with the two exchanged
// it is 77.
int compareClauses(const int* a, const int* b) {
    // Both sorted by variable: a merge finds what each has that the other lacks.
    bool aHasMore = false, bHasMore = false;
    while (*a != -1 && *b != -1) {
        int va = variableOf(*a), vb = variableOf(*b);
        if (va == vb) {
            // The same variable with opposite signs: neither clause can contain the other.
            if (*a != *b) return 0;
            ++a;
            ++b;
        } else if (va < vb) {
            aHasMore = true;
            ++a;
        } else {
            bHasMore = true;
            ++b;
        }
    }
    if (*a != -1) aHasMore = true;
    if (*b != -1) bHasMore = true;
    if (!bHasMore) return 7;
    if (!aHasMore) return 77;
    return 0;
}

// Merges two clauses sorted by variable and drops the variable on which they clash. Returns 0
// without touching out if there is no usable resolvent, 2 if b adds no literal of its own, so that
// the resolvent is a without the clashing literal, and 1 otherwise.
int resolveClauses(const int* a, const int* b, std::vector<int>& out) {
    int lengthA = literalCount(a), lengthB = literalCount(b);
    std::vector<int> merged;
    int clashes = 0;
    bool bHasOwn = false;
    const int *p = a, *q = b;
    while (*p != -1 || *q != -1) {
        if (*q == -1 || (*p != -1 && variableOf(*p) < variableOf(*q))) {
            merged.push_back(*p++);
        } else if (*p == -1 || variableOf(*q) < variableOf(*p)) {
            bHasOwn = true;
            merged.push_back(*q++);
        } else {
            if (*p == *q)
                merged.push_back(*p);
            else
                ++clashes;
            ++p;
            ++q;
        }
    }
    // With no clash there is nothing to resolve on; with two or more the resolvent would contain a
    // variable in both signs and be true in any case.
    if (clashes != 1) return 0;
    int size = static_cast<int>(merged.size());
    int shorter = std::min(lengthA, lengthB);
    bool ok;
    if (lengthA == 1 || lengthB == 1)
        ok = size <= 3;
    else if (lengthA == 2 && lengthB == 2)
        ok = size == 1;
    else
        ok = size <= shorter && size <= 3;
    if (!ok) return 0;
    out = merged;
    out.push_back(-1);
    return bHasOwn ? 1 : 2;
}

int isSubsumedByExisting(const int* lits) {
    int n = literalCount(lits);
    int result = 0;
    size_t clauses = S.clauseLength.size();
    // New entries start at zero, as the counting below expects.
    if (S.hitCount.size() < clauses) S.hitCount.resize(clauses, 0);
    S.hitList.clear();
    for (const int* l = lits; *l != -1; ++l) {
        // A literal beyond the end of the heads has never been linked, so no clause contains it.
        if (static_cast<size_t>(*l) >= S.literalHeads.size()) continue;
        for (int node = S.literalHeads[static_cast<size_t>(*l)]; node != -1;
             node = S.nodes[static_cast<size_t>(node)].next) {
            int c = S.nodes[static_cast<size_t>(node)].clause;
            if (!S.clauseActive[c]) continue;
            // Counts how many of the given literals each active clause contains. A clause is noted
            // on its first hit, so that the later loops visit just the clauses concerned.
            if (S.hitCount[c]++ == 0) S.hitList.push_back(c);
        }
    }
    for (int c : S.hitList) {
        int length = literalCount(S.clauseLiterals[c].data());
        // All literals of c are among the given ones, so c already says at least as much.
        if (S.hitCount[c] >= length) result = 7;
    }
    // Longer clauses are dropped only when the new one is not itself redundant. The caller has to
    // add the new clause after a 0, as it replaces them: {0, 3} removes {0, 3, 5}, with 2 hits, n
    // = 2 and length 3.
    if (result == 0) {
        for (int c : S.hitList) {
            int length = literalCount(S.clauseLiterals[c].data());
            if (S.hitCount[c] == n && length > n) dropClause(c);
        }
    }
    for (int c : S.hitList) S.hitCount[c] = 0;
    S.hitList.clear();
    return result;
}

int removeSubsumedClauses(const int* lits) {
    int result = 0;
    for (const int* l = lits; *l != -1; ++l) {
        if (static_cast<size_t>(*l) >= S.literalHeads.size()) continue;
        std::vector<int> list = collectActiveClauses(S.literalHeads[static_cast<size_t>(*l)]);
        for (int c : list) {
            if (c == -1) break;
            int cmp = compareClauses(lits, S.clauseLiterals[c].data());
            if (cmp == 7 && literalCount(lits) >= literalCount(S.clauseLiterals[c].data()))
                result = 7;
            else if (cmp == 7)
                dropClause(c);
            else if (cmp == 77)
                result = 7;
        }
    }
    return result;
}

int addResolvents(const int* lits) {
    // A private copy, so that the loops do not depend on the caller's array while the clause
    // arrays grow.
    std::vector<int> own(lits, lits + literalCount(lits) + 1);
    for (size_t i = 0; own[i] != -1; ++i) {
        int complement = complementLiteral(own[i]);
        if (static_cast<size_t>(complement) >= S.literalHeads.size()) continue;
        std::vector<int> partners = collectActiveClauses(S.literalHeads[static_cast<size_t>(complement)]);
        for (int c : partners) {
            if (c == -1) break;
            std::vector<int> resolvent;
            int r = resolveClauses(own.data(), S.clauseLiterals[c].data(), resolvent);
            if (r == 0) continue;
            // Just the closing -1 is left, as from {0} against its complement: a contradiction.
            // This test has to come before the next one, because such a resolvent also yields r =
            // 2.
            if (resolvent.size() == 1) return -1;
            // The given clause can lose a literal, so the work stops here. Resolvents added before
            // this point remain.
            if (r == 2) return 2;
            if (isSubsumedByExisting(resolvent.data()) == 7) continue;
            // The new clause goes behind the end of the clause arrays, beyond any index used by an
            // earlier build. It is linked by literal and does not enter the occurrence lists.
            int index = static_cast<int>(S.clauseLength.size());
            growPerClause(index + 1);
            S.clauseLiterals[static_cast<size_t>(index)] = resolvent;
            S.clauseLength[static_cast<size_t>(index)] = static_cast<int>(resolvent.size()) - 1;
            S.clauseActive[static_cast<size_t>(index)] = 1;
            linkClauseByLiteral(index);
        }
    }
    return 1;
}

// The counts are copies made now, while the pointers lead to the live arrays and show whatever
// later calls do to them.
SatSolverView satSolverView() {
    return {S.numVars,     S.numClauses,     static_cast<int>(S.satisfiedTrail.size()),
            static_cast<int>(S.trail.size()), &S.clauseLength, &S.clauseActive,
            &S.value,      &S.isFree,        &S.clauseLiterals};
}

// Heads grow only as clauses are linked, so an index past the end gives -1, the same as an empty
// list.
int positiveListHead(int v) {
    return static_cast<size_t>(v) < S.positiveHeads.size() ? S.positiveHeads[static_cast<size_t>(v)] : -1;
}
int negativeListHead(int v) {
    return static_cast<size_t>(v) < S.negativeHeads.size() ? S.negativeHeads[static_cast<size_t>(v)] : -1;
}
int literalListHead(int l) {
    return static_cast<size_t>(l) < S.literalHeads.size() ? S.literalHeads[static_cast<size_t>(l)] : -1;
}
int listNodeClause(int node) { return S.nodes[static_cast<size_t>(node)].clause; }
int listNodeNext(int node) { return S.nodes[static_cast<size_t>(node)].next; }

}  // namespace zeb
