// Aggregate functions: what the reader parsed of an aggregate (its terms and
// conjunction) and the bookkeeping the grounder needs to decide it (its ground
// set of undefined elements and the bounds of its value).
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

// #count: lowerBound counts the true elements, upperBound all of them.
class COUNTFUNCTION : public AGGREGATEFUNCTION {
public:
    using AGGREGATEFUNCTION::AGGREGATEFUNCTION;
    COUNTFUNCTION(const COUNTFUNCTION&) = default;

    void reset() override;
    void addPossibleValue(const TERM&) override;
    void setTruth(const TERM&, bool truth) override;

protected:
    std::unique_ptr<AGGREGATEFUNCTION> cloneByKind() const override;
};

// #sum: lowerBound is the sum of the true values plus the negative undefined
// ones, upperBound the sum of all non-negative values, true or undefined.
// Both are kept exactly in 64 bits and published saturated.
class SUMFUNCTION : public AGGREGATEFUNCTION {
public:
    // The sum of the absolute values of the negative undefined values.
    int64_t negativeUndefinedSum = 0;

    using AGGREGATEFUNCTION::AGGREGATEFUNCTION;
    // A copy restarts negativeUndefinedSum at 0.
    SUMFUNCTION(const SUMFUNCTION& other);

    // Clears every running total, negativeUndefinedSum included.
    void reset() override;
    void addPossibleValue(const TERM& v) override;
    void setTruth(const TERM& v, bool truth) override;
    void addTrueElement(const TERM& v) override;
    void addUndefinedElement(const TERM& v) override;
    // The sum of the true values, then each distinct sum of it with a
    // non-empty subset of the ground set's values, depth first.
    void enumerateValues(std::list<int32_t>& out, int32_t from) const override;

protected:
    std::unique_ptr<AGGREGATEFUNCTION> cloneByKind() const override;

private:
    int64_t exactLower() const;
    int64_t exactUpper() const;
    void addToLower(int64_t v);
    void addToUpper(int64_t v);

    // The unsaturated bounds; authoritative only while the published bound
    // sits at a limit of the 32-bit range.
    int64_t lowerSum_ = 0;
    int64_t upperSum_ = 0;
};

// #times: true values accumulate in trueProduct until finalize; upperBound is
// the product of the positive values, 0 once a true value is 0.
class TIMESFUNCTION : public AGGREGATEFUNCTION {
public:
    int32_t trueProduct = 1;

    using AGGREGATEFUNCTION::AGGREGATEFUNCTION;
    TIMESFUNCTION(const TIMESFUNCTION&) = default;

    void reset() override;
    void addPossibleValue(const TERM& v) override;
    void setTruth(const TERM& v, bool truth) override;
    void finalize() override;

protected:
    std::unique_ptr<AGGREGATEFUNCTION> cloneByKind() const override;
};

// #max: lowerBound is the largest true value, upperBound the largest value of
// any element; INT32_MIN stands for "none".
class MAXFUNCTION : public AGGREGATEFUNCTION {
public:
    int32_t maxPossible = INT32_MIN;
    int32_t maxTrue = INT32_MIN;

    using AGGREGATEFUNCTION::AGGREGATEFUNCTION;
    MAXFUNCTION(const MAXFUNCTION&) = default;

    void reset() override;
    void addPossibleValue(const TERM& v) override;
    void setTruth(const TERM& v, bool truth) override;
    bool hasNoValue() const override;
    int32_t getMaxPossible() const override { return maxPossible; }
    int32_t getMaxTrue() const override { return maxTrue; }
    void setMaxPossible(int32_t v) override { maxPossible = v; }
    void setMaxTrue(int32_t v) override { maxTrue = v; }
    // `from`, unless it is "none" and there are elements, then each distinct
    // element value in ground-set order.
    void enumerateValues(std::list<int32_t>& out, int32_t from) const override;

protected:
    std::unique_ptr<AGGREGATEFUNCTION> cloneByKind() const override;

private:
    void recompute();
};

// #min: upperBound is the smallest true value, lowerBound the smallest value
// of any element; minPossible INT32_MIN and minTrue INT32_MAX mean "none".
class MINFUNCTION : public AGGREGATEFUNCTION {
public:
    int32_t minPossible = INT32_MIN;
    int32_t minTrue = INT32_MAX;

    using AGGREGATEFUNCTION::AGGREGATEFUNCTION;
    MINFUNCTION(const MINFUNCTION&) = default;

    void reset() override;
    void addPossibleValue(const TERM& v) override;
    void setTruth(const TERM& v, bool truth) override;
    bool hasNoValue() const override;
    int32_t getMinPossible() const override { return minPossible; }
    int32_t getMinTrue() const override { return minTrue; }
    void setMinPossible(int32_t v) override { minPossible = v; }
    void setMinTrue(int32_t v) override { minTrue = v; }
    void enumerateValues(std::list<int32_t>& out, int32_t from) const override;

protected:
    std::unique_ptr<AGGREGATEFUNCTION> cloneByKind() const override;

private:
    void recompute();
};

// Creates the function object of the given AGGREGATE_SPEC's kind in its initial state; null
// for "#any", "#avg" and kinds without class.
std::unique_ptr<AGGREGATEFUNCTION> makeAggregateFunction(const AGGREGATE_SPEC& spec);

// Reports an element value that is not an integer for an aggregate of the
// given kind and ends the run with status 1.
[[noreturn]] void reportNonIntegerAggregate(int32_t kind);

}  // namespace zeb
