// Shared ground sets and shared aggregate functions: each distinct ground
// set, and each function over a shared set, exists once.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/aggregate_function.h"
#include "core/atom.h"
#include "core/term.h"

namespace zeb {

// Ground sets by content: the same elements in the same order (value and
// atom id) are one entry. Indices are dense from 0 in order of first
// interning and never reused.
class SHARED_GROUND_SET_TABLE_TYPE {
public:
    const GROUND_SET& set(uint32_t index) const { return *sets_[index]; }
    uint32_t size() const { return static_cast<uint32_t>(sets_.size()); }
    // The index of a set equal to `s`, entered when new.
    uint32_t intern(const GROUND_SET& s);
    // Appends a set without looking for an equal one; returns its index.
    uint32_t append(std::unique_ptr<GROUND_SET> s);

private:
    std::vector<std::unique_ptr<GROUND_SET>> sets_;
    std::unordered_map<uint64_t, std::vector<uint32_t>> buckets_;  // hash -> indices
};

// Aggregate functions by (kind, shared set, lower bound, upper bound): two
// aggregates over the same undefined elements share an entry only when the
// elements already true give them the same bounds as well.
class SHARED_AGGREGATE_TABLE_TYPE {
public:
    AGGREGATEFUNCTION* function(uint32_t index) const { return functions_[index].get(); }
    uint32_t size() const { return static_cast<uint32_t>(functions_.size()); }
    // The index of the entry of f's key; a clone of f is entered when new.
    // f's ground set must be interned already.
    uint32_t intern(const AGGREGATEFUNCTION& f);
    uint32_t append(std::unique_ptr<AGGREGATEFUNCTION> f);

private:
    std::vector<std::unique_ptr<AGGREGATEFUNCTION>> functions_;
    std::unordered_map<uint64_t, std::vector<uint32_t>> buckets_;
};

extern SHARED_GROUND_SET_TABLE_TYPE SHARED_GROUND_SET_TABLE;
extern SHARED_AGGREGATE_TABLE_TYPE SHARED_AGGREGATE_TABLE;
extern uint32_t sharedAggregateCount;

// Interns the function's own ground set, sets sharedSetId and drops the own
// set; nothing when it owns none.
void internGroundSet(AGGREGATEFUNCTION& function);
// Interns the atom's own function (its ground set first, when still owned),
// sets sharedIndex and drops the own function; nothing when it owns none.
void internAggregateFunction(AGGREGATE_ATOM& atom);

}  // namespace zeb
