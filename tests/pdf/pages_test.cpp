// The page-file reading and the layout rules without a font or a file:
// where pages end, where each cell of a line goes, and the font size and
// columns that a geometry and a widest line give.
#include "pdf/pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/layout.h"

namespace duopager::pdf {
namespace {

TEST(PdfPages, SplitAsAPrinterCountingLines) {
    const struct {
        const char* name;
        std::string text;
        std::int64_t full_length;
        std::vector<std::string> pages;
    } cases[] = {
        {"empty", "", 3, {}},
        {"form feeds", "a\r\n\fb\r\nc\r\n\f", 3, {"a\r\n", "b\r\nc\r\n"}},
        {"full pages", "1\r\n2\r\n3\r\n4\r\n", 2, {"1\r\n2\r\n", "3\r\n4\r\n"}},
        {"full page then a form feed", "1\r\n2\r\n\f3\r\n\f", 2, {"1\r\n2\r\n", "", "3\r\n"}},
        {"form feed in a line", "top\r\nhalf\fnext\r\n", 5, {"top\r\nhalf", "next\r\n"}},
        {"no line end at the end", "a\r\nb", 5, {"a\r\nb"}},
        {"form feeds alone", "\f\f", 5, {"", ""}},
        {"a length below 1 counts as 1", "a\r\nb\r\n", 0, {"a\r\n", "b\r\n"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> got;
        for (const Page& p : split_pages(c.text, c.full_length))
            got.push_back(c.text.substr(p.begin, p.end - p.begin));
        EXPECT_EQ(got, c.pages) << c.name;
    }
}

TEST(PdfPages, LinesOfAPage) {
    const std::string text = "one\r\n\r\nthree\fnext";
    std::vector<std::string> got;
    for_each_line(text, split_pages(text, 66)[0], [&](std::int64_t row, std::string_view line) {
        got.push_back(std::to_string(row) + ":" + std::string(line));
    });
    EXPECT_EQ(got, (std::vector<std::string>{"0:one\r", "1:\r", "2:three"}));
}

// Each cell as its column and its character: "0a 1b 3c".
std::string cells(std::string_view line) {
    std::string text;
    lay_out(line, [&](std::uint64_t column, char32_t c) {
        char bytes[4];
        if (!text.empty()) text += ' ';
        text += std::to_string(column);
        text.append(bytes, static_cast<std::size_t>(base::utf8::encode(c, bytes)));
    });
    return text;
}

TEST(PdfPages, CellsOfALine) {
    const struct {
        const char* line;
        const char* cells;
    } cases[] = {
        {"ab c\r", "0a 1b 3c"},
        {"\tA", "8A"},
        {"1234567\tB", "01 12 23 34 45 56 67 8B"},
        {"12345678\tC", "01 12 23 34 45 56 67 78 16C"},
        {"\xce\xb1\t\xe4\xb8\x80", "0\xce\xb1 8\xe4\xb8\x80"},  // a character is one column
        {"\xff\xce\xb1\xce", "0\uFFFD 1\xce\xb1 2\uFFFD"},      // a byte that is none, too
        {"\x01\x7f\xc2\x85", "0\uFFFD 1\uFFFD 2\uFFFD"},        // controls
        {"abc\rX", "0a 1b 2c 0X"},                              // a lone CR goes back
    };
    for (const auto& c : cases) EXPECT_EQ(cells(c.line), c.cells) << c.line;
}

TEST(PdfLayout, SizeFitsRowsAndWidestLine) {
    const Em mono{0.6, 0.9, 0.25};
    const Geometry a4{595.28, 841.89, 22, 22, 18, 18, 66};
    const Geometry a4_200{595.28, 841.89, 22, 22, 18, 18, 200};
    const struct {
        const char* name;
        Geometry geometry;
        std::uint64_t widest;
        double size;
        std::uint64_t columns;
    } cases[] = {
        {"rows set the size", a4, 80, 797.89 / 66 / 1.2, 92},
        {"no text at all", a4, 0, 797.89 / 66 / 1.2, 92},
        {"the widest line sets it", a4, 120, 559.28 / 120 / 0.6, 120},
        {"the smallest size cuts", a4, 300, kSmallestSize, 155},
        {"many rows go below it", a4_200, 300, 797.89 / 200 / 1.2, 280},
    };
    for (const auto& c : cases) {
        const Layout l = layout_for(c.geometry, c.widest, mono);
        EXPECT_NEAR(l.size, c.size, 1e-9) << c.name;
        EXPECT_EQ(l.columns, c.columns) << c.name;
        EXPECT_NEAR(l.cell, l.size * 0.6, 1e-12) << c.name;
        EXPECT_NEAR(l.pitch, 797.89 / static_cast<double>(c.geometry.full_length), 1e-9) << c.name;
        // The font's box lies in the middle of its row.
        const double above = l.baseline - 0.9 * l.size,
                     below = l.pitch - l.baseline - 0.25 * l.size;
        EXPECT_NEAR(above, below, 1e-9) << c.name;
    }
    EXPECT_TRUE(printable(a4));
    EXPECT_FALSE(printable({595.28, 841.89, 22, 22, 300, 300, 66}));
    EXPECT_FALSE(printable({595.28, 841.89, 22, 22, 18, 18, 0}));
}

}  // namespace
}  // namespace duopager::pdf
