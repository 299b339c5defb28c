#include "io/worker.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <initializer_list>

namespace duopager::io::worker {
namespace {

// Waits until `fd` is ready for `events`; false once `cancel` rings or
// `stop` says so.  A descriptor that has failed or hung up counts as ready:
// the read or write that follows tells.
bool ready(int fd, short events, const Bell& cancel, StopHook stop) {
    pollfd fds[2] = {{fd, events, 0}, {cancel.fd(), POLLIN, 0}};
    for (;;) {
        if (stop()) return false;
        const int n = ::poll(fds, 2, stop ? kStopLookMs : -1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return true;  // let the read or write itself report
        if (fds[1].revents & POLLIN) return false;
        if (n > 0) return true;
    }
}

}  // namespace

int processors() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return CPU_COUNT(&set);
}

bool start(pthread_t& thread, void* (*body)(void*), void* arg) {
    // The signals a thread causes itself stay with it; every other one goes
    // to the threads that do not block it.
    sigset_t all, previous;
    sigfillset(&all);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGPIPE, SIGXFSZ})
        sigdelset(&all, sig);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    const bool made = pthread_create(&thread, nullptr, body, arg) == 0;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (made) pthread_setname_np(thread, kThreadName);
    return made;
}

bool Bell::open() {
    close();
    fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return fd_ >= 0;
}

void Bell::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void Bell::ring() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(fd_, &one, sizeof one);
}

void Bell::clear() {
    std::uint64_t count;
    [[maybe_unused]] const ssize_t n = ::read(fd_, &count, sizeof count);
}

void Bell::wait(int ms) {
    pollfd fd{fd_, POLLIN, 0};
    if (::poll(&fd, 1, ms) > 0) clear();
}

void make_cancellable(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

int write_all(int fd, const char* data, std::size_t size, const Bell& cancel, StopHook stop) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                if (stop()) return -1;
                continue;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
            if (!ready(fd, POLLOUT, cancel, stop)) return -1;
            continue;
        }
        if (n == 0) return EIO;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

bool wait_for_writer(int fd, const Bell& cancel, StopHook stop) {
    return ready(fd, POLLIN, cancel, stop);
}

ssize_t read_some(int fd, char* data, std::size_t size, const Bell& cancel, StopHook stop) {
    for (;;) {
        const ssize_t n = ::read(fd, data, size);
        if (n >= 0) return n;
        if (errno == EINTR) {
            if (stop()) return kCancelled;
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) return -errno;
        if (!ready(fd, POLLIN, cancel, stop)) return kCancelled;
    }
}

}  // namespace duopager::io::worker
