// The evaluation order of a body for the matcher: which literal is visited
// when, which recursive literal reads I, Delta or both in the current
// semi-naive variant, and where each variable first gets its value.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "core/atom.h"

namespace zeb {

class PREDICATE_STATISTICS;

// Where the candidates of a positive literal come from.
enum LITERAL_SOURCE : uint8_t { SOURCE_I = 0, SOURCE_DELTA = 1, SOURCE_I_AND_DELTA = 2 };

// The grounder's per-predicate counters that the ordering reads.
struct GROUNDING_COUNTS {
    const std::vector<uint32_t>* atomsInI = nullptr;
    const std::vector<int32_t>* atomsInDelta = nullptr;  // null for constraints
    const std::vector<uint8_t>* complete = nullptr;
    const std::vector<uint8_t>* allTrue = nullptr;
    PREDICATE_STATISTICS* statistics = nullptr;
};

// Order of one body for one rule in one iteration, or for one constraint.
// Construction:
//   1. classify the literals (recursive, source, builtins, aggregates) and
//      count variable occurrences;
//   2. place the positive literals by increasing size (loose literals last),
//      the negated ones after them in written order;
//   3. under -OGo2, reorder greedily by binding class and estimated cost;
//   4. compute binding positions.
class ORDERED_BODY {
public:
    ORDERED_BODY(const CONJUNCTION& body, const GROUNDING_COUNTS& counts, bool nonRecursive, int iteration);

    const LITERAL& literalAt(uint32_t i) const { return (*body_)[order[i]]; }
    uint32_t writtenAt(uint32_t i) const { return order[i]; }
    LITERAL_SOURCE sourceAt(uint32_t i) const { return static_cast<LITERAL_SOURCE>(source[order[i]]); }
    bool isFinished() const;
    void nextSemiNaiveVariant();
    void orderBody();
    void computeBindingPositions();
    void collectGlobalVariables();

    uint32_t literalSize(uint32_t written) const;
    bool isLooseLiteral(const LITERAL& l) const;
    bool isRecursiveLiteral(const LITERAL& l) const;
    int classifyLiteral(const LITERAL& l, const std::vector<uint8_t>& bound) const;
    bool isAggregateReady(const LITERAL& l, const std::vector<uint8_t>& bound) const;
    // A blocked assignment aggregate whose set can still change: the matcher
    // enumerates its candidate values instead of computing one value.
    bool enumeratesValues(const LITERAL& l) const;
    // 0: does not enumerate; 1: enumerates, but its set reads another
    // variable that is still unbound; 2: can enumerate now.
    int enumerationRank(const LITERAL& l, const std::vector<uint8_t>& bound) const;
    void swapPositions(uint32_t a, uint32_t b);
    // "Ordered Body:" trace lines.
    void print(std::string& out) const;

    const CONJUNCTION* body_;
    GROUNDING_COUNTS counts;
    std::vector<uint32_t> order;     // evaluation position -> written position
    bool nonRecursive;
    std::vector<uint8_t> recursive;  // by written position
    std::vector<uint8_t> source;     // by written position
    std::vector<uint32_t> position;  // written -> evaluation position
    int deltaLiteral = -1;
    uint32_t lastRecursive = 0;
    uint32_t positiveCount = 0;
    uint32_t size = 0;
    uint32_t maxVariable = 0;
    std::vector<uint32_t> occurrences;  // by variable number
    uint32_t deltaSize = 0;
    uint32_t looseCount = 0;
    std::vector<int32_t> bindingPosition;  // by variable number
    bool emptyVariant = false;
    bool exhausted = false;
    int aggregateState = 0;
    int builtinState = 0;
    std::vector<std::set<uint32_t>> globalVariables;  // by written position

private:
    void countVariables(const TERM& t);
    void moveFrontward(uint32_t evalPos, uint32_t size);
    void moveBackward(uint32_t evalPos, uint32_t size);
    void moveToFront(uint32_t evalPos);
    void placeAssignmentsFirst();
    bool usesOrder() const;
};

// Variables of a term at every depth, in order of occurrence.
void termVariables(const TERM& t, std::vector<uint32_t>& out);
// All variables of a literal (an aggregate: its global variables).
void literalVariables(const ORDERED_BODY& body, uint32_t written, std::vector<uint32_t>& out);

}  // namespace zeb
