// The source line reader: the next line of the source, with the page's
// indentation applied, and how it ended.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pages/source.h"

namespace duopager::pages {

// How a line ended.  The values are those of the line reader's result codes.
enum class LineEnd : int {
    kLineFeed = 0,
    kEndOfInput = -1,
    kFormFeed = -2,
};

// One composed line.  A line of any length is kept whole: what does not fit
// in `text` is handed to `spill` as it is read (the composer writes it
// out), or is discarded when `spill` has no writer because the line is to
// be dropped.  The composer sets `spill` before each read, since it knows
// the line's fate before it is read.  Every piece handed on ends between two
// characters (see columns.h), so that the pieces can be counted in columns.
#ifndef DUOPAGER_LINE_CAPACITY
#define DUOPAGER_LINE_CAPACITY (64 * 1024)
#endif

struct Line {
    // The fuzz targets make it small, so that short inputs stream lines too.
    static constexpr std::size_t kCapacity = DUOPAGER_LINE_CAPACITY;

    struct Spill {
        void (*write)(void* context, const char* text, std::size_t length) = nullptr;
        void* context = nullptr;
    };

    char text[kCapacity];
    std::size_t length = 0;    // bytes held in text
    std::uint64_t offset = 0;  // bytes of the line already handed to spill
    Spill spill;

    bool spilled() const { return offset > 0; }
};

// Reads the next line from `in` into `line` and tells how it ended; the
// terminator is consumed, never stored.  `indent` columns are added before
// a line that is not empty, or removed from its start: while removing, a
// TAB counts `tab_val` columns and a character (columns.h) one, so no
// character is cut in half; a TAB that reaches past the removed columns
// leaves the rest of its columns as blanks.
LineEnd get_line(TextSource& in, int indent, int tab_val, Line& line);

}  // namespace duopager::pages
