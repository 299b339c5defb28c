// The job that every benchmark times: the settings of a typical duplex job.
// Page length 66, odd indent 4, even indent 8, page numbers on line 1 at
// column 70 (odd) and 2 (even), source form feeds end a page, pages end with
// a form feed.
#pragma once

#include "job.h"

namespace bench {

inline void set_duplex_job() {
    using namespace duopager;
    reset_job();
    page_length = 66;
    odd_indent = 4;
    even_indent = 8;
    page_no_line = 1;
    odd_col = 70;
    even_col = 2;
    ignore_ff[0] = 'N';
    output_ff[0] = 'Y';
}

}  // namespace bench
