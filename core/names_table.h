// Interning tables: each distinct key gets a dense index, handed out from 0 in
// insertion order and never reused. Lookup is one hash probe; turning an index
// back into its key is a vector access.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zeb {

// Result of an insert or a find: the key's index and whether it was inserted
// (for insert) or found (for find).
struct NameLookup {
    uint64_t index = 0;
    bool ok = false;
};

// Generic interning table. Keys are kept in a deque so that references to them
// stay valid while the table grows; the hash index refers to those keys.
template <class Key, class Hash = std::hash<Key>, class Eq = std::equal_to<Key>>
class NAMES_TABLE {
public:
    NameLookup insert(const Key& key) {
        auto [it, inserted] = map_.try_emplace(key, nextIndex_);
        if (inserted) {
            entries_.push_back(&it->first);
            ++nextIndex_;
        }
        return {it->second, inserted};
    }

    NameLookup find(const Key& key) const {
        auto it = map_.find(key);
        if (it == map_.end()) return {0, false};
        return {it->second, true};
    }

    const Key& operator[](uint64_t index) const { return *entries_[index]; }
    uint64_t size() const { return nextIndex_; }
    uint64_t nextIndex() const { return nextIndex_; }

private:
    std::unordered_map<Key, uint64_t, Hash, Eq> map_;  // node-based: keys never move
    std::vector<const Key*> entries_;
    uint64_t nextIndex_ = 0;
};

// The home slot of an integer key in an open-addressing table of mask + 1
// slots (a power of two): a multiplicative hash, whose high bits mix all of
// the key's bits.
inline size_t integerSlot(int32_t key, size_t mask) {
    return static_cast<size_t>((static_cast<uint64_t>(static_cast<uint32_t>(key)) * 0x9E3779B97F4A7C15ull) >> 32) &
           mask;
}

// Integer-keyed table: the values by index in one vector. Values from 0 up
// to a bound that follows the table's size find their index in a direct
// array (neighbouring values, the common case, touch neighbouring memory);
// every other value goes through an open-addressing index of index + 1 per
// slot (0 empty). An entry costs a few bytes instead of a node.
class INTEGER_NAMES_TABLE {
public:
    NameLookup insert(int32_t key) {
        // A value met before within the direct array costs one load (the
        // grounder's arithmetic results, mostly).
        if (static_cast<uint32_t>(key) < direct_.size()) {
            uint32_t s = direct_[static_cast<uint32_t>(key)];
            if (s != 0) return {s - 1, false};
        }
        return insertNew(key);
    }

    NameLookup find(int32_t key) const {
        if (key >= 0 && static_cast<uint64_t>(key) < direct_.size()) {
            uint32_t s = direct_[static_cast<size_t>(key)];
            return s == 0 ? NameLookup{0, false} : NameLookup{s - 1, true};
        }
        if (slots_.empty()) return {0, false};
        size_t mask = slots_.size() - 1;
        for (size_t i = integerSlot(key, mask);; i = (i + 1) & mask) {
            uint32_t s = slots_[i];
            if (s == 0) return {0, false};
            if (values_[s - 1] == key) return {s - 1, true};
        }
    }

    int32_t operator[](uint64_t index) const { return values_[index]; }
    uint64_t size() const { return values_.size(); }
    uint64_t nextIndex() const { return values_.size(); }

private:
    // The rest of insert: a value outside the direct array or not met yet.
    NameLookup insertNew(int32_t key) {
        if (key >= 0 && static_cast<uint64_t>(key) >= direct_.size() && static_cast<uint64_t>(key) < directLimit())
            widenDirect(static_cast<uint64_t>(key));
        if (key >= 0 && static_cast<uint64_t>(key) < direct_.size()) {
            uint32_t& s = direct_[static_cast<size_t>(key)];
            if (s != 0) return {s - 1, false};
            values_.push_back(key);
            s = static_cast<uint32_t>(values_.size());
            return {values_.size() - 1, true};
        }
        if ((hashed_ + 1) * 2 > slots_.size()) rehash(slots_.empty() ? 1024 : slots_.size() * 2);
        size_t mask = slots_.size() - 1;
        for (size_t i = integerSlot(key, mask);; i = (i + 1) & mask) {
            uint32_t s = slots_[i];
            if (s == 0) {
                values_.push_back(key);
                slots_[i] = static_cast<uint32_t>(values_.size());
                ++hashed_;
                return {values_.size() - 1, true};
            }
            if (values_[s - 1] == key) return {s - 1, false};
        }
    }

    // The direct array stays within a few words per value interned.
    uint64_t directLimit() const { return std::max<uint64_t>(4096, 4 * (values_.size() + 1)); }
    bool isDirect(int32_t key) const { return key >= 0 && static_cast<uint64_t>(key) < direct_.size(); }
    // Makes the direct array reach key; values that it now covers leave the
    // hashed index.
    void widenDirect(uint64_t key) {
        size_t size = std::max<size_t>(direct_.size() * 2, 4096);
        while (size <= key) size *= 2;
        size = static_cast<size_t>(std::min<uint64_t>(size, std::max<uint64_t>(directLimit(), key + 1)));
        direct_.resize(size, 0);
        if (hashed_ == 0) return;
        for (size_t k = 0; k < values_.size(); ++k)
            if (isDirect(values_[k])) direct_[static_cast<size_t>(values_[k])] = static_cast<uint32_t>(k + 1);
        rehash(slots_.size());
    }
    // Rebuilds the hashed index with the values outside the direct array.
    void rehash(size_t size) {
        std::vector<uint32_t> slots(size, 0);
        size_t mask = slots.size() - 1;
        hashed_ = 0;
        for (size_t k = 0; k < values_.size(); ++k) {
            if (isDirect(values_[k])) continue;
            size_t i = integerSlot(values_[k], mask);
            while (slots[i] != 0) i = (i + 1) & mask;
            slots[i] = static_cast<uint32_t>(k + 1);
            ++hashed_;
        }
        slots_.swap(slots);
    }

    std::vector<int32_t> values_;
    std::vector<uint32_t> direct_;  // value -> index + 1, 0 when absent
    std::vector<uint32_t> slots_;
    size_t hashed_ = 0;
};

// Text-keyed table. A key ends at its first NUL byte, as C texts do.
// The texts sit one after another in blocks that never move (each text
// followed by a NUL), found by index through their end positions; the
// lookup is an open-addressing table of key references with the low half of
// each key's hash beside the text, so that an entry costs its text and a few
// words (a front-end makes a predicate or constant per input line).
class TEXT_TABLE {
public:
    NameLookup insert(std::string_view key) {
        key = clip(key);
        const uint32_t hash = hashOf(key);
        size_t slot = probe(key, hash);
        if (slots_[slot] != 0) return {indexOfKey(slots_[slot] - 1), false};
        uint64_t index = size();
        append(key);
        hashes_.push_back(hash);
        slots_[slot] = static_cast<uint32_t>(index + 1);
        if (++used_ * 2 > slots_.size()) rehash(slots_.size() * 2);
        return {index, true};
    }

    NameLookup find(std::string_view key) const {
        key = clip(key);
        uint32_t ref = slots_[probe(key, hashOf(key))];
        if (ref == 0) return {0, false};
        return {indexOfKey(ref - 1), true};
    }

    // Enters key as a second name of an existing index and makes it that
    // index's name (used when internal predicates are renamed); a key that
    // named another index names this one from now on.
    void rename(uint64_t index, std::string_view key) {
        key = clip(key);
        const uint32_t hash = hashOf(key);
        const uint32_t ref = RENAMED | static_cast<uint32_t>(renamedTexts_.size());
        renamedTexts_.emplace_back(key);
        renamedIndex_.push_back(index);
        renamedHashes_.push_back(hash);
        size_t slot = probe(key, hash);
        const bool fresh = slots_[slot] == 0;
        slots_[slot] = ref + 1;
        if (renameOf_.size() <= index) renameOf_.resize(index + 1, 0);
        renameOf_[index] = ref + 1;
        if (fresh && ++used_ * 2 > slots_.size()) rehash(slots_.size() * 2);
    }

    // The name of an index; the view stays valid for the table's life and
    // is followed by a NUL.
    std::string_view operator[](uint64_t index) const {
        if (index < renameOf_.size() && renameOf_[index] != 0) return renamedTexts_[(renameOf_[index] - 1) & ~RENAMED];
        return text(index);
    }
    uint64_t size() const { return ends_.size() - 1; }
    uint64_t nextIndex() const { return size(); }

private:
    // A key reference is an index, or RENAMED and a position among the
    // names that rename() entered.
    static constexpr uint32_t RENAMED = 0x80000000u;

    static std::string_view clip(std::string_view key) {
        auto nul = key.find('\0');
        return nul == std::string_view::npos ? key : key.substr(0, nul);
    }
    static uint32_t hashOf(std::string_view key) {
        return static_cast<uint32_t>(std::hash<std::string_view>()(key));
    }
    std::string_view keyText(uint32_t ref) const {
        return (ref & RENAMED) ? std::string_view(renamedTexts_[ref & ~RENAMED]) : text(ref);
    }
    // Text i and its NUL end where ends_[i + 1] says: its block in the high
    // half, the offset in the low half; it starts where text i - 1 ends when
    // in the same block, else at the block's start.
    std::string_view text(uint64_t i) const {
        const uint64_t end = ends_[i + 1];
        const uint64_t previous = ends_[i];
        const uint64_t block = end >> 32;
        const uint64_t start = (previous >> 32) == block ? (previous & 0xffffffffu) : 0;
        return std::string_view(blocks_[block].get() + start, (end & 0xffffffffu) - 1 - start);
    }
    void append(std::string_view key) {
        const size_t need = key.size() + 1;
        if (blocks_.empty() || blockSize_ - blockUsed_ < need) {
            // Blocks double from a small first one, so that a small program
            // pays little and a large one few blocks.
            blockSize_ = std::max(blocks_.empty() ? size_t{4096} : std::min(2 * blockSize_, size_t{1} << 20), need);
            blocks_.push_back(std::make_unique<char[]>(blockSize_));
            blockUsed_ = 0;
        }
        char* at = blocks_.back().get() + blockUsed_;
        std::memcpy(at, key.data(), key.size());
        at[key.size()] = '\0';
        blockUsed_ += need;
        ends_.push_back((static_cast<uint64_t>(blocks_.size() - 1) << 32) | blockUsed_);
    }
    uint32_t keyHash(uint32_t ref) const { return (ref & RENAMED) ? renamedHashes_[ref & ~RENAMED] : hashes_[ref]; }
    uint64_t indexOfKey(uint32_t ref) const { return (ref & RENAMED) ? renamedIndex_[ref & ~RENAMED] : ref; }

    // The slot of the key, or the empty slot where it would go.
    size_t probe(std::string_view key, uint32_t hash) const {
        const size_t mask = slots_.size() - 1;
        size_t i = spread(hash) & mask;
        for (; slots_[i] != 0; i = (i + 1) & mask) {
            const uint32_t ref = slots_[i] - 1;
            if (keyHash(ref) == hash && keyText(ref) == key) break;
        }
        return i;
    }
    static size_t spread(uint32_t hash) { return static_cast<size_t>((hash * 0x9E3779B97F4A7C15ull) >> 20); }
    void rehash(size_t size) {
        std::vector<uint32_t> slots(size, 0);
        const size_t mask = size - 1;
        for (uint32_t ref : slots_) {
            if (ref == 0) continue;
            size_t i = spread(keyHash(ref - 1)) & mask;
            while (slots[i] != 0) i = (i + 1) & mask;
            slots[i] = ref;
        }
        slots_.swap(slots);
    }

    std::vector<std::unique_ptr<char[]>> blocks_;
    size_t blockSize_ = 0, blockUsed_ = 0;  // the last block's size and its bytes used
    // Per index + 1: where the name it was entered with ends; ends_[0] is
    // the start of the first block.
    std::vector<uint64_t> ends_{0};
    std::vector<uint32_t> hashes_;  // by index
    std::vector<uint32_t> slots_ = std::vector<uint32_t>(16, 0);  // key reference + 1, 0 empty
    size_t used_ = 0;
    std::deque<std::string> renamedTexts_;
    std::vector<uint64_t> renamedIndex_;
    std::vector<uint32_t> renamedHashes_;
    std::vector<uint32_t> renameOf_;  // by index: its current name's reference + 1 when renamed
};

}  // namespace zeb
