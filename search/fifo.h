// A first-in first-out queue over one growing array: the search's event and
// support queues are filled and drained many times per choice, so the array
// is reused instead of allocating blocks as a double-ended queue does.
#pragma once

#include <cstddef>
#include <vector>

namespace zeb {

template <class T>
class Fifo {
public:
    bool empty() const { return head_ == items_.size(); }
    size_t size() const { return items_.size() - head_; }
    const T& front() const { return items_[head_]; }
    void push_back(const T& item) { items_.push_back(item); }
    // Drained queues start again at the front of the array.
    void pop_front() {
        if (++head_ == items_.size()) clear();
    }
    void clear() {
        items_.clear();
        head_ = 0;
    }

private:
    std::vector<T> items_;
    size_t head_ = 0;
};

}  // namespace zeb
