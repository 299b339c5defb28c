// Where composed pages go.  The composer hands each page to a sink: the
// page begins, its lines come piece by piece, the page ends.  The page
// files are one sink (io/page_files.h); the counting sink below knows what
// a run wrote without keeping it (the summary, previews); the memory sink
// keeps the bytes of both page files as strings (the tests, the fuzz
// targets).
//
// A sink writes each line end as CR LF and a form feed as the byte 0x0C,
// the page files' format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pages/page.h"

namespace duopager::pages {

// The bytes of the page being written, for a lane that composes whole lines
// in place (text, then CR LF).
class ByteOut {
  public:
    static constexpr std::size_t kMaxRoom = 1024 * 1024;
    struct Space {
        char* data;
        std::size_t size;
    };
    // Free space at the write position, at least `size` bytes (size <=
    // kMaxRoom).  What is stored there is written once commit() is given the
    // end of it; bytes stored past that end are free space again.
    virtual Space room(std::size_t size) = 0;
    virtual void commit(const char* end) = 0;

  protected:
    ~ByteOut() = default;
};

// How a page ended.
struct PageDone {
    bool form_feed = false;         // a form feed ends it (else it is full, or filled)
    std::int64_t lines = 0;         // output lines written
    std::int64_t source_lines = 0;  // lines of the source among them; 0: an empty page
};

class PageSink {
  public:
    // Page `page` begins: its first byte follows.  A page that is not
    // begun is not written at all.
    virtual void begin_page(std::int64_t page) = 0;
    // Text of the current line, a piece at a time, and blanks within it.
    virtual void put(const char* data, std::size_t size) = 0;
    virtual void blanks(std::uint64_t count) = 0;
    // The current line ends (CR LF).
    virtual void end_line() = 0;
    // The page ends, with a form feed if `done` says so.
    virtual void end_page(const PageDone& done) = 0;
    // Where whole lines of the current page may be written in place, or
    // null: then they come through put() and end_line() only.
    virtual ByteOut* bytes() { return nullptr; }

  protected:
    ~PageSink() = default;
};

// The pages of one parity: how many, and the first and last numbers.
struct SideCount {
    std::int64_t pages = 0;
    std::int64_t first = 0;  // 0: none
    std::int64_t last = 0;
};

struct PageCounts {
    static constexpr std::size_t kEmptyListed = 100;

    SideCount odd, even;
    std::int64_t empty_pages = 0;     // pages with no source line
    std::vector<std::int64_t> empty;  // the numbers of the first kEmptyListed of them
    std::int64_t last_empty = 0;      // the number of the last of them (0: none)

    void begin(std::int64_t page);
    void end(std::int64_t page, const PageDone& done);
};

// Counts what a run writes and keeps none of it.
class CountingSink final : public PageSink {
  public:
    void begin_page(std::int64_t page) override {
        page_ = page;
        counts_.begin(page);
    }
    void put(const char*, std::size_t) override {}
    void blanks(std::uint64_t) override {}
    void end_line() override {}
    void end_page(const PageDone& done) override { counts_.end(page_, done); }

    const PageCounts& counts() const { return counts_; }

  private:
    std::int64_t page_ = 0;
    PageCounts counts_;
};

// Keeps the bytes of both page files, each page in the file of its parity.
class MemorySink final : public PageSink, private ByteOut {
  public:
    void begin_page(std::int64_t page) override;
    void put(const char* data, std::size_t size) override;
    void blanks(std::uint64_t count) override;
    void end_line() override { put("\r\n", 2); }
    void end_page(const PageDone& done) override;
    ByteOut* bytes() override { return this; }

    // What the page files would hold once the run is over.
    const std::string& odd() { return settle(odd_); }
    const std::string& even() { return settle(even_); }
    const PageCounts& counts() const { return counts_; }

  private:
    Space room(std::size_t size) override;
    void commit(const char* end) override;

    struct File {
        std::string bytes;  // the first `used` are written; the rest is room
        std::size_t used = 0;
    };
    static const std::string& settle(File& f) {
        f.bytes.resize(f.used);
        return f.bytes;
    }

    File odd_, even_;
    File* current_ = &odd_;
    std::int64_t page_ = 0;
    PageCounts counts_;
};

}  // namespace duopager::pages
