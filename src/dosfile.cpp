#include "dosfile.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace duopager {
namespace {

// The first CR, LF, FF or Ctrl+Z in [p, end), or end.
const char* find_control(const char* p, const char* end) {
    for (; end - p >= kControlStep; p += kControlStep)
        if (const std::uint32_t mask = control_mask(p)) return p + __builtin_ctz(mask);
    while (p < end && !is_control(*p)) ++p;
    return p;
}

// The last block number handed out.
std::uint64_t last_block = 0;

bool asked_to_stop(StopHook stop) { return stop != nullptr && stop(); }

bool would_wait(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

// Waits until `fd` is ready for `events`, asking `stop` every kWaitMs and
// after every signal; false once it says stop.  A descriptor that has failed
// or hung up counts as ready: the read or write that follows tells.
bool wait_for(int fd, short events, StopHook stop) {
    for (;;) {
        if (asked_to_stop(stop)) return false;
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, kWaitMs);
        if (n > 0 || (n < 0 && errno != EINTR)) return true;
    }
}

}  // namespace

void SourceFile::attach(int fd) {
    close();
    fd_ = fd;
    block_ = ++last_block;
    ended_ = false;
    error_ = 0;
    cur_ = end_ = buf_;
}

void SourceFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    ended_ = true;
    cur_ = end_ = buf_;
}

bool SourceFile::refill() {
    if (ended_ || fd_ < 0) return false;
    for (;;) {
        if (asked_to_stop(stop_)) {
            ended_ = true;
            return false;
        }
        const ssize_t n = ::read(fd_, buf_, kBlock);
        if (n > 0) {
            block_ = ++last_block;
            cur_ = buf_;
            end_ = buf_ + n;
            return true;
        }
        if (n < 0 && errno == EINTR) continue;  // a signal: ask the hook again
        if (n < 0 && would_wait(errno)) {
            if (wait_for(fd_, POLLIN, stop_)) continue;
            ended_ = true;
            return false;
        }
        if (n < 0) error_ = errno;
        ended_ = true;
        return false;
    }
}

int SourceFile::get() {
    for (;;) {
        if (cur_ == end_ && !refill()) return kEnd;
        const char c = *cur_++;
        if (c == kCr) continue;
        if (c == kCtrlZ) {
            ended_ = true;
            cur_ = end_;
            return kEnd;
        }
        return static_cast<unsigned char>(c);
    }
}

SourceFile::Run SourceFile::text_run() {
    for (;;) {
        if (cur_ == end_ && !refill()) return {cur_, 0};
        if (*cur_ == kCr) {
            ++cur_;
            continue;
        }
        if (*cur_ == kCtrlZ) {
            ended_ = true;
            cur_ = end_;
            return {cur_, 0};
        }
        return {cur_, static_cast<std::size_t>(find_control(cur_, end_) - cur_)};
    }
}

void PageFile::attach(int fd) {
    close();
    fd_ = fd;
    error_ = 0;
    stopped_ = false;
    used_ = 0;
    handed_ = 0;
}

int PageFile::close() {
    if (fd_ < 0) return error_;
    drain();
    if (::close(fd_) != 0 && error_ == 0 && errno != EINTR) error_ = errno;
    fd_ = -1;
    return error_;
}

void PageFile::write_all(const char* data, std::size_t size) {
    handed_ += size;
    while (size > 0 && !halted()) {
        const ssize_t n = ::write(fd_, data, size);
        if (n < 0) {
            if (would_wait(errno))
                stopped_ = !wait_for(fd_, POLLOUT, stop_);
            else if (errno == EINTR)  // a signal: ask the hook
                stopped_ = asked_to_stop(stop_);
            else
                error_ = errno;
            continue;
        }
        if (n == 0) {
            error_ = EIO;
            break;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void PageFile::drain() {
    if (used_ > 0) write_all(buf_, used_);
    used_ = 0;
}

void PageFile::put(const char* data, std::size_t size) {
    if (fd_ < 0 || halted()) return;
    if (size > sizeof buf_ - used_) {
        drain();
        if (size >= sizeof buf_) {
            write_all(data, size);
            return;
        }
    }
    std::memcpy(buf_ + used_, data, size);
    used_ += size;
}

PageFile::Space PageFile::room(std::size_t size) {
    if (fd_ < 0 || halted())
        used_ = 0;
    else if (size > sizeof buf_ - used_)
        drain();
    return {buf_ + used_, sizeof buf_ - used_};
}

void PageFile::put_blanks(std::size_t count) {
    while (count > 0 && fd_ >= 0 && !halted()) {
        if (used_ == sizeof buf_) drain();
        const std::size_t n = std::min(count, sizeof buf_ - used_);
        std::memset(buf_ + used_, ' ', n);
        used_ += n;
        count -= n;
    }
}

}  // namespace duopager
