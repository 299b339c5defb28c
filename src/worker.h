// What the page files' writer and the source's read-ahead share: a thread
// that takes no asynchronous signal (so that a quit signal always reaches
// the thread that composes the pages), a doorbell that one thread rings and
// another waits on, and reads and writes that give up when a doorbell rings
// instead of waiting on a pipe or a terminal for ever.
#pragma once

#include <pthread.h>
#include <sys/types.h>

#include <cstddef>

namespace duopager::worker {

// The processors this process may run on (its affinity mask): a thread
// that copies data pays for itself only where it has a processor of its own
// beside the one that composes.
int processors();

// Starts `body(arg)` on a thread of its own with every asynchronous signal
// blocked; false when no thread could be made.
bool start(pthread_t& thread, void* (*body)(void*), void* arg);

// An eventfd: rung any number of times, it stays rung until cleared.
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

private:
    int fd_ = -1;
};

// Sets O_NONBLOCK on a descriptor this process opened, so that a read or a
// write that would wait does so in a poll that `cancel` can end.
void make_cancellable(int fd);

// A stop hook: true when no more data is to be moved.  Only the thread that
// composes the pages asks it.
using StopHook = bool (*)();
inline constexpr int kStopLookMs = 20;  // how often a wait asks the stop hook

// Writes all `size` bytes: 0, the errno of the first failure, or -1 when
// `cancel` rang, or `stop` (if any) said so, while the write had to wait or
// after a signal.
int write_all(int fd, const char* data, std::size_t size, const Bell& cancel, StopHook stop);

// Reads at most `size` bytes: the count (0 at the end of the file), -errno
// on failure, or kCancelled as write_all() gives -1.
inline constexpr ssize_t kCancelled = -100000;
ssize_t read_some(int fd, char* data, std::size_t size, const Bell& cancel, StopHook stop);

}  // namespace duopager::worker
