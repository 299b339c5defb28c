// The lp options that print a page file one page per sheet side.
//
// The page files carry no form feed after a full page, so the print system
// must break pages by its own line count.  CUPS's text filter sets
//     lines per side = floor((paper height - page-top - page-bottom) / 72 * lpi)
//     columns        = floor((paper width - page-left - page-right) / 72 * cpi)
// (lengths in points).  layout_for() picks the values that give exactly the
// page's line count with the margins in the middle of the range that gives
// it, so that a paper a little larger or smaller than its nominal size, or
// a driver that rounds, still gives the same count; it is a pure function.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace duopager::print {

struct Paper {
    std::string name;  // as the paper library names it: "a4", "letter", ...
    double width;      // points
    double height;
};

inline constexpr double kPointsPerInch = 72;
inline constexpr int kBaseLpi = 6;         // the text filter's own line spacing
inline constexpr int kMinMargin = 18;      // points: printable on any printer
inline constexpr int kCloseMargin = 36;    // top and bottom when lines are set closer than 6 lpi
inline constexpr int kSideMargin = 18;     // left and right, whatever the driver
inline constexpr double kMaxLpi = 12;      // closer lines are not readable
inline constexpr double kPitches[] = {10, 12, 15, 17, 20};  // characters per inch, in order

struct Layout {
    std::string media;  // the media option's value: "A4", "Letter", ...
    int top = 0, bottom = 0, left = kSideMargin, right = kSideMargin;  // points
    double lpi = kBaseLpi;
    double cpi = kPitches[0];
    bool cut_lines = false;  // wrap=false: lines too wide even at the narrowest pitch
    int lines = 0;           // lines per sheet side that the options give (too_long:
                             // that fit with a quarter line to spare)
    int columns = 0;         // columns per printed line
    bool too_long = false;   // the page does not fit even at kMaxLpi
    bool too_wide = false;   // the widest line does not fit even at the last pitch
};

// The layout for pages of `full_length` lines (page length plus header and
// footer lines; below 1 counts as 1) whose widest line has `widest`
// columns, on `paper`.
Layout layout_for(std::int64_t full_length, std::uint64_t widest, const Paper& paper);

// The layout's options as lp arguments: "-o", "media=A4", "-o", ...
std::vector<std::string> option_words(const Layout& layout);

// What does not fit, as whole lines for the user ("" when all fits).
std::string warnings(const Layout& layout, std::int64_t full_length, std::uint64_t widest);

// The lines per side and columns that the filter gives for these values.
int lines_for(double height, int top, int bottom, double lpi);
int columns_for(double width, int left, int right, double cpi);

}  // namespace duopager::print
