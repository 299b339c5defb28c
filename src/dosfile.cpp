/*
 * Filters DOS text on its way in and buffers page output on its way out. SourceFile walks through
 * blocks supplied by ReadAhead, and get() and text_run() call refill() when one is used up; once
 * ended_ is set, no further block is fetched until the next attach(). PageFile fills a buffer lent
 * by the writer, and drain() exchanges it for another. After a failure or a stop, output goes to a
 * shared scratch buffer or is dropped, so callers can go on composing.
 */
#include "dosfile.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace duopager {
namespace {

// The first CR, LF, FF or Ctrl+Z in [p, end), or end.
const char* find_control(const char* p, const char* end) {
    // Bit i of the mask stands for byte p[i], so the lowest set bit is the first control byte. The
    // tail shorter than a step is searched byte by byte, which keeps the result within `end`.
    for (; end - p >= kControlStep; p += kControlStep)
        if (const std::uint32_t mask = control_mask(p)) return p + __builtin_ctz(mask);
    while (p < end && !is_control(*p)) ++p;
    return p;
}

// The last block number handed out.
std::uint64_t last_block = 0;

bool asked_to_stop(StopHook stop) { return stop != nullptr && stop(); }

}  // namespace

void SourceFile::attach(int fd) {
    close();
    fd_ = fd;
    // A new number even before data arrives, so that nothing a caller learnt about the old block
    // is applied to this stream.
    block_ = ++last_block;
    ended_ = false;
    error_ = 0;
    cur_ = end_ = nullptr;
    marks_ = {nullptr, 0, nullptr, 0};
    ahead_.attach(fd);
}

void SourceFile::close() {
    // The read-ahead is closed while its descriptor is still open; once closed, the number could
    // be given to another file.
    ahead_.close();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    ended_ = true;
    cur_ = end_ = nullptr;
    marks_ = {nullptr, 0, nullptr, 0};
}

bool SourceFile::refill() {
    if (ended_ || fd_ < 0) return false;
    // A stop looks like the end of the input to callers, with error_ left at 0.
    if (asked_to_stop(stop_)) {
        ended_ = true;
        return false;
    }
    const ReadAhead::Block b = ahead_.next(stop_);
    if (b.size > 0) {
        block_ = ++last_block;
        cur_ = b.data;
        end_ = b.data + b.size;
        marks_ = {b.data, b.marked, b.marks, b.mark_count};
        return true;
    }
    marks_ = {nullptr, 0, nullptr, 0};
    // A negative size is an errno with its sign changed, except for kStopped, which is no error.
    if (b.size < 0 && b.size != ReadAhead::kStopped) error_ = static_cast<int>(-b.size);
    ended_ = true;
    return false;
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
        // Through unsigned char the byte 0xFF becomes 255 and cannot be mistaken for kEnd, which
        // is -1.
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
        // Leading CRs are already consumed, so "\rAB\n" gives the run "AB" of size 2. After
        // skip(2) the next run is empty and get() returns the LF.
        return {cur_, static_cast<std::size_t>(find_control(cur_, end_) - cur_)};
    }
}

char PageFile::scratch_[PageFile::kBlock];

void PageFile::attach(int fd) {
    close();
    fd_ = fd;
    error_ = 0;
    failed_at_ = 0;
    used_ = 0;
    handed_ = 0;
    stream_ = writer::open(fd, &buf_);
    // The descriptor is kept, so close() still closes it, but the stream counts as failed from the
    // start.
    if (stream_ < 0) {
        buf_ = scratch_;
        fail(EMFILE);
    }
}

void PageFile::fail(int error) {
    // Only the first error is kept. Its number comes from the writer's own sequence, so that
    // failed_at() can be compared between files.
    if (this->error() != 0) return;
    failed_at_ = writer::next_failure();
    error_ = error;
}

int PageFile::close() {
    if (fd_ < 0) return error_;
    drain();
    if (stream_ >= 0) {
        const int error = writer::close(stream_, buf_, stop_);
        if (error_ == 0) {
            error_ = error;
            failed_at_ = writer::failed_at(stream_);
        }
        stream_ = -1;
    }
    buf_ = scratch_;
    if (::close(fd_) != 0 && errno != EINTR) fail(errno);
    fd_ = -1;
    return error_;
}

void PageFile::drain() {
    handed_ += used_;
    // The writer may give back a different buffer, so a pointer from an earlier room() must not be
    // used after this.
    if (used_ > 0 && stream_ >= 0) buf_ = writer::hand_over(stream_, buf_, used_, stop_);
    used_ = 0;
}

void PageFile::put(const char* data, std::size_t size) {
    while (size > 0 && !halted()) {
        // A full buffer is handed over only when more bytes follow. With one byte free, "\r\n"
        // puts the CR in this buffer and the LF in the next.
        if (used_ == kBlock) drain();
        const std::size_t n = std::min(size, kBlock - used_);
        std::memcpy(buf_ + used_, data, n);
        used_ += n;
        data += n;
        size -= n;
    }
}

PageFile::Space PageFile::room(std::size_t size) {
    // A halted stream starts again at the front of its buffer each time, so there is always room
    // for `size` up to kBlock.
    if (halted())
        used_ = 0;
    else if (size > kBlock - used_)
        drain();
    return {buf_ + used_, kBlock - used_};
}

void PageFile::put_blanks(std::size_t count) {
    while (count > 0 && !halted()) {
        if (used_ == kBlock) drain();
        const std::size_t n = std::min(count, kBlock - used_);
        std::memset(buf_ + used_, ' ', n);
        used_ += n;
        count -= n;
    }
}

}  // namespace duopager
