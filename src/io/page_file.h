// A page file being written: its bytes go out in large buffers, written by
// the writer (writer.h) on a thread of its own where processors allow, so
// that composing the next buffer overlaps writing the last one.  Errors
// are sticky and kept as an errno value so that the caller can name them.
//
// It never waits without end: a descriptor may be non-blocking (a FIFO, a
// device), and while the stream waits for it, or for the writer's thread,
// it asks its stop hook every worker::kStopLookMs.  Once the hook says
// stop, the stream moves no more data.  The hook is asked on the thread
// that calls the stream, never on the writer's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/stop.h"
#include "io/writer.h"
#include "pages/sink.h"

namespace duopager::io {

class PageFile final : public pages::ByteOut {
  public:
    static constexpr std::size_t kBlock = writer::kBufferSize;
    static_assert(kBlock >= kMaxRoom);

    PageFile() = default;
    PageFile(const PageFile&) = delete;
    PageFile& operator=(const PageFile&) = delete;
    ~PageFile() { close(); }

    // Adopts an open descriptor, which the stream closes; `threads`: it may
    // be written on the writer's thread.  Returns 0, or writer::kNoMemory
    // or writer::kNoStream when it cannot be written (it is closed then).
    int attach(int fd, bool threads = true);
    int fd() const { return fd_; }

    // Writes nothing more once `requested` says so while a write waits (a
    // FIFO that nobody reads, a stalled device) or after a signal; what is
    // buffered then is dropped.  Writes that need no waiting go on, so what
    // a stopped run composed still reaches a file.  No error is recorded:
    // the caller knows why it stopped.
    void stop_when(base::StopHook requested) { stop_ = requested; }
    bool stopped() const { return stream_ >= 0 && writer::stopped(stream_); }

    // Writes what is buffered (unless stopped), waits until all of it is
    // written, and closes; returns 0 or the errno of the first write or
    // close error of the stream's life.
    int close();

    void put(const char* data, std::size_t size);
    void put_blanks(std::uint64_t count);

    // Space for composing in place (pages/sink.h).  A stream that has
    // failed or is stopped hands out space all the same and drops what is
    // committed.
    Space room(std::size_t size) override;
    void commit(const char* end) override { used_ = static_cast<std::size_t>(end - buf_); }

    // errno of the first write error, 0 if none; a write that the writer's
    // thread found failing is seen here as soon as it failed.
    int error() const { return error_ != 0 ? error_ : stream_ >= 0 ? writer::error(stream_) : 0; }

    // Where the first write error stands in the order in which the page
    // files' output was composed, for telling which of several failed first
    // (their writer threads find failures side by side, and later than the
    // composing): the smaller number came first; 0 if none.
    std::uint64_t failed_at() const {
        return failed_at_ != 0 ? failed_at_ : stream_ >= 0 ? writer::failed_at(stream_) : 0;
    }

    // Bytes put into the stream since it was attached, written or buffered.
    std::uint64_t written() const { return handed_ + used_; }

  private:
    void drain();
    void fail(int error);
    bool halted() const { return error() != 0 || stopped(); }

    int fd_ = -1;
    int stream_ = -1;  // the writer's number for it
    int error_ = 0;    // a failure of the stream's own, not the writer's
    std::uint64_t failed_at_ = 0;
    base::StopHook stop_;
    std::uint64_t handed_ = 0;  // bytes handed to the writer
    std::size_t used_ = 0;
    char* buf_ = nullptr;
};

}  // namespace duopager::io
