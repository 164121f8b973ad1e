// Test helper: runs a piece of work on a thread with a small native stack,
// so that a walk that recursed once per element of a long chain would
// overflow it at a chain length that a test reaches quickly.
#pragma once

#include <pthread.h>

#include <cstdlib>
#include <functional>

namespace zeb::testing_support {

inline constexpr size_t SMALL_STACK_BYTES = 128 * 1024;

// Runs work to its end on a thread whose stack holds SMALL_STACK_BYTES.
inline void runOnSmallStack(const std::function<void()>& work) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, SMALL_STACK_BYTES);
    pthread_t thread;
    auto body = [](void* w) -> void* {
        (*static_cast<const std::function<void()>*>(w))();
        return nullptr;
    };
    if (pthread_create(&thread, &attributes, body, const_cast<std::function<void()>*>(&work)) != 0) std::abort();
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

}  // namespace zeb::testing_support
