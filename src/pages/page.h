// What the page number decides.  A page is odd when its number divided by 2
// leaves a remainder; its indentation, its number's column and the page file
// it goes to are all chosen by that, so the three always agree.
#pragma once

#include <cstdint>

#include "pages/settings.h"

namespace duopager::pages {

inline bool odd_page(std::int64_t page) {
    return page % 2 != 0;
}

// Columns added (positive) or removed (negative) at the left of the page's lines.
inline int indent_of(const Settings& s, std::int64_t page) {
    return odd_page(page) ? s.odd_indent : s.even_indent;
}

// Characters before the page number on the number line; 0: no number.
inline int number_column(const Settings& s, std::int64_t page) {
    return odd_page(page) ? s.odd_col : s.even_col;
}

// The blanks a positive indentation puts before a line of `length` bytes:
// an empty line gets none.
inline std::uint64_t blanks_before(std::int64_t indent, std::uint64_t length) {
    return length > 0 && indent > 0 ? static_cast<std::uint64_t>(indent) : 0;
}

// Output lines of a page filled to its full length.
inline std::int64_t full_length(const Settings& s) {
    return std::int64_t{s.page_length} + s.header_lines + s.footer_lines;
}

}  // namespace duopager::pages
