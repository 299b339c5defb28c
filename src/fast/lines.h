// The fast lane: the bulk copy of ordinary lines beneath the page rules
// (pages/composer.h, BulkLane).  It walks the source block from line end to
// line end over the marks that the read-ahead found (io/marks.h), or finds
// them itself a window at a time, and copies each line with vector stores
// straight into the page file's buffer.  What it writes, it writes by the
// page rules' own functions and values: blanks_before() for the
// indentation, put_pageno() for the number, Widest for the widest line.
#pragma once

#include <cstdint>

#include "io/marks.h"
#include "io/text_stream.h"
#include "pages/composer.h"

namespace duopager::fast {

class FastLane final : public pages::BulkLane {
  public:
    // A lane over `in`, which is also the composer's source.
    explicit FastLane(io::TextStream& in) : in_(in) {}

    std::int64_t copy_lines(pages::ByteOut& out, int indent, std::int64_t max,
                            pages::Widest& widest) override;
    bool copy_number_line(pages::ByteOut& out, int indent, const pages::Number& number,
                          pages::Widest& widest) override;

    // Indentations up to this many blanks; wider ones, which the form does
    // not allow, go through the line reader.
    static constexpr std::int64_t kMaxIndent = 4096;
    // Lines of up to this many bytes are copied in one go.
    static constexpr std::size_t kShortLine = 128;
    // The window of marks that copy_lines() finds itself.
    static constexpr std::size_t kWindow = 16 * 1024;

    // The marks in use, kept from one call to the next: a page takes far
    // less than a window.  Offsets count from `start`; they cover up to `end`.
    struct Window {
        std::uint64_t block = 0;
        const char* start = nullptr;
        const char* end = nullptr;
        const std::uint32_t* marks = nullptr;
        std::size_t count = 0;
        std::size_t next = 0;  // the first mark not yet passed
    };

  private:
    io::TextStream& in_;
    Window window_;
    std::uint32_t own_marks_[kWindow + io::kMarkOverrun];
};

}  // namespace duopager::fast
