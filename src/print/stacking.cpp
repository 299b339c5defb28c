/*
 * Works out how the printed pile goes back into the tray, then words it for the user.
 * stacking_for() makes the decisions from the page counts and the print order; stacking_text()
 * picks its sentences from the resulting flags alone.
 */
#include "print/stacking.h"

namespace duopager::print {

Stacking stacking_for(std::int64_t odd_pages, std::int64_t even_pages, std::int64_t first_page,
                      bool reverse_even) {
    Stacking s;
    s.turn_over = !reverse_even;
    // An even first page is the back of a sheet that the odd side left out.
    const bool blank = first_page % 2 == 0 && even_pages > 0;
    // The blank sheet takes the first page on its back; last to first, that page prints last, so
    // the blank comes after the pile.
    if (blank) s.blank = reverse_even ? Stacking::Blank::kLast : Stacking::Blank::kFirst;
    // The backs that go on printed sheets; a printed sheet beyond them has none.
    const std::int64_t backs = even_pages - (blank ? 1 : 0);
    // Pages 2 to 7 give 3 odd and 3 even pages; one even page goes on the blank sheet, so 2 backs
    // meet 3 printed sheets and the top one is set aside.
    s.set_aside_top = odd_pages > backs;
    return s;
}

std::string stacking_text(const Stacking& s, std::int64_t first_page) {
    std::string text;
    const std::string order = " (the even pages print last to first)";
    if (s.set_aside_top) {
        text =
            "Take the printed pile; the sheet on top of the pile, printed last: put it aside, it "
            "has no back (the odd file has one page more). ";
        text += s.turn_over
                    ? "Turn the rest over and put it back in the tray."
                    : "Put the rest back in the tray as it came out, without turning it over" +
                          order + ".";
    } else {
        text = s.turn_over ? "Take the printed pile, turn it over and put it back in the tray."
                           : "Take the printed pile and put it back in the tray as it came out, "
                             "without turning it over" +
                                 order + ".";
    }
    if (s.blank != Stacking::Blank::kNone)
        text += " The first page (" + std::to_string(first_page) +
                ") is even, the back of a sheet with no front: put one blank sheet in the tray so "
                "that it is taken " +
                (s.blank == Stacking::Blank::kFirst ? "before" : "after") + " the pile.";
    return text;
}

}  // namespace duopager::print
