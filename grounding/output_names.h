// The names of the ground output: every distinct atom name gets a dense
// number in the order first met. Names live in one character arena; the
// index is an open-addressing table whose slots carry the name's hash beside
// its number, so a lookup is one hash and a probe that touches the arena
// only on a hash match.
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
        return std::string_view(text_).substr(offsets_[n], offsets_[n + 1] - offsets_[n]);
    }
    size_t size() const { return offsets_.size() - 1; }

private:
    static uint64_t hashOf(std::string_view s);
    void grow();

    std::string text_;                   // all names, one after the other
    std::vector<uint64_t> offsets_{0};   // name n is text_[offsets_[n], offsets_[n+1])
    // Per slot: the name's 32-bit hash in the high half, number + 1 in the
    // low half; 0 for an empty slot.
    std::vector<uint64_t> slots_;
    size_t indexed_ = 0;
};

}  // namespace zeb
