// DOS text-mode file streams over POSIX descriptors.
//
// Reading (SourceFile): every CR byte is dropped wherever it stands and a
// Ctrl+Z byte ends the input as though the file ended there.  Writing
// (PageFile): each line end is written as CR LF and a form feed as the single
// byte 0x0C.  Both move data in large blocks; errors are sticky and kept as
// an errno value so that the caller can name them.
//
// Reading and writing overlap the composing: the source's next blocks are
// read ahead (readahead.h) and the page files' full buffers are written
// (writer.h) by threads of their own, which take no signal.
//
// Neither ever waits without end: a descriptor may be non-blocking (a FIFO,
// a device), and while the stream waits for it, or for those threads, it
// asks its stop hook every worker::kStopLookMs; the source also asks it
// before every block.  Once the hook says stop, the stream moves no more
// data.  The hook is asked on the thread that calls the stream, never on
// those threads.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

#include "controls.h"
#include "readahead.h"
#include "worker.h"
#include "writer.h"

namespace duopager {

inline constexpr int kEnd = -1;  // get(): the input has ended

// A stop hook: true when the stream must move no more data.
using StopHook = worker::StopHook;

class SourceFile {
public:
    static constexpr std::size_t kBlock = ReadAhead::kBlock;
    static constexpr std::size_t kSlack = ReadAhead::kSlack;  // readable bytes after a block's end

    SourceFile() = default;
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;
    ~SourceFile() { close(); }

    // Adopts an open descriptor; the stream closes it.
    void attach(int fd);
    bool is_open() const { return fd_ >= 0; }
    void close();

    // Ends the input, before the next block is read or while a read waits,
    // once `requested` says so: a request to stop ends even a page that is
    // one huge line, or a source that sends nothing.  No error is recorded.
    void stop_when(StopHook requested) { stop_ = requested; }

    // The next byte of text, CR dropped, or kEnd at Ctrl+Z, the end of the
    // file or a read error.
    int get();

    // The bytes at the read position up to (not including) the next CR, LF,
    // FF or Ctrl+Z, refilling the block when it is used up.  An empty run
    // means the next byte is one of those four, or the input has ended.
    // Consumes nothing: call skip() with what was used.
    struct Run {
        const char* data;
        std::size_t size;
    };
    Run text_run();
    void skip(std::size_t n) { cur_ += n; }

    // The unread bytes of the current block as they are, CR, LF, FF and
    // Ctrl+Z included, for a caller that scans them itself and leaves every
    // byte it does not handle (a Ctrl+Z above all) to get() and text_run().
    // kSlack more bytes can be read past the end; their values mean nothing.
    // Refills nothing: empty when the block is used up.
    Run block() const { return {cur_, static_cast<std::size_t>(end_ - cur_)}; }
    // Changes whenever the block's content is replaced, so that what a
    // caller learnt about it can be kept between calls.  Unique among all
    // blocks of all streams of the process, so a stream made anew where an
    // old one stood is never taken for it.
    std::uint64_t block_number() const { return block_; }
    // The control bytes (CR, LF, FF, Ctrl+Z) and TABs of the block's first
    // `covered` bytes, as found ahead of time (see marks.h): `count` offsets
    // from `start`, the block's first byte.  Nothing covered when they were
    // not found ahead.
    struct Marks {
        const char* start;
        std::size_t covered;
        const std::uint32_t* at;
        std::size_t count;
    };
    Marks block_marks() const { return marks_; }

    int error() const { return error_; }  // errno of the first read error, 0 if none

private:
    bool refill();

    int fd_ = -1;
    StopHook stop_ = nullptr;
    std::uint64_t block_ = 0;
    bool ended_ = false;  // Ctrl+Z, end of file or error seen: no more input
    int error_ = 0;
    char* cur_ = nullptr;
    char* end_ = nullptr;
    Marks marks_{nullptr, 0, nullptr, 0};
    ReadAhead ahead_;
};

class PageFile {
public:
    static constexpr std::size_t kBlock = writer::kBufferSize;

    PageFile() = default;
    PageFile(const PageFile&) = delete;
    PageFile& operator=(const PageFile&) = delete;
    ~PageFile() { close(); }

    // Adopts an open descriptor; the stream closes it.
    void attach(int fd);
    bool is_open() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    // Writes nothing more once `requested` says so while a write waits (a
    // FIFO that nobody reads, a stalled device) or after a signal; what is
    // buffered then is dropped.  Writes that need no waiting go on, so what
    // a stopped run composed still reaches a file.  No error is recorded:
    // the caller knows why it stopped.
    void stop_when(StopHook requested) { stop_ = requested; }
    bool stopped() const { return stream_ >= 0 && writer::stopped(stream_); }

    // Writes what is buffered (unless stopped), waits until all of it is
    // written, and closes; returns 0 or the errno of the first write or
    // close error of the stream's life.
    int close();

    void put(const char* data, std::size_t size);
    void put_blanks(std::size_t count);
    void put_eol() { put("\r\n", 2); }
    void put_ff() { put("\f", 1); }

    // Free space at the write position, at least `size` bytes (size <=
    // kBlock), for a caller that composes output in place: what it stores
    // there is written once commit() is given the end of it.  Bytes stored
    // past that end are free space again.  A stream that is closed, has
    // failed or is stopped hands out space all the same and drops what is
    // committed.
    struct Space {
        char* data;
        std::size_t size;
    };
    Space room(std::size_t size);
    void commit(const char* end) { used_ = static_cast<std::size_t>(end - buf_); }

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
    bool halted() const { return fd_ < 0 || error() != 0 || stopped(); }

    int fd_ = -1;
    int stream_ = -1;  // the writer's number for it
    int error_ = 0;    // a failure of the stream's own, not the writer's
    std::uint64_t failed_at_ = 0;
    StopHook stop_ = nullptr;
    std::uint64_t handed_ = 0;  // bytes handed to the writer
    std::size_t used_ = 0;
    static char scratch_[kBlock];  // where a closed or failed file composes what it drops
    char* buf_ = scratch_;
};

}  // namespace duopager
