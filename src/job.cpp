/*
 * Defines the shared job state and sets it from a single function, so the values at program start
 * and after a reset are the same.
 */
#include "job.h"

#include <cstring>

namespace duopager {

char filename[kNameSize];
char ignore_ff[2];
int page_length;
int odd_indent;
int tab_val;
int even_indent;
std::int64_t page;
int odd_col;
int page_no_line;
int even_col;
int header_lines;
char output_ff[2];
int footer_lines;

SourceFile* in_ptr;
PageFile* out_ptr;
PageFile* odd_ptr;
PageFile* outptr;
std::uint64_t widest_line;

void reset_job() {
    filename[0] = '\0';
    std::strcpy(ignore_ff, "N");
    page_length = 66;
    odd_indent = 0;
    tab_val = 4;
    even_indent = 0;
    page = 1;
    odd_col = 0;
    page_no_line = 0;
    even_col = 0;
    header_lines = 0;
    std::strcpy(output_ff, "Y");
    footer_lines = 0;
    // Only the pointers are cleared: nothing is closed or freed here.
    in_ptr = nullptr;
    out_ptr = nullptr;
    odd_ptr = nullptr;
    outptr = nullptr;
    widest_line = 0;
}

// A fresh start holds the initial values before main runs.
namespace {
// The comma expression runs reset_job() during static initialisation; an initialiser in another
// file may run earlier and still see zeros.
[[maybe_unused]] const bool initialised = (reset_job(), true);
}

}  // namespace duopager
