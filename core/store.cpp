// Definitions of the global program store, in construction order. Keeping
// them in one translation unit fixes that order, and so the reverse order in
// which they are destroyed at exit.
#include "core/store.h"

#include <iostream>

#include "core/rule_runs.h"

namespace zeb {

static const std::ios_base::Init streamsFirst;

TEXT_TABLE CONSTANT_TABLE;
INTEGER_NAMES_TABLE INTEGER_TABLE;
COMPLEX_NAMES_TABLE COMPLEX_TERM_TABLE;
TEXT_TABLE FUNCTOR_TABLE;
PREDICATE_TABLE_TYPE PREDICATE_TABLE;
SHARED_GROUND_SET_TABLE_TYPE SHARED_GROUND_SET_TABLE;
SHARED_AGGREGATE_TABLE_TYPE SHARED_AGGREGATE_TABLE;
uint32_t sharedAggregateCount = 0;
GROUND_ATOM_TABLE_TYPE GROUND_ATOM_TABLE;
bool groundAtomTableFrozen = false;
uint64_t groundAtomCount = 0;

std::vector<RULE> programRules;
RULE_RUNS programRuleRuns;
std::vector<CONSTRAINT> programConstraints;
std::vector<WEAK_CONSTRAINT> programWeakConstraints;
std::vector<GROUND_RULE> groundRules;
std::vector<GROUND_CONSTRAINT> groundConstraints;
std::vector<GROUND_WEAK_CONSTRAINT> groundWeakConstraints;
std::vector<GROUND_WEAK_CONSTRAINT> fixedWeakConstraints;
uint32_t maxWeakConstraintLevel = 0;
PARTIAL_INTERPRETATION globalInterpretation;
PREDICATE_ATOM_SETS edbFacts;
std::unique_ptr<CONJUNCTION> queryConjunction;

std::set<std::string> outputFilter;
std::set<std::string> positiveOutputFilter;
std::vector<uint32_t> heuristicCriteria;
std::vector<uint32_t> checkHeuristicCriteria;
std::vector<uint32_t> combinedHeuristicCriteria;
const std::string outputSeparator = " ";
VARIABLE_TABLE statementVariables;
std::set<uint32_t> trueNegatedPredicates;
std::unordered_map<std::string, TERM> namedConstantTable{11};
std::list<LITERAL> pendingBuiltinLiterals;

char variablePrefix = '_';
bool satlikeOutput = false;
bool objectsUsed = false;

}  // namespace zeb
