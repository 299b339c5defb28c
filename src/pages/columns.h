// Columns of a line: a valid UTF-8 sequence is one character and takes one
// column; any other byte (a stray continuation byte, a lone lead byte, a
// byte of a cut-off or over-long sequence) takes one column of its own.
// Cutting indentation and stamping the page number count columns this way,
// so a character is never cut in half.  Pure ASCII text has exactly one
// column per byte.  The widest line is measured as the print system lays a
// line out, with its TABs at tab stops (PrintedLine, Widest below).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "base/utf8.h"
#include "pages/source.h"

namespace duopager::pages {

// What a valid sequence is: the lead byte's size and the bytes that may
// follow it, as the console counts characters too.
using base::utf8::continues;
using base::utf8::sequence_size;

inline constexpr std::uint64_t kTabStop = 8;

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

// The widest line of a run, in the columns the print system lays it out in:
// the print options choose the characters per inch by it.  A line with no
// TAB has no more columns than bytes, and no fewer than its characters, so
// only a line with more bytes than the widest so far needs counting.
struct Widest {
    std::uint64_t columns = 0;

    void note(std::uint64_t width) { columns = std::max(columns, width); }
    // A written line of `size` bytes with no TAB, after `blanks` blanks.
    void note_plain(std::uint64_t blanks, const char* text, std::size_t size) {
        if (blanks + size > columns) note(blanks + count_columns(text, size));
    }
    // The same for a line that holds `tabs` TABs: each takes at most
    // kTabStop - 1 columns more than its byte, and one at the end 1 more,
    // so only a line that may be wider is laid out.
    void note_tabbed(std::uint64_t blanks, const char* text, std::size_t size, std::size_t tabs) {
        if (blanks + size + (kTabStop - 1) * tabs + 1 > columns)
            note(printed_width(blanks, text, size));
    }
};

}  // namespace duopager::pages
