// The look-ahead DPLL solver that decides the minimality checks: the check
// program's rules and constraints are read as clauses over the candidate atoms,
// and a satisfying assignment is an unfounded set.
//
// Variables are numbered 0 .. numVars-1 by ascending atom id; the positive
// literal of v is v, the negative one v + numVars. Clause state is kept as
// counters (the number of literals not false, an active flag) with trails for
// undo. The arrays live for the process and grow as a call needs them; the
// solver is not reentrant.
#pragma once

#include <cstdint>
#include <vector>

#include "core/ground_program.h"

namespace zeb {

// Whether the clauses of the rules (head atoms positive, every body literal
// negative) and constraints (every body literal negative) are satisfiable.
// When they are and `model` is given, model[a] is 1 for every atom of the set
// that is true in the found assignment and 0 for every other atom id below
// groundAtomCount.
bool solveClauses(const std::vector<GROUND_RULE>& rules, const std::vector<GROUND_CONSTRAINT>& constraints,
                  const std::vector<uint8_t>& set, std::vector<uint8_t>* model);

// The steps of a call, usable on their own once a database is built.
// 1, or -1 when a clause has no literals or the initial propagation conflicts.
int buildClauseDatabase(const std::vector<GROUND_RULE>& rules, const std::vector<GROUND_CONSTRAINT>& constraints,
                        const std::vector<uint8_t>& set, std::vector<int>& atomToVariable);
int propagateUnits();
int satBacktrack();
int chooseBranchVariable();
int lookAheadVariable(int v);
int lookAheadWidened(int v);
int lookAheadAllFree(int v);
int lookAheadPlain(int v);
int lookAheadPropagate();
void undoLookAhead(int trailTop, int shortenedTop);
int secondLevelLookAhead(int shortenedTop);
int tryTrueInLookAhead(int w);
int tryFalseInLookAhead(int w);
// Lists are -1-terminated clause index arrays.
int shortenClauses(const int* list);
void shortenClausesNoCheck(const int* list);
void resetSolverState();
void writeSolutionFile(int count);

// Further operations over the database.
int runDpll();
bool allClausesSatisfied();
void satisfyClauses(const int* list);
void shortenClausesForLookAhead(const int* list);
int shortenClausesForLookAheadChecked(const int* list);
bool compareByVariable(int a, int b);
int complementLiteral(int l);
int variableWeight(int v);
bool passesReductionGate(int shortenedTop);
int countNegativeOccurrences(int v);
int countPositiveOccurrences(int v);
struct CandidateRecord {
    int variable = -1;
    int weight = 0;
    CandidateRecord* next = nullptr;
};
CandidateRecord* nextCandidateRecord();
void insertBestCandidate(int v);
const CandidateRecord* bestCandidates();
void clearBestCandidates();

// Clause lists by literal, with subsumption and resolution over them.
int allocListNode();
void freeListNodes();
void linkClause(int c);
void unlinkClause(int c);
void linkClauseByLiteral(int c);
void unlinkClauseByLiteral(int c);
std::vector<int> collectActiveClauses(int firstNode);
int compareClauses(const int* a, const int* b);
int resolveClauses(const int* a, const int* b, std::vector<int>& out);
int isSubsumedByExisting(const int* lits);
int removeSubsumedClauses(const int* lits);
int addResolvents(const int* lits);

// Read access to the solver state, for tests and the list operations.
struct SatSolverView {
    int numVars;
    int numClauses;
    int satisfiedCount;
    int trailSize;
    const std::vector<int>* clauseLength;
    const std::vector<int>* clauseActive;
    const std::vector<int>* value;
    const std::vector<int>* isFree;
    const std::vector<std::vector<int>>* clauseLiterals;
};
SatSolverView satSolverView();
// Heads of the three clause lists: the positive- or negative-literal list of
// variable v (negative: by the negative literal), and the list of literal l.
int positiveListHead(int v);
int negativeListHead(int v);
int literalListHead(int l);
int listNodeClause(int node);
int listNodeNext(int node);

}  // namespace zeb
