// A compact stream of integers for what the output keeps until the end: each
// number as a variable-length code of seven bits a byte, in blocks of a
// fixed capacity, so that growing never copies what is stored and a reader
// can free each block once it has been read.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zeb {

// The variable-length code: seven bits a byte, low bits first, the high bit
// set on every byte but the last.
template <class Bytes>
void putVarint(Bytes& out, uint64_t v) {
    using Byte = typename Bytes::value_type;
    while (v >= 0x80) {
        out.push_back(static_cast<Byte>((v & 0x7f) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<Byte>(v));
}
// Reads one code at p and moves p past it.
template <class Byte>
uint64_t getVarint(const Byte*& p) {
    uint64_t v = 0;
    for (int shift = 0;; shift += 7) {
        uint8_t byte = static_cast<uint8_t>(*p++);
        v |= static_cast<uint64_t>(byte & 0x7f) << shift;
        if (byte < 0x80) return v;
    }
}
// A signed number as an unsigned one in which small magnitudes of either
// sign stay small.
inline uint64_t zigzag(int64_t v) { return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63); }
inline int64_t unzigzag(uint64_t v) { return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1); }

class PackedInts {
public:
    static constexpr size_t blockBytes = size_t{1} << 18;

    // Makes room for up to n numbers in the current block, so that the
    // numbers that follow (a record) do not span two blocks.
    void reserve(size_t n) {
        size_t need = n * 10;
        if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < need) {
            blocks_.emplace_back();
            blocks_.back().reserve(std::max(blockBytes, need));
        }
    }
    void put(uint64_t v) { putVarint(blocks_.back(), v); }
    // A signed number: small magnitudes of either sign take few bytes.
    void putSigned(int64_t v) { put(zigzag(v)); }
    // A number of a run as its difference to the one before it (`last`,
    // 0 before the first), which it becomes: neighbours take a byte each.
    void putDelta(int64_t v, int64_t& last) {
        putSigned(v - last);
        last = v;
    }

    std::vector<std::vector<uint8_t>>& blocks() { return blocks_; }
    bool empty() const { return blocks_.empty(); }
    void clear() { std::vector<std::vector<uint8_t>>().swap(blocks_); }

    // Reads the numbers of one block in order.
    class Reader {
    public:
        explicit Reader(const std::vector<uint8_t>& block) : p_(block.data()), end_(block.data() + block.size()) {}
        bool done() const { return p_ == end_; }
        uint64_t get() { return getVarint(p_); }
        int64_t getSigned() { return unzigzag(get()); }
        // The next number of a run written by putDelta.
        int64_t getDelta(int64_t& last) { return last += getSigned(); }
        // The next count numbers of a run of its own, into out.
        void getDeltas(size_t count, std::vector<int32_t>& out) {
            out.clear();
            int64_t last = 0;
            for (size_t k = 0; k < count; ++k) out.push_back(static_cast<int32_t>(getDelta(last)));
        }

    private:
        const uint8_t* p_;
        const uint8_t* end_;
    };

private:
    std::vector<std::vector<uint8_t>> blocks_;
};

// A list of atom numbers kept as differences to the number before, which
// are small where numbers run on (true atoms numbered one after the other
// take a byte each).
class PackedIdList {
public:
    void push_back(int32_t id) {
        if (count_ % 4096 == 0) values_.reserve(4096);
        values_.putDelta(id, last_);
        ++count_;
    }
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // Calls f with every number in order, freeing the list as it goes.
    template <class F>
    void drain(F&& f) {
        int64_t last = 0;
        for (std::vector<uint8_t>& block : values_.blocks()) {
            PackedInts::Reader r(block);
            while (!r.done()) f(static_cast<int32_t>(r.getDelta(last)));
            std::vector<uint8_t>().swap(block);
        }
        values_.clear();
        count_ = 0;
        last_ = 0;
    }

private:
    PackedInts values_;
    int64_t last_ = 0;
    size_t count_ = 0;
};

}  // namespace zeb
