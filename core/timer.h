// An accumulating wall-clock stopwatch and the ten phase timers of a run.
#pragma once

#include <array>
#include <cstdint>

namespace zeb {

// While running, the fields hold the accumulated time minus the start
// instant; after stop, the sum of all start-stop intervals.
struct Timer {
    int64_t seconds = 0;
    int64_t microseconds = 0;
    bool running = false;

    void start();
    void stop();
    // Adds (sign +1) or subtracts (sign -1) a clock reading, normalising once.
    void apply(int64_t sec, int64_t usec, int sign);
    double total() const { return static_cast<double>(seconds) + static_cast<double>(microseconds) / 1e6; }
};

// 0 reading, 1 basic rewriting, 2 projection, 3 subsumption, 4 grounding,
// 5 dependency graph, 6 statistics reset, 7 constraint phase, 8 per rule,
// 9 the whole run.
enum PHASE_TIMER { TIMER_READING = 0, TIMER_BASIC_REWRITING, TIMER_PROJECTION, TIMER_SUBSUMPTION, TIMER_GROUNDING,
                   TIMER_DEPGRAPH, TIMER_STATISTICS_RESET, TIMER_CONSTRAINTS, TIMER_RULE, TIMER_TOTAL };

extern std::array<Timer, 10> phaseTimers;

}  // namespace zeb
