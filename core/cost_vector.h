// Per-level costs of weak constraints, level 1 first.
#pragma once

#include <cstdint>
#include <vector>

namespace zeb {

struct COST_VECTOR {
    std::vector<uint32_t> levels;

    COST_VECTOR() = default;
    COST_VECTOR(uint32_t count, uint32_t value) : levels(count, value) {}
    uint32_t count() const { return static_cast<uint32_t>(levels.size()); }
};

}  // namespace zeb
