// The print options: the rows measured on CUPS's text filter, and the rules
// over every page length and line width, on sheets with and without an
// unprintable border of the printer's.
#include "print/options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace duopager::print {
namespace {

Sheet sheet(const std::string& label, double width, double height, Margins unprintable = {}) {
    Sheet s;
    s.media = s.label = label;
    s.width = width;
    s.height = height;
    s.unprintable = unprintable;
    return s;
}

// Sizes as the paper library gives them, and as the filter measures them.
const Sheet kA4 = sheet("A4", 595, 842);
const Sheet kA4Exact = sheet("A4", 595.28, 841.89);
const Sheet kLetter = sheet("Letter", 612, 792);
const Sheet kLegal = sheet("Legal", 612, 1008);
const Sheet kA5 = sheet("A5", 419.53, 595.28);

// Borders that printers report: the test's IPP Everywhere printer (5 mm,
// 12.7 mm at the bottom), the generic PDF driver's 36 points at top and
// bottom, and a printer that needs more at the top than at the bottom.
const Margins kEveBorder{14.17, 36, 14.17, 14.17};
const Margins kPpdBorder{36, 36, 18, 18};
const Margins kTopHeavy{50.2, 12, 25.5, 10};

// The rows that printed exactly, page for page, on every driver tried.
TEST(PrintOptions, MeasuredRows) {
    const struct {
        std::int64_t lines;
        std::uint64_t widest;
        Sheet sheet;
        int top, bottom;
        double lpi;
        double cpi;
    } rows[] = {
        {66, 74, kA4, 22, 22, 6, 10},        {66, 74, kA4Exact, 22, 22, 6, 10},
        {66, 74, kLetter, 36, 36, 6.65, 10}, {60, 74, kA4, 36, 80, 6, 10},
        {60, 74, kA4Exact, 36, 80, 6, 10},   {60, 74, kLetter, 33, 33, 6, 10},
        {66, 110, kA4, 22, 22, 6, 15},       {66, 110, kLetter, 36, 36, 6.65, 15},
    };
    for (const auto& r : rows) {
        const Layout l = layout_for(r.lines, r.widest, r.sheet);
        const std::string name = r.sheet.label + " " + std::to_string(r.lines);
        EXPECT_EQ(l.top, r.top) << name;
        EXPECT_EQ(l.bottom, r.bottom) << name;
        EXPECT_DOUBLE_EQ(l.lpi, r.lpi) << name;
        EXPECT_DOUBLE_EQ(l.cpi, r.cpi) << name;
        EXPECT_EQ(l.lines, r.lines) << name;
        EXPECT_FALSE(l.too_long || l.too_wide || l.cut_lines) << name;
    }
    EXPECT_EQ(
        option_words(layout_options(layout_for(66, 110, kLetter))),
        (std::vector<std::string>{"-o", "document-format=text/plain", "-o", "media=Letter", "-o",
                                  "page-top=36", "-o", "page-bottom=36", "-o", "page-left=18", "-o",
                                  "page-right=18", "-o", "lpi=6.65", "-o", "cpi=15"}));
}

// A4 at 66 lines on the PPD printer's 36 points, and the IPP printer's 12.7
// mm at the bottom: the lines are set closer so that no line lies inside.
TEST(PrintOptions, PrinterBorderRows) {
    const Layout ppd = layout_for(66, 74, sheet("A4", 595.28, 841.89, kPpdBorder));
    EXPECT_EQ(ppd.top, 36);
    EXPECT_EQ(ppd.bottom, 36);
    EXPECT_DOUBLE_EQ(ppd.lpi, 6.22);
    const Layout eve = layout_for(66, 74, sheet("A4", 595.28, 841.89, kEveBorder));
    EXPECT_EQ(eve.top, 36);
    EXPECT_EQ(eve.bottom, 36);
    EXPECT_EQ(eve.left, 18);
    const Layout heavy = layout_for(40, 74, sheet("A4", 595.28, 841.89, kTopHeavy));
    EXPECT_EQ(heavy.top, 51);  // the printer's 50.2 points, rounded up
    EXPECT_EQ(heavy.left, 26);
    EXPECT_EQ(heavy.right, 18);
    EXPECT_EQ(printable_area(sheet("A4", 595.28, 841.89, kPpdBorder)).height, 841.89 - 72);
    const Area plain = printable_area(kLetter);
    EXPECT_EQ(plain.x, 18);
    EXPECT_EQ(plain.y, 18);
    EXPECT_EQ(plain.width, 612 - 36);
    EXPECT_EQ(plain.height, 792 - 36);
}

// Every page length gets exactly its line count with the margins' sum in
// the middle of the range, on every sheet and border: a sheet a point
// taller or shorter prints the same; no margin lies inside the printer's
// border; the page starts near the top; lpi rises above 6 only when 6 would
// need margins under the least ones.  A page that does not fit is said so
// with the count the filter gives.
TEST(PrintOptions, LineCountInTheMiddleOfItsRange) {
    for (const Sheet& plain : {kA4, kA4Exact, kLetter, kLegal, kA5}) {
        for (const Margins& border : {Margins{}, kEveBorder, kPpdBorder, kTopHeavy}) {
            const Sheet s = sheet(plain.label, plain.width, plain.height, border);
            const Margins least = least_margins(s);
            for (std::int64_t n = 1; n <= 200; ++n) {
                const Layout l = layout_for(n, 0, s);
                const std::string name =
                    s.label + " " + std::to_string(n) + " top border " + std::to_string(border.top);
                EXPECT_GE(l.top, std::max<double>(kMinMargin, border.top)) << name;
                EXPECT_GE(l.bottom, std::max<double>(kMinMargin, border.bottom)) << name;
                EXPECT_LE(l.top, std::max<double>(kCloseMargin, least.top)) << name;
                const double at_six = s.height - (n + 0.5) * 12;
                EXPECT_EQ(l.lpi == kBaseLpi, at_six >= least.top + least.bottom) << name;
                EXPECT_EQ(l.lines, lines_for(s.height, l.top, l.bottom, l.lpi)) << name;
                if (l.too_long) {
                    EXPECT_DOUBLE_EQ(l.lpi, kMaxLpi) << name;
                    EXPECT_LT(l.lines, n) << name;
                    EXPECT_NE(warnings(l, n, 0).find("(at most " + std::to_string(l.lines) +
                                                     " lines at 12 "),
                              std::string::npos)
                        << name;
                    continue;
                }
                EXPECT_LE(l.lpi, kMaxLpi) << name;
                EXPECT_EQ(l.lines, n) << name;
                EXPECT_EQ(warnings(l, n, 0), "") << name;
                // At the closest lines with the least margins the page fits
                // by what the sheet gives, with nothing to spare.
                if (l.lpi == kMaxLpi && l.top + l.bottom == least.top + least.bottom) continue;
                EXPECT_EQ(lines_for(s.height + 1, l.top, l.bottom, l.lpi), n) << name;
                EXPECT_EQ(lines_for(s.height - 1, l.top, l.bottom, l.lpi), n) << name;
            }
        }
    }
    EXPECT_TRUE(layout_for(300, 0, kA4).too_long);
    EXPECT_EQ(layout_for(0, 0, kA4).lines, 1);  // negative header and footer counts
    // The figure that CUPS printed for A5 at 100 lines.
    EXPECT_EQ(
        warnings(layout_for(100, 0, kA5), 100, 0),
        "Warning: pages of 100 lines do not fit on A5 (at most 93 lines at 12 lines per inch): "
        "each page runs over onto the next sheet side.\n");
}

// The narrowest pitch that holds the widest line with half a column to
// spare inside the printer's side margins; beyond the last pitch lines are
// cut, not wrapped, and it is said with the columns the filter gives.
TEST(PrintOptions, PitchForTheWidestLine) {
    for (const Sheet& plain : {kA4, kLetter, kA5}) {
        for (const Margins& border : {Margins{}, kTopHeavy}) {
            const Sheet s = sheet(plain.label, plain.width, plain.height, border);
            for (std::uint64_t w = 0; w <= 250; ++w) {
                const Layout l = layout_for(66, w, s);
                const std::string name = s.label + " " + std::to_string(w);
                EXPECT_GE(l.left, std::max<double>(kSideMargin, border.left)) << name;
                EXPECT_GE(l.right, std::max<double>(kSideMargin, border.right)) << name;
                EXPECT_EQ(l.columns, columns_for(s.width, l.left, l.right, l.cpi)) << name;
                if (l.too_wide) {
                    EXPECT_TRUE(l.cut_lines) << name;
                    EXPECT_DOUBLE_EQ(l.cpi, kPitches[std::size(kPitches) - 1]) << name;
                    EXPECT_LT(static_cast<std::uint64_t>(l.columns), w + 1) << name;
                    EXPECT_NE(warnings(l, 66, w).find("(at most " + std::to_string(l.columns) +
                                                      " at 20 "),
                              std::string::npos)
                        << name;
                    EXPECT_EQ(layout_options(l).back(), (Option{"wrap", "false"})) << name;
                    EXPECT_EQ(pitch_note(l, w), "") << name;
                    continue;
                }
                EXPECT_GE(static_cast<std::uint64_t>(l.columns), w) << name;
                EXPECT_GE(columns_for(s.width - 1, l.left, l.right, l.cpi), static_cast<int>(w))
                    << name;
                for (const double cpi : kPitches) {
                    if (cpi >= l.cpi) break;
                    EXPECT_LT((s.width - l.left - l.right) / 72 * cpi, w + 0.5) << name;
                }
                EXPECT_EQ(pitch_note(l, w) != "", l.cpi > kPitches[0]) << name;
            }
        }
    }
    EXPECT_DOUBLE_EQ(layout_for(66, 77, kA4).cpi, 10);
    EXPECT_DOUBLE_EQ(layout_for(66, 78, kA4).cpi, 12);
    EXPECT_EQ(pitch_note(layout_for(66, 150, kA4), 150),
              "Note: the widest line (150 columns) sets every page at 20 characters per inch.\n");
}

}  // namespace
}  // namespace duopager::print
