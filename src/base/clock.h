// Milliseconds of the monotonic clock, for the timers of the console and of
// a run.  The coarse clock is cheaper to read and exact to a few
// milliseconds: enough for what is redrawn or looked at every so often.
// Nanoseconds, for the few microseconds that a thread waits before it
// sleeps.
#pragma once

#include <ctime>

namespace base {

inline long clock_ms(clockid_t which) {
    timespec t;
    clock_gettime(which, &t);
    return t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

inline long monotonic_ms() {
    return clock_ms(CLOCK_MONOTONIC);
}
inline long long monotonic_ns() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}
inline long coarse_ms() {
    return clock_ms(CLOCK_MONOTONIC_COARSE);
}

}  // namespace base
