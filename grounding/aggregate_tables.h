// Shared ground sets and shared aggregate functions: each distinct ground
// set, and each function over a shared set, exists once.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "builtins/aggregate_function.h"

namespace zeb {

class SHARED_GROUND_SET_TABLE_TYPE {
public:
    const GROUND_SET& set(uint32_t index) const { return *sets_[index]; }
    uint32_t size() const { return static_cast<uint32_t>(sets_.size()); }
    // Appends a set and returns its index (interning is the grounder's).
    uint32_t append(std::unique_ptr<GROUND_SET> s) {
        sets_.push_back(std::move(s));
        return size() - 1;
    }

private:
    std::vector<std::unique_ptr<GROUND_SET>> sets_;
};

class SHARED_AGGREGATE_TABLE_TYPE {
public:
    AGGREGATEFUNCTION* function(uint32_t index) const { return functions_[index].get(); }
    uint32_t size() const { return static_cast<uint32_t>(functions_.size()); }
    uint32_t append(std::unique_ptr<AGGREGATEFUNCTION> f) {
        functions_.push_back(std::move(f));
        return size() - 1;
    }

private:
    std::vector<std::unique_ptr<AGGREGATEFUNCTION>> functions_;
};

extern SHARED_GROUND_SET_TABLE_TYPE SHARED_GROUND_SET_TABLE;
extern SHARED_AGGREGATE_TABLE_TYPE SHARED_AGGREGATE_TABLE;
extern uint32_t sharedAggregateCount;

}  // namespace zeb
