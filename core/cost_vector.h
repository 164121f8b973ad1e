// Per-level costs of weak constraints, level 1 first, in thousandths of a
// written weight. Entries are 64-bit sums, so no number of violated weak
// constraints wraps around; a level "without limit" holds COST_UNLIMITED,
// which every reachable sum stays below.
#pragma once

#include <cstdint>
#include <vector>

namespace zeb {

inline constexpr uint64_t COST_UNLIMITED = UINT64_MAX;

struct COST_VECTOR {
    std::vector<uint64_t> values;  // level L at index L - 1

    COST_VECTOR() = default;
    // `count` levels, each holding `value`. The largest 32-bit value is the
    // 32-bit spelling of "no limit" and is widened to COST_UNLIMITED.
    COST_VECTOR(uint32_t count, uint64_t value) : values(count, value == UINT32_MAX ? COST_UNLIMITED : value) {}

    uint32_t levels() const { return static_cast<uint32_t>(values.size()); }
    uint32_t count() const { return levels(); }
    uint64_t& operator[](uint32_t index) { return values[index]; }
    uint64_t operator[](uint32_t index) const { return values[index]; }

    // Adds a weight at a level (1-based); a sum that would pass the limit
    // stays just below it, so a real cost never equals "no limit".
    void add(uint32_t level, int64_t weight) { values[level - 1] = sum(values[level - 1], weight); }
    static uint64_t sum(uint64_t v, int64_t weight) {
        if (weight < 0) {
            uint64_t w = static_cast<uint64_t>(-(weight + 1)) + 1;
            return v > w ? v - w : 0;
        }
        uint64_t w = static_cast<uint64_t>(weight);
        return (COST_UNLIMITED - 1 - v < w) ? COST_UNLIMITED - 1 : v + w;
    }

    // The levels from the highest down; the first level whose entries differ
    // decides. Both take the number of levels from this vector; `other` has
    // at least as many.
    bool greater(const COST_VECTOR& other) const {
        for (uint32_t i = levels(); i-- > 0;)
            if (values[i] != other.values[i]) return values[i] > other.values[i];
        return false;
    }
    bool greaterOrEqual(const COST_VECTOR& other) const {
        for (uint32_t i = levels(); i-- > 0;)
            if (values[i] != other.values[i]) return values[i] > other.values[i];
        return true;
    }
    friend bool operator==(const COST_VECTOR& a, const COST_VECTOR& b) { return a.values == b.values; }
};

}  // namespace zeb
