// What a run wrote, and the summary of it that the user reads on standard
// output once the run is over (after the terminal is given back, or at the
// end of a --batch run): one line per page file, odd pages first, e.g.
//
//     REPORT.odd  3 pages (1, 3, 5)
//     REPORT.evn  2 pages (2, 4)
//
// The driver fills the record page by page; print_summary() is the one
// entry point that writes the summary, so what it tells can grow here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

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

struct RunRecord {
    bool done;  // both page files written and closed
    PageFileRecord odd;
    PageFileRecord even;
    std::uint64_t widest;    // columns of the widest line written, as printed (pages/columns.h)
    std::int64_t last_page;  // the number of the page composed last (the counter's last)
};

// Empties `record` and names its two files.
void begin_record(RunRecord& record, const char* odd_name, const char* even_name);

// Takes what the page files received, as their sink counted it.
void note_pages(RunRecord& record, const pages::PageCounts& counts, std::uint64_t widest,
                std::int64_t last_page);

// The summary of a finished run; nothing for a run that is not done.
void print_summary(const RunRecord& record, std::FILE* out);

}  // namespace duopager
