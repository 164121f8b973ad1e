// Aggregate functions as the data model holds them: what the reader parsed of
// an aggregate (its terms and conjunction) and the bookkeeping the grounder
// needs to decide it (its ground set of undefined elements and the bounds of
// its value). The five kinds implement it in builtins/aggregate_kinds.h.
#pragma once

#include <climits>
#include <cstdint>
#include <list>
#include <memory>
#include <string_view>
#include <vector>

#include "core/atom.h"
#include "core/term.h"

namespace zeb {

enum AGGREGATE_KIND : int32_t {
    AGGR_ANY = 0,
    AGGR_AVG = 1,
    AGGR_COUNT = 2,
    AGGR_MAX = 3,
    AGGR_MIN = 4,
    AGGR_SUM = 5,
    AGGR_TIMES = 6,
};

// The name of a kind ("#count", ...); empty for a kind without name.
std::string_view aggregateKindName(int32_t kind);

struct GROUND_SET_ELEMENT {
    TERM value;
    uint32_t atomId = 0;  // the undefined ground atom that contributes the value
};

// Elements in the order the grounder found them.
struct GROUND_SET {
    std::vector<GROUND_SET_ELEMENT> elements;
    int32_t count = 0;
};

// What the grammar's aggregate production builds from #f{ terms : body }.
struct AGGREGATE_SPEC {
    int32_t kind = AGGR_COUNT;
    std::vector<TERM> terms;
    CONJUNCTION conjunction;
    const GROUND_SET* elements = nullptr;
};

// The state of one aggregate: what it ranges over, the ground set the grounder
// fills, and the bounds of its value given the elements known so far.
//
// The bounds are 32-bit; every update is computed in 64 bits and saturated
// into that range, so an aggregate over large values never wraps around.
class AGGREGATEFUNCTION {
public:
    std::vector<TERM> terms;
    CONJUNCTION conjunction;
    int32_t sharedSetId = 0;
    std::unique_ptr<GROUND_SET> groundSet;
    int32_t lowerBound = 0;
    int32_t upperBound = 0;
    int32_t kind = AGGR_COUNT;

    explicit AGGREGATEFUNCTION(const AGGREGATE_SPEC& spec);
    AGGREGATEFUNCTION(const AGGREGATEFUNCTION& other);
    AGGREGATEFUNCTION& operator=(const AGGREGATEFUNCTION&) = delete;
    virtual ~AGGREGATEFUNCTION();

    // A copy of the class chosen by kind; null for a kind without class.
    std::unique_ptr<AGGREGATEFUNCTION> clone() const;
    // 0 when equal in conjunction, terms, ground set and lower bound.
    int compare(const AGGREGATEFUNCTION& other) const;
    // The ground set: own, else the shared entry; null when there is neither.
    const GROUND_SET* effectiveGroundSet() const;
    static const GROUND_SET& sharedGroundSet(const AGGREGATEFUNCTION& f);

    virtual void reset() {}
    virtual void addPossibleValue(const TERM&) {}
    virtual void setTruth(const TERM&, bool) {}
    virtual void addTrueElement(const TERM& v) {
        setTruth(v, true);
        addPossibleValue(v);
    }
    virtual void addUndefinedElement(const TERM& v) { addPossibleValue(v); }
    virtual void finalize() {}
    virtual bool hasNoValue() const { return false; }
    virtual int32_t getMaxPossible() const { return 0; }
    virtual int32_t getMaxTrue() const { return 0; }
    virtual int32_t getMinPossible() const { return 0; }
    virtual int32_t getMinTrue() const { return 0; }
    virtual void setMaxPossible(int32_t) {}
    virtual void setMaxTrue(int32_t) {}
    virtual void setMinPossible(int32_t) {}
    virtual void setMinTrue(int32_t) {}
    // Appends the candidate values of an assignment aggregate; the base gives
    // every integer from `from` up to upperBound, ascending.
    virtual void enumerateValues(std::list<int32_t>& out, int32_t from) const;

protected:
    // Copy of this object's concrete class; the base has none.
    virtual std::unique_ptr<AGGREGATEFUNCTION> cloneByKind() const { return nullptr; }
    // The integer of an element's value; any other value ends the run.
    int32_t integerOf(const TERM& value) const;
    bool groundSetEmpty() const;
};

// Reports an element value that is not an integer for an aggregate of the
// given kind and ends the run with status 1.
[[noreturn]] void reportNonIntegerAggregate(int32_t kind);

}  // namespace zeb
