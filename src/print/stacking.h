// What to do with the printed pile between the two sides, worked out from
// the order the even side prints in and from the pages on each file.
//
// The printer takes the sheets from its tray one by one and each printed
// sheet lands on top of the last, so the sheet printed last is on top of
// the pile.  Printed in page order, the even side needs the sheets in the
// order they were printed: the pile is turned over (for a printer whose
// pile, put back as it came out, would be printed on its printed sides).
// Printed last to first (--reverse-even), the even side needs them in the
// order they lie: the pile goes back as it came out, without turning (for
// a printer whose pile, put back so, is printed on its blank sides).
#pragma once

#include <cstdint>
#include <string>

namespace duopager::print {

struct Stacking {
    bool set_aside_top = false;  // the sheet on top of the pile, printed last, has no back
    bool turn_over = true;       // false: back in the tray as the pile came out
    enum class Blank { kNone, kFirst, kLast };
    Blank blank = Blank::kNone;  // a blank sheet for an even first page, taken before or
                                 // after the pile
};

// The steps for a run whose odd file has `odd_pages` pages and even file
// `even_pages`, the first page being `first_page`; the even side printed
// last to first when `reverse_even`.
Stacking stacking_for(std::int64_t odd_pages, std::int64_t even_pages, std::int64_t first_page,
                      bool reverse_even);

// The steps as sentences for the user.
std::string stacking_text(const Stacking& stacking, std::int64_t first_page);

}  // namespace duopager::print
