// A vector of trivially copyable values whose first few elements live inside
// the object: a store that holds one atom (a propositional predicate, of
// which a front-end makes one per input line) needs no allocation for it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

namespace zeb {

// Elements are reached through one pointer, to the inline buffer or to the
// heap, so an access costs no test. The object neither copies nor moves
// (the pointer may point into it); its owner keeps it in place.
template <class T, uint32_t N>
class InlineVector {
    static_assert(std::is_trivially_copyable_v<T>, "elements are moved with memcpy");
    static_assert(N > 0, "at least one inline element");

public:
    InlineVector() = default;
    InlineVector(const InlineVector&) = delete;
    InlineVector& operator=(const InlineVector&) = delete;
    ~InlineVector() { freeHeap(); }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    size_t capacity() const { return capacity_; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }

    void push_back(T value) {
        if (size_ == capacity_) grow(static_cast<size_t>(size_) + 1);
        data_[size_++] = value;
    }
    // Grows to n elements, the new ones set to value; never shrinks.
    void resize(size_t n, T value) {
        if (n <= size_) return;
        if (n > capacity_) grow(n);
        std::fill(data_ + size_, data_ + n, value);
        size_ = static_cast<uint32_t>(n);
    }
    void reserve(size_t n) {
        if (n > capacity_) grow(n);
    }
    // Empties the vector and gives its heap memory back.
    void release() {
        freeHeap();
        data_ = inline_;
        size_ = 0;
        capacity_ = N;
    }

private:
    // At least doubles, so that push_back is amortised constant.
    void grow(size_t atLeast) {
        size_t capacity = std::max<size_t>(atLeast, 2 * static_cast<size_t>(capacity_));
        T* fresh = static_cast<T*>(::operator new(capacity * sizeof(T)));
        if (size_ != 0) std::memcpy(fresh, data_, size_ * sizeof(T));
        freeHeap();
        data_ = fresh;
        capacity_ = static_cast<uint32_t>(capacity);
    }
    void freeHeap() {
        if (data_ != inline_) ::operator delete(data_);
    }

    T* data_ = inline_;
    uint32_t size_ = 0;
    uint32_t capacity_ = N;
    T inline_[N] = {};
};

}  // namespace zeb
