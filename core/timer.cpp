// Wall-clock timing.
#include "core/timer.h"

#include <sys/time.h>

#include <cstdio>

namespace zeb {

// Accumulates intervals by subtracting the clock at start and adding it at stop, with no separate
// start field.
std::array<Timer, 10> phaseTimers{};

void Timer::apply(int64_t sec, int64_t usec, int sign) {
    seconds += sign * sec;
    microseconds += sign * usec;
    // One carry suffices, as both parts lie in 0..999999. Starting a zero timer at 10.9 s gives
    // -11 s and 100000 microseconds; stopping at 12.1 s gives 1 s and 200000.
    if (microseconds < 0) {
        seconds -= 1;
        microseconds += 1000000;
    } else if (microseconds > 999999) {
        seconds += 1;
        microseconds -= 1000000;
    }
}

static bool readClock(int64_t& sec, int64_t& usec) {
    timeval tv{};
    if (gettimeofday(&tv, nullptr) != 0) {
        std::fputs("Warning: gettimeofday failed, timing results will be wrong\n", stderr);
        return false;
    }
    sec = tv.tv_sec;
    usec = tv.tv_usec;
    return true;
}

void Timer::start() {
    running = true;
    int64_t s, u;
    if (readClock(s, u)) apply(s, u, -1);
}

void Timer::stop() {
    running = false;
    int64_t s, u;
    if (readClock(s, u)) apply(s, u, +1);
}

}  // namespace zeb
