// The page composer: one output page to outptr per call, with its header
// block, its body from the line reader and its closing block.  It owns the
// page number's stamp: the reader hands it a line's pieces as they are read.
#pragma once

#include <cstddef>
#include <cstdint>

namespace duopager {

class PageFile;
struct PrintedLine;

// Writes the page numbered `page` and returns 0 when the input has ended
// (no page follows) or 1 when another page may follow.  A page that would
// hold no written source line because the input has ended is not written at
// all, header included: it would print as a blank sheet.
int copy_page();

// Writes a piece of a line whose first character stands at `column`
// (counted from 0, in columns: columns.h), with the current page's number
// over the columns from its own (odd_col or even_col; 0 means no number).
// The piece must end between two characters.  `last`: the piece ends the
// line, and a line with fewer columns than the column plus the digits is
// extended with blanks to hold the number.  What is written is also laid
// out on `printed` (columns.h), when given.
void put_pageno(PageFile& out, const char* text, std::size_t length, std::uint64_t column,
                bool last, PrintedLine* printed);

}  // namespace duopager
