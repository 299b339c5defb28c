/*
 * Gathers a page file's bytes in a buffer that the writer supplies and exchanges for another at
 * each drain(). attach() must come first, since it provides that buffer; close() drains what is
 * left and settles the first error.
 */
#include "io/page_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace duopager::io {

int PageFile::attach(int fd, bool threads) {
    close();
    error_ = 0;
    failed_at_ = 0;
    used_ = 0;
    handed_ = 0;
    const int stream = writer::open(fd, &buf_, threads);
    if (stream < 0) {
        ::close(fd);
        buf_ = nullptr;
        return stream;
    }
    fd_ = fd;
    stream_ = stream;
    return 0;
}

void PageFile::fail(int error) {
    if (this->error() != 0) return;
    failed_at_ = writer::next_failure();
    error_ = error;
}

int PageFile::close() {
    if (fd_ < 0) return error_;
    drain();
    const int error = writer::close(stream_, buf_, stop_);
    // Copied while stream_ still names the stream: error() and failed_at() ask the writer only
    // until it becomes -1.
    if (error_ == 0) {
        error_ = error;
        failed_at_ = writer::failed_at(stream_);
    }
    stream_ = -1;
    buf_ = nullptr;
    if (::close(fd_) != 0 && errno != EINTR) fail(errno);
    fd_ = -1;
    return error_;
}

void PageFile::drain() {
    handed_ += used_;
    if (used_ > 0) buf_ = writer::hand_over(stream_, buf_, used_, stop_);
    used_ = 0;
}

void PageFile::put(const char* data, std::size_t size) {
    while (size > 0 && !halted()) {
        // With 10 bytes free, 25 bytes go in as 10, a drain, then 15.
        if (used_ == kBlock) drain();
        const std::size_t n = std::min(size, kBlock - used_);
        std::memcpy(buf_ + used_, data, n);
        used_ += n;
        data += n;
        size -= n;
    }
}

// Once halted, used_ restarts at 0, so a whole buffer is on offer each time and nothing committed
// piles up. `size` must not exceed kBlock.
PageFile::Space PageFile::room(std::size_t size) {
    if (halted())
        used_ = 0;
    else if (size > kBlock - used_)
        drain();
    return {buf_ + used_, kBlock - used_};
}

void PageFile::put_blanks(std::uint64_t count) {
    while (count > 0 && !halted()) {
        if (used_ == kBlock) drain();
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(count, kBlock - used_));
        std::memset(buf_ + used_, ' ', n);
        used_ += n;
        count -= n;
    }
}

}  // namespace duopager::io
