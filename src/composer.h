// The page composer: one output page to outptr per call, with its header
// block, its body from the line reader and its closing block.
#pragma once

#include <cstddef>
#include <cstdint>

namespace duopager {

class PageFile;

// Writes the page numbered `page` and returns 0 when the input has ended
// (no page follows) or 1 when another page may follow.
int copy_page();

// Writes a piece of a line, `offset` characters into the line, with the
// current page's number over the characters at its column (odd_col or
// even_col; 0 means no number).  `last`: the piece ends the line, and a line
// shorter than the column plus the digits is extended with blanks to hold
// the number.
void put_pageno(PageFile& out, const char* text, std::size_t length, std::uint64_t offset,
                bool last);

}  // namespace duopager
