// The source line reader: the next line of the source, with the current
// page's indentation applied, and how it ended.
#pragma once

#include <cstddef>
#include <cstdint>

namespace duopager {

class PageFile;

// How get_line's line ended.
inline constexpr int kLineFeed = 0;
inline constexpr int kEndOfInput = -1;
inline constexpr int kFormFeed = -2;

// One composed line.  A line of any length is kept whole: what does not fit
// in `text` is handed to `spill` as it is read (the composer writes it to
// the page file), or is discarded when `spill` is null because the line is
// to be dropped.  The composer sets `spill` before each read, since it knows
// the line's fate before it is read.  Every piece handed on ends between two
// characters (see columns.h), so that the pieces can be counted in columns.
struct Line {
    static constexpr std::size_t kCapacity = 64 * 1024;

    char text[kCapacity];
    std::size_t length = 0;    // bytes held in text
    std::uint64_t offset = 0;  // bytes of the line already handed to spill
    void (*spill)(const char* text, std::size_t length) = nullptr;

    bool spilled() const { return offset > 0; }
};

// Reads the next line from in_ptr into `line` and returns kLineFeed,
// kEndOfInput or kFormFeed; the terminator is consumed, never stored.  A
// negative indentation removes columns: a TAB counts tab_val of them, a
// character (columns.h) one, so no character is cut in half.
int get_line(Line& line);

// Copies ordinary lines from the source straight to `out`, each with the
// current page's indentation and a CR LF line end, exactly as get_line and
// writing the line would, until `max` lines are copied or the next line is
// not ordinary; returns the number of lines copied and raises widest_line
// to the printed columns (job.h) of the widest of them.  An ordinary line ends
// with LF or CR LF within the source block at hand, holds no other CR and
// no FF or Ctrl+Z, and the page's indentation adds columns (or none).  The
// source is left at the start of the first line not copied, for get_line.
std::int64_t copy_lines(PageFile& out, std::int64_t max);

// Copies the next line as copy_lines() would with the page number stamped
// into it: `count` digits at `column` (counted from 0; 0: no number), over
// the text or after blanks that extend a shorter line.  Only an ordinary
// line of ASCII text, where columns are bytes, is taken; false leaves the
// source as it was, for get_line.
bool copy_stamped_line(PageFile& out, std::size_t column, const char* digits, std::size_t count);

// Adds characters to the line, streaming what does not fit (see Line).
void append(Line& line, const char* data, std::size_t size);
void append_blanks(Line& line, std::size_t count);

}  // namespace duopager
