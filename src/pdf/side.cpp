/*
 * Runs a body once for each item, on as many threads as the processors allow, the caller's
 * included, and returns when all are done.
 */
#include "pdf/side.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <vector>

namespace duopager::pdf {

namespace {

struct Start {
    Body body = nullptr;
    void* context = nullptr;
    std::size_t item = 0;
    pthread_t thread{};
    bool started = false;
};

void* run(void* start) {
    const Start& s = *static_cast<Start*>(start);
    s.body(s.context, s.item);
    return nullptr;
}

std::size_t processors() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return static_cast<std::size_t>(CPU_COUNT(&set));
}

}  // namespace

void side_by_side(std::size_t count, Body body, void* context) {
    // Threads keep pointers into this vector, so it must not grow.
    std::vector<Start> starts(count);
    sigset_t all, old;
    // New threads inherit the full mask, which leaves the process's signals to the threads that
    // were there before.
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    const std::size_t free = processors();
    std::size_t running = 1;  // the calling thread
    for (std::size_t k = 1; k < count && running < free; ++k) {
        starts[k] = {body, context, k};
        starts[k].started = pthread_create(&starts[k].thread, nullptr, run, &starts[k]) == 0;
        if (starts[k].started) ++running;
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    // With 4 processors and 6 items, threads take 1 to 3 and the caller 0, 4 and 5, plus any whose
    // thread could not be created.
    for (std::size_t k = 0; k < count; ++k)
        if (!starts[k].started) body(context, k);
    for (Start& s : starts)
        if (s.started) pthread_join(s.thread, nullptr);
}

}  // namespace duopager::pdf
