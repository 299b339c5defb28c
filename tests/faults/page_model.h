// An independent model of page production for the fault tests and the fuzz
// targets: the page files that a run must write, computed on whole strings
// with none of the engine's streaming, and a check of the byte format that
// every page file must have whatever the settings.
#pragma once

#include <cstdint>
#include <string>

#include "pages/settings.h"

namespace duopager::model {

struct Settings {
    int page_length = 66;
    int tab_val = 4;
    int odd_indent = 0;
    int even_indent = 0;
    std::int64_t first_page = 1;
    int odd_col = 0;
    int page_no_line = 0;
    int even_col = 0;
    int header_lines = 0;
    int footer_lines = 0;
    bool ignore_ff = false;
    bool output_ff = true;
};

struct PageFiles {
    std::string odd;
    std::string even;
    std::int64_t last_page = 0;  // the page number of the composer's last call
    std::size_t widest = 0;      // columns of the widest line written, as printed
};

// What a run over the raw source bytes must write to the two page files.
PageFiles expected_pages(const std::string& source, const Settings& settings);

// The job's settings for these (the source name left as it is in `job`).
void apply(const Settings& settings, duopager::Settings& job);

// Checks that `bytes` is made of lines that end in CR LF and form feeds that
// stand only at a page's end: no CR or LF byte outside a CR LF pair, a form
// feed only at the start or after a line end or another form feed, and
// nothing after the last line end or form feed.  Returns "" or a description
// of the first violation.
std::string check_page_file(const std::string& bytes);

}  // namespace duopager::model
