// Columns of a line: a valid UTF-8 sequence is one character and takes one
// column; any other byte (a stray continuation byte, a lone lead byte, a
// byte of a cut-off or over-long sequence) takes one column of its own.
// Cutting indentation and stamping the page number count columns this way,
// so a character is never cut in half.  Pure ASCII text has exactly one
// column per byte.  The widest line is measured as the print system lays a
// line out, with its TABs at tab stops (PrintedLine below).
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/utf8.h"

namespace duopager {

// What a valid sequence is: the lead byte's size and the bytes that may
// follow it, as the console counts characters too.
using console::utf8::continues;
using console::utf8::sequence_size;

// The bytes of the character at `p`, with `size` bytes left (size >= 1).
std::size_t char_size(const char* p, std::size_t size);

// The columns of `size` bytes of text.
std::uint64_t count_columns(const char* text, std::size_t size);

// The bytes that the first `columns` columns of `size` bytes of text take
// (all of them when the text has fewer columns); `columns` is lowered by
// the columns passed.
std::size_t skip_columns(const char* text, std::size_t size, std::uint64_t& columns);

// The bytes at the end of `size` bytes of text that begin a valid sequence
// not yet complete (0 to 3): a piece of a line that is passed on before the
// line ends keeps them for the next piece.
std::size_t partial_tail(const char* text, std::size_t size);

inline constexpr char kTab = '\t';
inline constexpr std::uint64_t kTabStop = 8;

// A written line laid out as the print system's text filter lays it out, as
// measured with CUPS's texttopdf (cups-filters 1.28) at 10 and 15 cpi: a
// TAB moves to the next multiple of 8 columns, counted from the line's
// first column with the indentation blanks (a TAB at column 0 to 7 goes to
// 8, at 8 to 16); a character (as above) takes one column, and so does any
// other byte.  A line of exactly as many characters as the paper has
// columns prints on one line, but a TAB that reaches the last column starts
// a new printed line even when nothing follows it: a line that ends with a
// TAB needs one column more than the TAB's stop.
struct PrintedLine {
    std::uint64_t column = 0;  // where the next character goes
    bool tab_last = false;     // the last byte laid out is a TAB

    void lay_out(const char* text, std::size_t size);
    void blanks(std::uint64_t count) {
        if (count == 0) return;
        column += count;
        tab_last = false;
    }
    // The columns the paper needs for the line to print on one line.
    std::uint64_t width() const { return column + (tab_last ? 1 : 0); }
};

// The width() of `size` bytes of text laid out after `blanks` blanks.
std::uint64_t printed_width(std::uint64_t blanks, const char* text, std::size_t size);

}  // namespace duopager
