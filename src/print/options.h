// The print options that print a page file one page per sheet side, inside
// the part of the sheet that the printer can print on.
//
// The page files carry no form feed after a full page, so the print system
// must break pages by its own line count.  CUPS's text filter sets
//     lines per side = floor((sheet height - page-top - page-bottom) / 72 * lpi)
//     columns        = floor((sheet width - page-left - page-right) / 72 * cpi)
// (lengths in points).  layout_for() picks the values that give exactly the
// page's line count with the margins' sum in the middle of the range that
// gives it, so that a sheet a little larger or smaller than its nominal
// size, or a driver that rounds, still gives the same count; no margin lies
// inside the border that the printer cannot print on.  It is a pure function.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/decimal.h"

namespace duopager::print {

struct Paper {
    std::string name;  // as the paper library names it: "a4", "letter", ...
    double width;      // points
    double height;
};

// Distances from the four edges of a sheet, in points.
struct Margins {
    double top = 0, bottom = 0, left = 0, right = 0;
};

// The sheet that a layout is made for.
struct Sheet {
    std::string media;  // the media option's value: the printer's own name for the paper
    std::string label;  // the paper's name for the user: "A4", "Letter", "B5", ...
    double width = 0;   // points, as the printer (or else the paper library) gives them
    double height = 0;
    Margins unprintable;  // the border the printer cannot print on (0: not known)
};

// A rectangle on the sheet, in points from its top left corner.
struct Area {
    double x = 0, y = 0, width = 0, height = 0;
};

inline constexpr double kPointsPerInch = 72;
inline constexpr int kBaseLpi = 6;       // the text filter's own line spacing
inline constexpr int kMinMargin = 18;    // points: top and bottom, however little the printer needs
inline constexpr int kCloseMargin = 36;  // top and bottom when lines are set closer than 6 lpi,
                                         // and the most a short page leaves above it
inline constexpr int kSideMargin = 18;   // left and right, however little the printer needs
inline constexpr double kMaxLpi = 12;    // closer lines are not readable
inline constexpr double kPitches[] = {10, 12, 15, 17, 20};  // characters per inch, in order

struct Layout {
    std::string media;  // the media option's value (Sheet::media)
    std::string label;  // the paper's name for the user (Sheet::label)
    int top = 0, bottom = 0, left = kSideMargin, right = kSideMargin;  // points
    double lpi = kBaseLpi;
    double cpi = kPitches[0];
    bool cut_lines = false;  // wrap=false: lines too wide even at the narrowest pitch
    int lines = 0;           // lines per sheet side that the options give
    int columns = 0;         // columns per printed line
    bool too_long = false;   // the page does not fit even at kMaxLpi (lines: what does)
    bool too_wide = false;   // the widest line does not fit even at the last pitch
};

// One job option as the print system takes it: name=value.
struct Option {
    std::string name, value;
    bool operator==(const Option&) const = default;
};

// The margins that no layout goes inside: the printer's unprintable border,
// rounded up to whole points, and never less than kMinMargin (top, bottom)
// or kSideMargin (left, right).
Margins least_margins(const Sheet& sheet);

// The part of `sheet` that a page may fill: the sheet less least_margins().
Area printable_area(const Sheet& sheet);

// The layout for pages of `full_length` lines (page length plus header and
// footer lines; below 1 counts as 1) whose widest line has `widest`
// columns, on `sheet`.  A page that is shorter than the sheet needs starts
// at most kCloseMargin from the top, and the rest of the sheet stays blank.
Layout layout_for(std::int64_t full_length, std::uint64_t widest, const Sheet& sheet);

// The layout's job options for a page file: document-format=text/plain
// (so that a page file that starts like a PostScript or PDF file is still
// printed as text), media=..., page-top=..., ...
std::vector<Option> layout_options(const Layout& layout);

// Options as lp arguments: "-o", "media=A4", "-o", ...
std::vector<std::string> option_words(const std::vector<Option>& options);

// What does not fit, as whole lines for the user ("" when all fits), with
// the figures that the text filter gives.
std::string warnings(const Layout& layout, std::int64_t full_length, std::uint64_t widest);

// "Note: the widest line (N columns) sets every page at C characters per
// inch.\n" where that line raised the pitch above the first, else "".
std::string pitch_note(const Layout& layout, std::uint64_t widest);

// The lines per side and columns that the filter gives for these values.
int lines_for(double height, int top, int bottom, double lpi);
int columns_for(double width, int left, int right, double cpi);

// A number as lp takes it: at most two decimals, no trailing zeros.
using base::decimal;

}  // namespace duopager::print
