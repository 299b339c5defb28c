// The source as DOS text, over blocks from a block reader (blocks.h):
// every CR byte is dropped wherever it stands and a Ctrl+Z byte ends the
// input as though the file ended there.  Besides the line reader's view
// (pages/source.h), it shows a bulk lane the raw block at hand and its
// marks.  Errors are sticky and kept as an errno value, so that the caller
// can name them.
//
// It never waits without end: before every block, and while a block is
// awaited, it asks its stop hook; once the hook says stop, the input ends.
// The hook is asked on the thread that reads the stream.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/stop.h"
#include "io/blocks.h"
#include "pages/source.h"

namespace duopager::io {

using pages::kEnd;

class TextStream final : public pages::TextSource {
  public:
    TextStream() = default;
    TextStream(const TextStream&) = delete;
    TextStream& operator=(const TextStream&) = delete;

    // Reads from `blocks` from now on, from the start.
    void attach(BlockReader& blocks);
    // Ends the input.
    void detach();

    // Ends the input, before the next block or while one is awaited, once
    // `requested` says so: a request to stop ends even a page that is one
    // huge line, or a source that sends nothing.  No error is recorded.
    void stop_when(base::StopHook requested) { stop_ = requested; }

    int get() override;
    Run text_run() override;
    void skip(std::size_t n) override { cur_ += n; }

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
    // Whether the stop hook ended the input (pages/source.h).
    bool stopped() const override { return stopped_; }

    // Where a Ctrl+Z ended the input: its offset from the input's start,
    // or -1 when none did.
    std::int64_t ctrl_z_at() const { return ctrl_z_at_; }
    // Whether bytes after that Ctrl+Z were among those read: then the
    // input went on past it, whatever its size says.
    bool read_past_ctrl_z() const { return read_past_ctrl_z_; }

  private:
    bool refill();
    void end_at_ctrl_z();

    BlockReader* blocks_ = nullptr;
    base::StopHook stop_;
    std::uint64_t block_ = 0;
    bool ended_ = true;  // Ctrl+Z, end of input or error seen: no more input
    int error_ = 0;
    bool stopped_ = false;
    char* cur_ = nullptr;
    char* end_ = nullptr;
    char* start_ = nullptr;     // the current block's first byte
    std::uint64_t before_ = 0;  // bytes of the blocks before it
    std::int64_t ctrl_z_at_ = -1;
    bool read_past_ctrl_z_ = false;
    Marks marks_{nullptr, 0, nullptr, 0};
};

}  // namespace duopager::io
