// The page number's stamp: the number line of a page carries the page's
// number, preceded by exactly as many characters as the page's number
// column says (odd_col or even_col; 0: no number).  The digits overwrite
// the characters in their columns; a line too short is extended with
// blanks to hold them, so the line's length does not change if it was long
// enough.  Columns are counted as columns.h counts them, so a character is
// never cut in half.
//
// A line may be written in pieces, as it is read: put_pageno() takes one
// piece and where it stands in the line, and stamps the part of the number
// that falls on it.  Whoever writes a number line writes it through here.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "pages/columns.h"
#include "pages/page.h"

namespace duopager::pages {

// A page's number as the stamp writes it, and where it goes.
struct Number {
    std::uint64_t column = 0;  // characters before the digits; 0: no number
    char digits[24] = {};
    std::uint64_t count = 0;  // digits in `digits`

    // The columns a stamped line has at least: up to the number's end.
    std::uint64_t end() const { return column > 0 ? column + count : 0; }
};

// The number of `page` in decimal, at its page's number column.
Number number_of(const Settings& settings, std::int64_t page);

// Writes the piece `text` (`length` bytes, ending between two characters)
// of a number line, whose first character stands at `column` of the line,
// to `out`, with the part of `number` that falls on it.  `last`: the piece
// ends the line, which is extended with blanks and the rest of the digits
// if it has fewer columns than the number's end.  `out` has put(data, size)
// for bytes and blanks(count) for blanks.
template <class Out>
void put_pageno(Out& out, const char* text, std::size_t length, std::uint64_t column, bool last,
                const Number& number) {
    if (number.column == 0) {
        out.put(text, length);
        return;
    }
    const std::uint64_t from = number.column;
    const std::uint64_t to = number.end();

    // The text before the number's column, the digits over the characters
    // in the number's columns, then the text after them.
    std::uint64_t left = from - std::min(column, from);
    const std::size_t at = skip_columns(text, length, left);
    std::uint64_t c = std::max(column, from) - left;
    out.put(text, at);
    const std::uint64_t first = c;
    left = to - std::min(c, to);
    const std::size_t past = at + skip_columns(text + at, length - at, left);
    c = std::max(c, to) - left;
    if (c > first) out.put(number.digits + (first - from), c - first);
    out.put(text + past, length - past);

    if (last && c < to) {
        if (c < from) out.blanks(from - c);
        const std::uint64_t start = std::max(c, from) - from;
        out.put(number.digits + start, to - from - start);
    }
}

}  // namespace duopager::pages
