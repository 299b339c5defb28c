// Page production as the benchmark times it: the job state of a typical
// duplex job, then the real run_job() on the source named on the command
// line, with the in-memory console standing in for the terminal.
//
// Settings: page length 66, odd indent 4, even indent 8, page numbers on
// line 1 at column 70 (odd) and 2 (even), source form feeds end a page,
// pages end with a form feed.
#include <cstdio>
#include <cstring>

#include "console/memory.h"
#include "driver.h"
#include "job.h"

int main(int argc, char** argv) {
    using namespace duopager;
    if (argc != 2 || std::strlen(argv[1]) >= sizeof filename) {
        std::fprintf(stderr, "usage: page_production SOURCE\n");
        return 2;
    }
    console::memory::reset();
    reset_job();
    std::strcpy(filename, argv[1]);
    page_length = 66;
    odd_indent = 4;
    even_indent = 8;
    page_no_line = 1;
    odd_col = 70;
    even_col = 2;
    std::strcpy(ignore_ff, "N");
    std::strcpy(output_ff, "Y");
    const int result = run_job();
    if (result != kJobDone) {
        std::fprintf(stderr, "page_production: %s\n", console::memory::text(2, 25, 78).c_str());
        return 1;
    }
    return 0;
}
