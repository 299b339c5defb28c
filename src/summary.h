// What a run wrote, and the summary of it that the user reads on standard
// output once the run is over (after the terminal is given back, or at the
// end of a --batch run): one line per page file, odd pages first, e.g.
//
//     REPORT.odd  3 pages (1, 3, 5)
//     REPORT.evn  2 pages (2, 4)
//
// and the warnings of things that would waste paper, e.g.
//
//     Warning: pages 2, 4, 6 and 8 are empty
//
// The driver fills the record page by page; print_summary() is the one
// entry point that writes the summary, so what it tells can grow here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "pages/settings.h"
#include "pages/sink.h"

namespace duopager {

// Room for a page file name: the source name with its extension replaced.
inline constexpr std::size_t kPageNameSize = kNameSize + 8;

struct PageFileRecord {
    char name[kPageNameSize];
    std::int64_t pages;  // pages written to the file
    std::int64_t first;  // number of the first and the last of them (0: none)
    std::int64_t last;
};

// The numbers of empty pages kept: enough for the warning's list.
inline constexpr std::size_t kEmptyKept = 5;

struct RunRecord {
    bool done;  // both page files written and closed
    PageFileRecord odd;
    PageFileRecord even;
    std::uint64_t widest;    // columns of the widest line written, as printed (pages/columns.h)
    std::int64_t last_page;  // the number of the page composed last (the counter's last)
    // What the warnings tell.
    bool column_without_line;        // a number column is set, but the number line is 0
    bool line_without_column;        // the number line is set, but both number columns are 0
    std::int64_t empty_pages;        // pages with no source line
    std::int64_t empty[kEmptyKept];  // the numbers of the first of them
    std::int64_t last_empty;         // the number of the last of them
    std::int64_t
        ctrl_z_byte;  // the byte, from 1, of a Ctrl+Z that ended the input before its end; 0: none
    std::int64_t source_bytes;  // the source's size for that warning; -1: not known (a pipe)
};

// Empties `record` and names its two files.
void begin_record(RunRecord& record, const char* odd_name, const char* even_name);

// Takes what the page files received, as their sink counted it.
void note_pages(RunRecord& record, const pages::PageCounts& counts, std::uint64_t widest,
                std::int64_t last_page);

// Takes the settings that make no page numbers although they ask for some.
void note_numbers(RunRecord& record, const Settings& settings);

// Takes a Ctrl+Z that ended the input at `byte` (from 1) of `size` bytes
// (-1: not known) before the input's end.
void note_ctrl_z(RunRecord& record, std::int64_t byte, std::int64_t size);

// The warnings of a done run, whole lines each starting with "Warning: ";
// empty when there is none.
std::string run_warnings(const RunRecord& record);

// The summary of a finished run; nothing for a run that is not done.  With
// `warnings` the run's warnings follow the files' lines (after a run from
// the form, whose status line is gone by then).
void print_summary(const RunRecord& record, std::FILE* out, bool warnings = false);

}  // namespace duopager
