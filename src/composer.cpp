#include "composer.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "columns.h"
#include "dosfile.h"
#include "job.h"
#include "reader.h"

namespace duopager {
namespace {

// The current page's number column, 0 for none.
int number_column() { return odd_page() ? odd_col : even_col; }

// The current page's number in digits, made once per page.
struct Digits {
    std::int64_t page = 0;
    int count = 0;  // 0: not made yet
    char text[24];
};
Digits digits_made;

const Digits& page_digits() {
    Digits& d = digits_made;
    if (d.count != 0 && d.page == page) return d;
    d.page = page;
    if (page < 0) {
        d.count = std::snprintf(d.text, sizeof d.text, "%" PRId64, page);
        return d;
    }
    // Decimal digits, as "%" PRId64 gives them, without a formatter per page.
    char reversed[24];
    int n = 0;
    for (std::uint64_t v = static_cast<std::uint64_t>(page); n == 0 || v > 0; v /= 10)
        reversed[n++] = static_cast<char>('0' + v % 10);
    for (int k = 0; k < n; ++k) d.text[k] = reversed[n - 1 - k];
    d.text[n] = '\0';
    d.count = n;
    return d;
}

// The columns that a stamped line has at least: up to the number's end.
std::uint64_t number_end() {
    const int col = number_column();
    if (col <= 0) return 0;
    return static_cast<std::uint64_t>(col) + static_cast<std::uint64_t>(page_digits().count);
}

void note_width(std::uint64_t columns) { widest_line = std::max(widest_line, columns); }

// A line that carries nothing but the page number.
void put_number_line(PageFile& out) {
    put_pageno(out, "", 0, 0, true, nullptr);
    out.put_eol();
    note_width(number_end());
}

// The line being written: where its pieces go while the reader reads it.
struct Writing {
    PageFile* out = nullptr;
    bool header_due = false;    // the page's header block waits for its first body line
    bool stamp = false;         // the line carries the page number
    std::uint64_t column = 0;   // columns of the line already written
    PrintedLine printed;        // the pieces already written, as printed
};
Writing writing;

void write_header() {
    if (!writing.header_due) return;
    writing.header_due = false;
    for (std::int64_t i = 1; i <= header_lines; ++i) {
        if (i == page_no_line)
            put_number_line(*writing.out);
        else
            writing.out->put_eol();
    }
}

// Reader's spill: a piece of a line that is written.
void write_piece(const char* text, std::size_t length) {
    write_header();
    if (writing.stamp) {
        put_pageno(*writing.out, text, length, writing.column, false, &writing.printed);
    } else {
        writing.out->put(text, length);
        writing.printed.lay_out(text, length);
    }
    writing.column += count_columns(text, length);
}

// The end of a line that is written, with its line end.
void write_line(const Line& line) {
    write_header();
    PageFile& out = *writing.out;
    PrintedLine& printed = writing.printed;
    if (writing.stamp) {
        // The number line is laid out as written, digits included.
        put_pageno(out, line.text, line.length, writing.column, true, &printed);
        note_width(printed.width());
    } else if (line.spilled() || std::memchr(line.text, kTab, line.length) != nullptr) {
        out.put(line.text, line.length);
        printed.lay_out(line.text, line.length);
        note_width(printed.width());
    } else {
        out.put(line.text, line.length);
        // A line with no TAB has no more columns than bytes: only a longer
        // one is counted.
        if (line.length > widest_line) note_width(count_columns(line.text, line.length));
    }
    out.put_eol();
}

}  // namespace

void put_pageno(PageFile& out, const char* text, std::size_t length, std::uint64_t column,
                bool last, PrintedLine* printed) {
    const auto put = [&](const char* data, std::size_t size) {
        out.put(data, size);
        if (printed) printed->lay_out(data, size);
    };
    const int col = number_column();
    if (col <= 0) {
        put(text, length);
        return;
    }
    const Digits& number = page_digits();
    const char* const digits = number.text;
    const int count = number.count;
    const std::uint64_t from = static_cast<std::uint64_t>(col);
    const std::uint64_t to = from + static_cast<std::uint64_t>(count);

    // The text before the number's column, the digits over the characters
    // in the number's columns, then the text after them.
    std::uint64_t left = from - std::min(column, from);
    const std::size_t at = skip_columns(text, length, left);
    std::uint64_t c = std::max(column, from) - left;
    put(text, at);
    const std::uint64_t first = c;
    left = to - std::min(c, to);
    const std::size_t past = at + skip_columns(text + at, length - at, left);
    c = std::max(c, to) - left;
    if (c > first) put(digits + (first - from), c - first);
    put(text + past, length - past);

    if (last && c < to) {
        if (c < from) {
            out.put_blanks(from - c);
            if (printed) printed->blanks(from - c);
        }
        const std::uint64_t start = std::max(c, from) - from;
        put(digits + start, to - from - start);
    }
}

int copy_page() {
    PageFile& out = *outptr;
    // The header block is written with the first body line, or when the
    // page ends otherwise than by the end of the input: a last page that
    // would hold nothing but its header is not written.
    writing = {&out, header_lines > 0, false, 0, {}};
    const std::int64_t body_start = std::max<std::int64_t>(1, std::int64_t{header_lines} + 1);
    std::int64_t i = body_start;

    // Body.  A line's fate is known before it is read: dropped when it falls
    // into a negative header or footer region, written otherwise.
    Line line;
    int status = kLineFeed;
    const std::int64_t last_written = std::min(page_length, page_length + footer_lines);
    for (std::int64_t j = 0; j < page_length;) {
        std::int64_t n = j + 1;
        const bool dropped = n + header_lines <= 0 || n > page_length + footer_lines;
        if (!dropped && i != page_no_line && !writing.header_due) {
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
        } else if (!dropped && i == page_no_line && !writing.header_due) {
            // The number line, when it is ordinary ASCII text: stamped as
            // it is copied.
            const Digits& number = page_digits();
            const int col = number_column();
            if (copy_stamped_line(out, col > 0 ? static_cast<std::size_t>(col) : 0, number.text,
                                  static_cast<std::size_t>(number.count))) {
                status = kLineFeed;
                j = n;
                ++i;
                continue;
            }
        }
        line.spill = dropped ? nullptr : write_piece;
        writing.stamp = i == page_no_line;
        writing.column = 0;
        writing.printed = {};

        status = get_line(line);
        if (status == kLineFeed || line.length > 0 || line.spilled()) {
            j = n;
            if (dropped) continue;
            write_line(line);
            ++i;
        }
        if (status == kEndOfInput) break;
        if (status == kFormFeed && ignore_ff[0] == 'N') break;
    }

    if (i == body_start && status == kEndOfInput) return 0;
    write_header();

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
