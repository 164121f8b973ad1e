// The names of the ground output: every distinct atom name gets a dense
// number in the order first met. Names live in a character arena of blocks
// with a fixed capacity (a name never spans two blocks), so that growing
// never copies the names already stored; the index is an open-addressing
// table whose slots carry the name's hash beside its number, so a lookup is
// one hash and a probe that touches the arena only on a hash match.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zeb {

class OutputNames {
public:
    // The number of the name and whether it is new; a new name takes the
    // next number.
    std::pair<int32_t, bool> intern(std::string_view name);
    // Appends a name that lookups do not find ("#false" as number 0).
    void appendUnindexed(std::string_view name);
    // The number of a known name, or -1.
    int32_t find(std::string_view name) const;

    std::string_view name(int32_t n) const {
        uint64_t end = ends_[n + 1];
        uint64_t previous = ends_[n];
        uint64_t block = end >> 32;
        uint64_t start = (previous >> 32) == block ? (previous & 0xffffffffu) : 0;
        return std::string_view(blocks_[block].data() + start, (end & 0xffffffffu) - start);
    }
    size_t size() const { return ends_.size() - 1; }

    static constexpr size_t blockBytes = size_t{1} << 20;

private:
    static uint64_t hashOf(std::string_view s);
    void grow();
    void append(std::string_view name);

    // The names, one after the other; a name that does not fit in the last
    // block starts a new one (at least as large as the name).
    std::vector<std::string> blocks_;
    // Where name n - 1 ends: its block in the high half, the end's offset in
    // the low half. A name starts where the one before ends, or at 0 when
    // that one is in an earlier block.
    std::vector<uint64_t> ends_{0};
    // Per slot: the name's 32-bit hash in the high half, number + 1 in the
    // low half; 0 for an empty slot.
    std::vector<uint64_t> slots_;
    size_t indexed_ = 0;
};

}  // namespace zeb
