// The option settings: one plain global per option family, written by the
// driver's option walk and read by every phase.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zeb {

// ---- Answer counting, integers, reasoning and checks ----
extern int maxInt;                      // -N=; -1 while unset
extern std::vector<uint32_t> costBound; // -costbound=; UINT32_MAX: no bound on that level
extern bool costBoundGiven;
extern bool detRequested;               // -det
extern bool wellFounded;                // -wf, --well-founded
extern bool instantiateOnly;            // -instantiate
extern bool finiteCheckOn;              // -finitecheck, -nofinitecheck
extern uint32_t maxNesting;             // -maxnesting=; 0: no limit
extern uint32_t maxListLength;          // -maxlist=; 0: no limit

// ---- Output and diagnostics ----
// (outputFilter, positiveOutputFilter and satlikeOutput live in core/store.h;
// verbose and waitBeforeExit in core/errors.h.)
extern bool factsInOutput;              // -facts, -nofacts
extern bool wcTrace;                    // -wctrace
extern bool printWitness;               // --witness
extern bool silent;                     // -silent
extern bool printDepGraphsRequested;    // --depgraph
extern int statsLevel;                  // -stats 1, -stats++ 2
extern bool groundingTrace;             // -stats-grounding++
extern bool printMagicOnly;             // --print-magic

// Bits of listingRequests, one per --print-* listing.
enum LISTING_REQUEST : uint32_t {
    LIST_EDB = 1,
    LIST_IDB = 2,
    LIST_GROUND_IDB = 4,
    LIST_CONSTRAINTS = 8,
    LIST_GROUND_CONSTRAINTS = 16,
    LIST_WEAK_CONSTRAINTS = 32,
    LIST_GROUND_WEAK_CONSTRAINTS = 64,
    LIST_INTERPRETATION = 128,
};
extern uint32_t listingRequests;

// ---- Settings kept for the answer-set search ----
extern bool negativePossiblyTrue;       // --negpts, --pospts
extern int lookaheadCacheSize;          // --ptcache=
extern bool complementCounters;         // --complpt, --nocomplpt
extern int combineComplementMode;       // --combinecomplpt=
extern bool canChooseComplement;        // --canchoosecomplpt, --cannotchoosecomplpt
extern bool gusOn;                      // --GUS, --noGUS
extern bool heuristicsOn;               // -OH, -OH-
extern int MC_MODE;                     // -OMm=
extern bool partialModelCheckOn;        // -OPf, -OPf-
// (heuristicCriteria, checkHeuristicCriteria, combinedHeuristicCriteria live
// in core/store.h.)

// ---- Optimisations ----
extern bool disjunctiveMagicSetsOn;
extern bool magicSetsFinalSubsumptionOn;
extern bool optimizedMagicSetsOn;
extern bool magicSetsRequested;
extern bool subsumptionCheckOn;
extern bool basicRewritingOn;
extern bool projectionRewritingOn;
extern bool deleteFalseRulesOn;
extern bool propositionalGrounderOn;
extern int bodyReorderingLevel;         // -OGo0, -OGo1, -OGo2
extern bool semiNaiveOn;                // -OGs, -OGs-

// ---- Front-ends and planning ----
// (FRONTEND_MODE lives in core/errors.h.)
extern int DIAGNOSIS_MODE;              // 0 plain, 1 subset minimal, 2 single error, 3 minimum cost
extern int PLANNING_MODE;               // bits: 4 interactive (-FP), 2 optimistic, 1 secure; 0 for -FPc
extern int secureCheckMethod;
extern int soundCheckMethod;
extern int completeCheckMethod;
extern int planLength;
extern uint32_t minActionsPerTime;
extern uint32_t maxActionsPerTime;
extern uint32_t planCacheSize;
extern bool readStdin;                  // --

// Other names under which the grounder, the front-ends and the search know
// some of these settings.
extern int& groundingOrderMode;
extern bool& semiNaiveMode;
extern int& statisticsLevel;
extern bool& printFacts;
extern bool& silentOutput;
extern bool& lookaheadHeuristic;
extern bool& forwardPartialChecks;
extern bool& negativePtLiterals;
extern bool& useComplementCounters;
extern int& combineComplementKind;
extern int& ptCacheSize;

// The input files named on the command line, in their order.
extern std::vector<std::string> inputFiles;

// The largest unsigned 32-bit value stands for "no bound" in costBound.
inline constexpr uint32_t NO_COST_BOUND = UINT32_MAX;

// Restores every setting to its initial value (tests run many walks in one
// process).
void resetOptions();

}  // namespace zeb
