/*
 * Runs one paper question on a background thread and hands its answer over once. The thread fills
 * the static `ahead`, and take_ahead() reads it after pthread_join(), which makes those plain
 * fields readable without a lock.
 */
#include "print/ahead.h"

#include <pthread.h>

#include <atomic>

#include "io/worker.h"

namespace duopager::print {
namespace {

// The one question asked ahead, and its answer, once the thread is done.
struct Ahead {
    Request request;
    Paper paper;
    bool paper_known = false;
    std::string why;
    Target target;
    pthread_t thread{};
    bool started = false;
    std::atomic<bool> done{false};
};
Ahead ahead;

void* ask(void*) {
    ahead.paper_known = request_paper(ahead.request, ahead.paper, ahead.why);
    if (ahead.paper_known) ahead.target = aim(ahead.request, ahead.paper);
    ahead.done.store(true);
    return nullptr;
}

}  // namespace

void ask_ahead(const Request& request) {
    if (ahead.started) return;
    // Copied before the thread starts, so ask() doesn't depend on the caller's request staying
    // alive.
    ahead.request = request;
    ahead.started = io::worker::start(ahead.thread, ask, nullptr);
}

bool take_ahead(Paper& paper, bool& paper_known, std::string& why, Target& target) {
    if (!ahead.started) return false;
    pthread_join(ahead.thread, nullptr);
    // Cleared after the join, so a second call returns false instead of joining twice.
    ahead.started = false;
    paper = ahead.paper;
    paper_known = ahead.paper_known;
    why = ahead.why;
    target = ahead.target;
    return true;
}

bool asking_ahead() { return ahead.started && !ahead.done.load(); }

}  // namespace duopager::print
