// What the page files' writer and the source's read-ahead share: a thread
// that takes no asynchronous signal (so that a quit signal always reaches
// the thread that composes the pages), a doorbell that one thread rings and
// another waits on, and reads and writes that give up when a doorbell rings
// instead of waiting on a pipe or a terminal for ever.
#pragma once

#include <pthread.h>
#include <sys/types.h>

#include <atomic>
#include <cstddef>

#include "base/clock.h"
#include "base/stop.h"

namespace duopager::io::worker {

// The processors this process may run on (its affinity mask): a thread
// that copies data pays for itself only where it has a processor of its own
// beside the one that composes.
int processors();

// Starts `body(arg)` on a thread of its own, named kThreadName, with every
// asynchronous signal blocked; false when no thread could be made.
inline constexpr const char* kThreadName = "duopager-io";
bool start(pthread_t& thread, void* (*body)(void*), void* arg);

// An eventfd: rung any number of times, it stays rung until cleared.
//
// A bell that stands for a condition (a block is filled, a buffer is free)
// rings only for a thread that sleeps on it, so that a thread that is ahead
// makes no system call: the sleeper counts itself in with enter() before it
// looks at the condition a last time and sleeps, and out with leave();
// ring_waiters() rings only while a thread is counted in.  Where the
// condition is guarded by a lock, enter() and leave() are called holding
// it, and so is ring_waiters() after the condition changed; where it is held
// in atomics (changed and read in sequentially consistent order, the
// default), wait_for() does all of it.
class Bell {
  public:
    Bell() = default;
    Bell(const Bell&) = delete;
    Bell& operator=(const Bell&) = delete;
    ~Bell() { close(); }

    bool open();  // false when the system gives no eventfd
    void close();
    int fd() const { return fd_; }
    void ring();
    void clear();
    // Waits until the bell rings, at most `ms` milliseconds (a signal ends
    // the wait too); clears it.
    void wait(int ms);

    void enter() { sleepers_.fetch_add(1); }
    void leave() { sleepers_.fetch_sub(1); }
    // The change came first, so a sleeper either sees it or is seen here.
    void ring_waiters() {
        if (sleepers_.load() > 0) ring();
    }

    // Returns once `ready()` holds, or after at most `ms` milliseconds of
    // sleep (-1: no limit).  A thread that is about to make the condition
    // true most often does so within microseconds: it is looked at for up
    // to kSpinMicros before the thread sleeps.
    static constexpr int kSpinMicros = 30;
    template <class Ready>
    void wait_for(Ready ready, int ms) {
        if (spin(ready)) return;
        enter();
        if (!ready()) wait(ms);
        leave();
    }

  private:
    template <class Ready>
    static bool spin(Ready& ready) {
        const long long until = base::monotonic_ns() + kSpinMicros * 1000LL;
        for (;;) {
            for (int k = 0; k < 16; ++k) {
                if (ready()) return true;
                pause();
            }
            if (base::monotonic_ns() >= until) return false;
        }
    }
    static void pause() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }

    int fd_ = -1;
    std::atomic<int> sleepers_{0};
};

// Sets O_NONBLOCK on a descriptor this process opened, so that a read or a
// write that would wait does so in a poll that `cancel` can end.
void make_cancellable(int fd);

// A stop hook (base/stop.h): true when no more data is to be moved.  Only
// the thread that composes the pages asks it.
using base::StopHook;
inline constexpr int kStopLookMs = 20;  // how often a wait asks the stop hook

// Writes all `size` bytes: 0, the errno of the first failure, or -1 when
// `cancel` rang, or `stop` (if any) said so, while the write had to wait or
// after a signal.
int write_all(int fd, const char* data, std::size_t size, const Bell& cancel, StopHook stop);

// Reads at most `size` bytes: the count (0 at the end of the file), -errno
// on failure, or kCancelled as write_all() gives -1.
inline constexpr ssize_t kCancelled = -100000;
ssize_t read_some(int fd, char* data, std::size_t size, const Bell& cancel, StopHook stop);

// Waits until a FIFO has had a writer: until it has data, or a writer came
// and went (a FIFO that no writer has opened yet reads as its end at once,
// where cat waits).  False once `cancel` rang or `stop` said so.
bool wait_for_writer(int fd, const Bell& cancel, StopHook stop);

}  // namespace duopager::io::worker
