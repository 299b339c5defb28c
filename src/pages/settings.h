// The settings of a job: the thirteen values that the form edits and the
// command line sets, made by either and passed to the run as a value, and
// where the page files go (the command line's --output).  A value made
// with no arguments holds the values of a fresh start.
#pragma once

#include <cstddef>
#include <cstdint>

namespace duopager {

// Room for a source name of any length the system allows.
inline constexpr std::size_t kNameSize = 4096;

struct Settings {
    char filename[kNameSize] = "";  // source file name as typed; "-": standard input
    char ignore_ff[2] = "N";        // "Y": a source form feed does not end the page
    int page_length = 66;           // source lines taken per page
    int odd_indent = 0;             // columns added (+) or removed (-) on odd pages
    int tab_val = 4;                // columns a TAB counts for while columns are removed
    int even_indent = 0;            // as odd_indent, for even pages
    std::int64_t page = 1;          // the number of the first page
    int odd_col = 0;                // characters before the number on odd pages; 0: no number
    int page_no_line = 0;           // output line that carries the number; 0: none
    int even_col = 0;               // as odd_col, for even pages
    int header_lines = 0;           // +: blank lines on top; -: source lines dropped on top
    char output_ff[2] = "Y";        // "Y": end a page with a form feed instead of blank lines
    int footer_lines = 0;           // +: lines added after the body; -: source lines dropped
    // The page files' stem (STEM.odd, STEM.evn), or the folder they go to
    // under the source's name (one that ends in "/" or exists); empty:
    // beside the source.
    char output[kNameSize] = "";
};

}  // namespace duopager
