// The job that every benchmark times: the settings of a typical duplex job.
// Page length 66, odd indent 4, even indent 8, page numbers on line 1 at
// column 70 (odd) and 2 (even), source form feeds end a page, pages end with
// a form feed.
#pragma once

#include "pages/settings.h"

namespace bench {

inline duopager::Settings duplex_job() {
    duopager::Settings s;
    s.page_length = 66;
    s.odd_indent = 4;
    s.even_indent = 8;
    s.page_no_line = 1;
    s.odd_col = 70;
    s.even_col = 2;
    s.ignore_ff[0] = 'N';
    s.output_ff[0] = 'Y';
    return s;
}

}  // namespace bench
