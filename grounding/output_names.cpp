// Interning of output names in an arena with an open-addressing index.
#include "grounding/output_names.h"

#include <algorithm>
#include <cstring>

namespace zeb {

uint64_t OutputNames::hashOf(std::string_view s) {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ s.size();
    const char* p = s.data();
    size_t n = s.size();
    while (n >= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
        p += 8;
        n -= 8;
    }
    uint64_t w = 0;
    std::memcpy(&w, p, n);
    h = (h ^ w) * 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 29;
    h *= 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 32);
}

void OutputNames::grow() {
    std::vector<uint64_t> slots(slots_.empty() ? 1024 : slots_.size() * 2, 0);
    size_t mask = slots.size() - 1;
    for (uint64_t slot : slots_) {
        if (slot == 0) continue;
        size_t i = (slot >> 32) & mask;
        while (slots[i] != 0) i = (i + 1) & mask;
        slots[i] = slot;
    }
    slots_.swap(slots);
}

int32_t OutputNames::find(std::string_view name) const {
    if (slots_.empty()) return -1;
    uint32_t h = static_cast<uint32_t>(hashOf(name));
    size_t mask = slots_.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
        uint64_t slot = slots_[i];
        if (slot == 0) return -1;
        int32_t n = static_cast<int32_t>(slot & 0xffffffffu) - 1;
        if ((slot >> 32) == h && this->name(n) == name) return n;
    }
}

std::pair<int32_t, bool> OutputNames::intern(std::string_view name) {
    if ((indexed_ + 1) * 4 > slots_.size() * 3) grow();
    uint32_t h = static_cast<uint32_t>(hashOf(name));
    size_t mask = slots_.size() - 1;
    size_t i = h & mask;
    for (;; i = (i + 1) & mask) {
        uint64_t slot = slots_[i];
        if (slot == 0) break;
        int32_t n = static_cast<int32_t>(slot & 0xffffffffu) - 1;
        if ((slot >> 32) == h && this->name(n) == name) return {n, false};
    }
    int32_t n = static_cast<int32_t>(size());
    append(name);
    slots_[i] = (static_cast<uint64_t>(h) << 32) | static_cast<uint32_t>(n + 1);
    ++indexed_;
    return {n, true};
}

void OutputNames::appendUnindexed(std::string_view name) { append(name); }

void OutputNames::append(std::string_view name) {
    if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < name.size()) {
        blocks_.emplace_back();
        blocks_.back().reserve(std::max(blockBytes, name.size()));
    }
    std::string& block = blocks_.back();
    block += name;
    ends_.push_back((static_cast<uint64_t>(blocks_.size() - 1) << 32) | block.size());
}

}  // namespace zeb
