// Semantic values of the core-language parser. The generated parser keeps
// one trivially copyable value per stack entry, so objects live in typed
// pools and the stack holds small handles to them. An action takes an object
// out of its pool (ownership moves to the action); objects left behind by
// error recovery are released when the pools are cleared at the end of a
// parse.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zeb {

template <class T>
struct Handle {
    uint32_t index;
};

template <class T>
class ValuePool {
public:
    Handle<T> put(T value) {
        if (!free_.empty()) {
            uint32_t i = free_.back();
            free_.pop_back();
            slots_[i].emplace(std::move(value));
            return {i};
        }
        slots_.emplace_back(std::move(value));
        return {static_cast<uint32_t>(slots_.size() - 1)};
    }
    // Moves the object out and frees its slot.
    T take(Handle<T> h) {
        T value = std::move(*slots_[h.index]);
        slots_[h.index].reset();
        free_.push_back(h.index);
        return value;
    }
    T& get(Handle<T> h) { return *slots_[h.index]; }
    void clear() {
        slots_.clear();
        free_.clear();
    }
    // Objects currently held (not yet taken).
    size_t live() const { return slots_.size() - free_.size(); }

private:
    std::vector<std::optional<T>> slots_;
    std::vector<uint32_t> free_;
};

}  // namespace zeb
