// The job state: the settings that the form edits and that page production
// reads, the page counter, and the three streams of a run.
//
// Module-level by design: the form's editors store each accepted value here
// at once, and the reader and the composer consult it.  reset_job() puts
// every setting back to the values of a fresh start.
#pragma once

#include <cstddef>
#include <cstdint>

namespace duopager {

class SourceFile;
class PageFile;

// Room for a source name of any length the system allows.
inline constexpr std::size_t kNameSize = 4096;

extern char filename[kNameSize];  // source file name as typed
extern char ignore_ff[2];         // "Y": a source form feed does not end the page
extern int page_length;           // source lines taken per page
extern int odd_indent;            // columns added (+) or removed (-) on odd pages
extern int tab_val;               // columns a TAB counts for while columns are removed
extern int even_indent;           // as odd_indent, for even pages
extern std::int64_t page;         // first page number; during a run, the page being composed
extern int odd_col;               // characters before the number on odd pages; 0: no number
extern int page_no_line;          // output line that carries the number; 0: none
extern int even_col;              // as odd_col, for even pages
extern int header_lines;          // +: blank lines on top; -: source lines dropped on top
extern char output_ff[2];         // "Y": end a page with a form feed instead of blank lines
extern int footer_lines;          // +: lines added after the body; -: source lines dropped

extern SourceFile* in_ptr;  // the source
extern PageFile* out_ptr;   // even pages ("evn")
extern PageFile* odd_ptr;   // odd pages ("odd")
extern PageFile* outptr;    // the file of the page being composed

// Columns of the widest line written so far in the run, as the print
// system lays it out with its TABs at tab stops (PrintedLine, columns.h);
// the print options choose the characters per inch by it.
extern std::uint64_t widest_line;

void reset_job();

// A page is odd when its number divided by 2 leaves a remainder.
inline bool odd_page() { return page % 2 != 0; }

}  // namespace duopager
