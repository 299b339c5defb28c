// A page file read as a printer that breaks pages by its own line count
// reads it.  Every line ends in CR LF; a page that is not full ends with a
// form feed, a full page (full_length lines) with nothing, and a page padded
// with blank lines is full.  So a page ends at a form feed or after its
// full_length-th line feed, whichever comes first; a form feed at the start
// of a page (right after a full one) gives a blank page, as it does on paper.
// Pure functions, no font and no file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/utf8.h"

namespace duopager::pdf {

inline constexpr char kFormFeed = '\f';
inline constexpr std::uint64_t kTabStop = 8;
inline constexpr char32_t kReplacement = 0xFFFD;  // what a byte without a character prints as

// A page: its bytes, from its first line up to the form feed that ends it
// (left out) or past its last line feed.
struct Page {
    std::size_t begin = 0, end = 0;
};

// The pages of `text` with `full_length` (at least 1) lines a page.  The end
// of the text ends the last page, unless nothing follows the end of the page
// before it.
std::vector<Page> split_pages(std::string_view text, std::int64_t full_length);

// Calls line(row, bytes) for each line of `page`: the bytes before each line
// feed, and those after the last one if any.
template <typename Line>
void for_each_line(std::string_view text, const Page& page, Line&& line) {
    std::size_t at = page.begin;
    for (std::int64_t row = 0; at < page.end; ++row) {
        const std::size_t lf = text.find('\n', at);
        const std::size_t stop = lf == std::string_view::npos || lf >= page.end ? page.end : lf;
        line(row, text.substr(at, stop - at));
        at = stop + 1;
    }
}

// The character that the cell with `c` prints: `c` itself, or kReplacement
// for a control character (C0, DEL, C1), which has no print.
constexpr char32_t printed(char32_t c) {
    return base::utf8::printable(c) ? c : kReplacement;
}

// Lays out a line as a printer sets it: each character (a valid UTF-8
// sequence) and each other byte takes one column, a TAB moves to the next
// multiple of kTabStop, a CR goes back to column 0 (it ends every line in
// front of its line feed, where it moves nothing that is drawn).  Calls
// cell(column, c) for each cell that is not blank (a space or a TAB), with
// the character to print there (kReplacement for a byte that is none).
template <typename Cell>
void lay_out(std::string_view line, Cell&& cell) {
    std::uint64_t column = 0;
    for (std::size_t at = 0; at < line.size();) {
        const unsigned char b = static_cast<unsigned char>(line[at]);
        if (b > ' ' && b < 0x7F) {
            cell(column++, char32_t{b});
            ++at;
        } else if (b == ' ') {
            ++column;
            ++at;
        } else if (b == '\t') {
            column = (column / kTabStop + 1) * kTabStop;
            ++at;
        } else if (b == '\r') {
            column = 0;
            ++at;
        } else {
            char32_t c = 0;
            const int size = base::utf8::decode(line.data() + at, line.size() - at, c);
            cell(column++, size == 0 ? kReplacement : printed(c));
            at += size == 0 ? 1 : static_cast<std::size_t>(size);
        }
    }
}

}  // namespace duopager::pdf
