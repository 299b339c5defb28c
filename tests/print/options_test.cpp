// The print options: the rows measured on CUPS's text filter, and the rules
// over every page length and line width.
#include "print/options.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace duopager::print {
namespace {

// Sizes as the paper library gives them, and as the filter measures them.
const Paper kA4{"a4", 595, 842};
const Paper kA4Exact{"a4", 595.28, 841.89};
const Paper kLetter{"letter", 612, 792};
const Paper kLegal{"legal", 612, 1008};
const Paper kA5{"a5", 420, 595};

// The rows that printed exactly, page for page, on every driver tried.
TEST(PrintOptions, MeasuredRows) {
    const struct {
        std::int64_t lines;
        std::uint64_t widest;
        Paper paper;
        int top;
        double lpi;
        double cpi;
    } rows[] = {
        {66, 74, kA4, 22, 6, 10},      {66, 74, kA4Exact, 22, 6, 10},
        {66, 74, kLetter, 36, 6.65, 10}, {60, 74, kA4, 58, 6, 10},
        {60, 74, kA4Exact, 58, 6, 10}, {60, 74, kLetter, 33, 6, 10},
        {66, 110, kA4, 22, 6, 15},     {66, 110, kLetter, 36, 6.65, 15},
    };
    for (const auto& r : rows) {
        const Layout l = layout_for(r.lines, r.widest, r.paper);
        const std::string name = r.paper.name + " " + std::to_string(r.lines);
        EXPECT_EQ(l.top, r.top) << name;
        EXPECT_EQ(l.bottom, r.top) << name;
        EXPECT_DOUBLE_EQ(l.lpi, r.lpi) << name;
        EXPECT_DOUBLE_EQ(l.cpi, r.cpi) << name;
        EXPECT_EQ(l.lines, r.lines) << name;
        EXPECT_FALSE(l.too_long || l.too_wide || l.cut_lines) << name;
    }
    EXPECT_EQ(option_words(layout_for(66, 110, kLetter)),
              (std::vector<std::string>{"-o", "media=Letter", "-o", "page-top=36", "-o",
                                        "page-bottom=36", "-o", "page-left=18", "-o",
                                        "page-right=18", "-o", "lpi=6.65", "-o", "cpi=15"}));
    EXPECT_EQ(layout_for(66, 0, kA4).media, "A4");
}

// Every page length gets exactly its line count with the margins in the
// middle of the range: a paper a point taller or shorter prints the
// same; lpi rises above 6 only when 6 would need margins under 18 points.
TEST(PrintOptions, LineCountInTheMiddleOfItsRange) {
    for (const Paper& paper : {kA4, kA4Exact, kLetter, kLegal, kA5}) {
        for (std::int64_t n = 1; n <= 200; ++n) {
            const Layout l = layout_for(n, 0, paper);
            const std::string name = paper.name + " " + std::to_string(n);
            EXPECT_GE(l.top, kMinMargin) << name;
            EXPECT_EQ(l.top, l.bottom) << name;
            const double at_six = (paper.height - (n + 0.5) * 12) / 2;
            EXPECT_EQ(l.lpi == kBaseLpi, std::lround(at_six) >= kMinMargin) << name;
            if (l.too_long) {
                EXPECT_DOUBLE_EQ(l.lpi, kMaxLpi) << name;
                EXPECT_LT(l.lines, n) << name;
                EXPECT_NE(warnings(l, n, 0), "") << name;
                continue;
            }
            EXPECT_LE(l.lpi, kMaxLpi) << name;
            EXPECT_EQ(l.lines, n) << name;
            EXPECT_EQ(lines_for(paper.height + 1, l.top, l.bottom, l.lpi), n) << name;
            EXPECT_EQ(lines_for(paper.height - 1, l.top, l.bottom, l.lpi), n) << name;
            EXPECT_EQ(warnings(l, n, 0), "") << name;
        }
    }
    EXPECT_TRUE(layout_for(300, 0, kA4).too_long);
    EXPECT_EQ(layout_for(0, 0, kA4).lines, 1);  // negative header and footer counts
}

// The narrowest pitch that holds the widest line with half a column to
// spare; beyond the last pitch lines are cut, not wrapped, and it is said.
TEST(PrintOptions, PitchForTheWidestLine) {
    for (const Paper& paper : {kA4, kLetter, kA5}) {
        for (std::uint64_t w = 0; w <= 250; ++w) {
            const Layout l = layout_for(66, w, paper);
            const std::string name = paper.name + " " + std::to_string(w);
            if (l.too_wide) {
                EXPECT_TRUE(l.cut_lines) << name;
                EXPECT_DOUBLE_EQ(l.cpi, kPitches[std::size(kPitches) - 1]) << name;
                EXPECT_LT(static_cast<std::uint64_t>(l.columns), w + 1) << name;
                EXPECT_NE(warnings(l, 66, w), "") << name;
                EXPECT_EQ(option_words(l).back(), "wrap=false") << name;
                continue;
            }
            EXPECT_GE(static_cast<std::uint64_t>(l.columns), w) << name;
            EXPECT_EQ(columns_for(paper.width - 2, l.left, l.right, l.cpi) >= static_cast<int>(w),
                      true) << name;
            for (const double cpi : kPitches) {
                if (cpi >= l.cpi) break;
                EXPECT_LT((paper.width - l.left - l.right) / 72 * cpi, w + 0.5) << name;
            }
        }
    }
    EXPECT_DOUBLE_EQ(layout_for(66, 77, kA4).cpi, 10);
    EXPECT_DOUBLE_EQ(layout_for(66, 78, kA4).cpi, 12);
}

}  // namespace
}  // namespace duopager::print
