// Definitions of the option settings with their initial values.
#include "core/settings.h"

#include "core/errors.h"
#include "core/store.h"

namespace zeb {

// Holds the option settings as plain globals, each with the value it has when no option changes
// it. Some are also reachable under a second name through references, so a write through either
// name is seen through both. resetOptions puts the starting values back by assigning them one by
// one, which means each default is written twice and both places must agree.
int maxInt = -1;
std::vector<uint32_t> costBound;
bool costBoundGiven = false;
bool detRequested = false;
bool wellFounded = false;
bool instantiateOnly = false;
bool finiteCheckOn = true;
uint32_t maxNesting = 0;
uint32_t maxListLength = 0;

bool factsInOutput = true;
bool wcTrace = false;
bool printWitness = false;
bool silent = false;
bool printDepGraphsRequested = false;
int statsLevel = 0;
bool groundingTrace = false;
bool printMagicOnly = false;
// A bit set of LISTING_REQUEST values: 5 asks for LIST_EDB (1) and LIST_GROUND_IDB (4). Zero asks
// for no listing.
uint32_t listingRequests = 0;

bool negativePossiblyTrue = true;
int lookaheadCacheSize = 5;
bool complementCounters = true;
int combineComplementMode = 0;
bool canChooseComplement = true;
bool gusOn = true;
bool heuristicsOn = true;
int MC_MODE = 0;
bool partialModelCheckOn = true;

bool disjunctiveMagicSetsOn = true;
bool magicSetsFinalSubsumptionOn = false;
bool optimizedMagicSetsOn = false;
bool magicSetsRequested = false;
bool subsumptionCheckOn = false;
bool basicRewritingOn = true;
bool projectionRewritingOn = true;
bool deleteFalseRulesOn = true;
bool propositionalGrounderOn = true;
int bodyReorderingLevel = 2;
bool semiNaiveOn = true;

int DIAGNOSIS_MODE = 0;
int PLANNING_MODE = 0;
int secureCheckMethod = 0;
int soundCheckMethod = -1;
int completeCheckMethod = -1;
int planLength = -1;
uint32_t minActionsPerTime = 0;
uint32_t maxActionsPerTime = 0;
uint32_t planCacheSize = 10000;
bool readStdin = false;

// From here on the names are references, not copies. They have no storage to reset, and
// resetOptions covers them by assigning the variables they are bound to.
int& groundingOrderMode = bodyReorderingLevel;
bool& semiNaiveMode = semiNaiveOn;
int& statisticsLevel = statsLevel;
bool& printFacts = factsInOutput;
bool& silentOutput = silent;
bool& lookaheadHeuristic = heuristicsOn;
bool& forwardPartialChecks = partialModelCheckOn;
bool& negativePtLiterals = negativePossiblyTrue;
bool& useComplementCounters = complementCounters;
int& combineComplementKind = combineComplementMode;
int& ptCacheSize = lookaheadCacheSize;

std::vector<std::string> inputFiles;

// A setting added above needs a line here too, or its value from one option walk would leak into
// the next. Calling this twice does no harm.
void resetOptions() {
    maxInt = -1;
    // The bounds and the flag saying they were given are reset together so that they stay
    // consistent.
    costBound.clear();
    costBoundGiven = detRequested = wellFounded = instantiateOnly = false;
    finiteCheckOn = true;
    maxNesting = maxListLength = 0;
    // Both filters are defined with the program store but count as options, so they are emptied
    // here; the store's rules and facts are not touched.
    outputFilter.clear();
    positiveOutputFilter.clear();
    factsInOutput = true;
    satlikeOutput = wcTrace = printWitness = silent = printDepGraphsRequested = false;
    verbose = 0;
    statsLevel = 0;
    groundingTrace = printMagicOnly = false;
    listingRequests = 0;
    negativePossiblyTrue = complementCounters = canChooseComplement = gusOn = heuristicsOn = true;
    partialModelCheckOn = true;
    lookaheadCacheSize = 5;
    combineComplementMode = MC_MODE = 0;
    heuristicCriteria.clear();
    checkHeuristicCriteria.clear();
    combinedHeuristicCriteria.clear();
    disjunctiveMagicSetsOn = basicRewritingOn = projectionRewritingOn = deleteFalseRulesOn = true;
    propositionalGrounderOn = semiNaiveOn = true;
    magicSetsFinalSubsumptionOn = optimizedMagicSetsOn = magicSetsRequested = subsumptionCheckOn = false;
    bodyReorderingLevel = 2;
    // The three modes go back to 0 together, so no front-end choice outlives the reset.
    FRONTEND_MODE = DIAGNOSIS_MODE = PLANNING_MODE = 0;
    secureCheckMethod = 0;
    soundCheckMethod = completeCheckMethod = -1;
    planLength = -1;
    minActionsPerTime = maxActionsPerTime = 0;
    planCacheSize = 10000;
    readStdin = waitBeforeExit = false;
    inputFiles.clear();
}

}  // namespace zeb
