// The five aggregate functions "#count", "#sum", "#times", "#max" and "#min":
// how each one moves its bounds as elements arrive.
#pragma once

#include <climits>
#include <cstdint>
#include <list>
#include <memory>

#include "core/aggregate_function.h"
#include "core/term.h"

namespace zeb {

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

}  // namespace zeb
