#include "composer.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "dosfile.h"
#include "job.h"
#include "reader.h"

namespace duopager {
namespace {

// A line that carries nothing but the page number.
void put_number_line(PageFile& out) {
    put_pageno(out, "", 0, 0, true);
    out.put_eol();
}

}  // namespace

void put_pageno(PageFile& out, const char* text, std::size_t length, std::uint64_t offset,
                bool last) {
    const int col = odd_page() ? odd_col : even_col;
    if (col <= 0) {
        out.put(text, length);
        return;
    }
    char digits[24];
    const int count = std::snprintf(digits, sizeof digits, "%" PRId64, page);
    const std::uint64_t from = static_cast<std::uint64_t>(col);
    const std::uint64_t to = from + static_cast<std::uint64_t>(count);
    const std::uint64_t end = offset + length;

    // Text before the number, the number's digits that fall in this piece,
    // then the text after the number.
    std::uint64_t at = offset;
    if (at < from) {
        const std::uint64_t n = std::min(end, from) - at;
        out.put(text, n);
        at += n;
    }
    if (at < end && at < to) {
        const std::uint64_t n = std::min(end, to) - at;
        out.put(digits + (at - from), n);
        at += n;
    }
    if (at < end) out.put(text + (at - offset), end - at);

    if (last && end < to) {
        if (end < from) out.put_blanks(from - end);
        const std::uint64_t first = std::max(end, from) - from;
        out.put(digits + first, to - from - first);
    }
}

int copy_page() {
    PageFile& out = *outptr;
    std::int64_t i = 1;

    // Header block.
    for (; i <= header_lines; ++i) {
        if (i == page_no_line)
            put_number_line(out);
        else
            out.put_eol();
    }

    // Body.  A line's fate is known before it is read: dropped when it falls
    // into a negative header or footer region, written otherwise.
    Line line;
    int status = kLineFeed;
    const std::int64_t last_written = std::min(page_length, page_length + footer_lines);
    for (std::int64_t j = 0; j < page_length;) {
        std::int64_t n = j + 1;
        const bool dropped = n + header_lines <= 0 || n > page_length + footer_lines;
        if (!dropped && i != page_no_line) {
            // A stretch of lines that are written as they are: copied in
            // bulk, up to the last written line or the number line.
            std::int64_t max = last_written - j;
            if (page_no_line > i) max = std::min(max, page_no_line - i);
            const std::int64_t copied = copy_lines(out, max);
            if (copied > 0) status = kLineFeed;
            j += copied;
            i += copied;
            if (copied == max) continue;
            // The next line is not an ordinary one: read it as usual.  It
            // lies within the same stretch, so it is written, unstamped.
            n = j + 1;
        }
        line.overflow = dropped ? nullptr : &out;
        line.stamp = i == page_no_line;

        status = get_line(line);
        if (status == kLineFeed || line.length > 0 || line.spilled()) {
            j = n;
            if (dropped) continue;
            if (line.stamp)
                put_pageno(out, line.text, line.length, line.offset, true);
            else
                out.put(line.text, line.length);
            out.put_eol();
            ++i;
        }
        if (status == kEndOfInput) break;
        if (status == kFormFeed && ignore_ff[0] == 'N') break;
    }

    if (i == 1 && status == kEndOfInput) return 0;

    // Closing block.
    const std::int64_t full = std::int64_t{page_length} + header_lines + footer_lines;
    for (; i <= full; ++i) {
        if (output_ff[0] == 'Y' && i > page_no_line) {
            out.put_ff();
            break;
        }
        if (i == page_no_line)
            put_number_line(out);
        else
            out.put_eol();
    }
    return status != kEndOfInput ? 1 : 0;
}

}  // namespace duopager
