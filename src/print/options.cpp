#include "print/options.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace duopager::print {
namespace {

// The media option's name for a paper: ISO names in capitals ("A4", "B5"),
// others with a capital first letter ("Letter", "Legal").
std::string media_of(const std::string& name) {
    std::string media = name;
    const bool iso = media.size() >= 2 && std::isalpha(static_cast<unsigned char>(media[0])) &&
                     std::isdigit(static_cast<unsigned char>(media[1]));
    for (std::size_t k = 0; k < media.size(); ++k) {
        const unsigned char c = static_cast<unsigned char>(media[k]);
        media[k] = static_cast<char>(iso || k == 0 ? std::toupper(c) : c);
    }
    return media;
}

// `x` rounded up to hundredths, so that an lpi of 6.65 stays 6.65.
double up_to_hundredths(double x) { return std::ceil(x * 100 - 1e-6) / 100; }

// Equal top and bottom margins that put the page's line count in the middle
// of the range of heights that give it at `lpi`.
int middle_margin(double height, std::int64_t lines, double lpi) {
    const double used = (static_cast<double>(lines) + 0.5) * kPointsPerInch / lpi;
    return static_cast<int>(std::lround((height - used) / 2));
}

// The lpi at which the page fits with margins of `margin` points.
double lpi_for(double height, std::int64_t lines, int margin) {
    return up_to_hundredths((static_cast<double>(lines) + 0.5) * kPointsPerInch /
                            (height - 2.0 * margin));
}

// A number as lp takes it: no trailing zeros.
std::string decimal(double x) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", x);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

}  // namespace

int lines_for(double height, int top, int bottom, double lpi) {
    return static_cast<int>(std::floor((height - top - bottom) / kPointsPerInch * lpi));
}

int columns_for(double width, int left, int right, double cpi) {
    return static_cast<int>(std::floor((width - left - right) / kPointsPerInch * cpi));
}

Layout layout_for(std::int64_t full_length, std::uint64_t widest, const Paper& paper) {
    Layout l;
    l.media = media_of(paper.name);
    const std::int64_t lines = std::max<std::int64_t>(1, full_length);

    // Six lines per inch where the margins stay printable; closer lines
    // with half-inch margins, or with the narrowest margins, otherwise.
    int margin = middle_margin(paper.height, lines, kBaseLpi);
    if (margin < kMinMargin) {
        l.lpi = lpi_for(paper.height, lines, kCloseMargin);
        if (l.lpi > kMaxLpi) l.lpi = lpi_for(paper.height, lines, kMinMargin);
        if (l.lpi > kMaxLpi) {
            // The closest lines: the page fits if a quarter line is left over.
            l.lpi = kMaxLpi;
            margin = std::max(kMinMargin, middle_margin(paper.height, lines, l.lpi));
            const double exact = (paper.height - 2.0 * margin) / kPointsPerInch * l.lpi;
            l.too_long = exact < static_cast<double>(lines) + 0.25;
        } else {
            margin = middle_margin(paper.height, lines, l.lpi);
        }
    }
    l.top = l.bottom = margin;
    l.lines = lines_for(paper.height, l.top, l.bottom, l.lpi);
    // What does fit without a quarter line's rounding, for the warning.
    if (l.too_long)
        l.lines = static_cast<int>(std::floor((paper.height - 2.0 * margin) / kPointsPerInch * l.lpi - 0.25));

    // The first pitch at which the widest line fits with half a column to
    // spare, so that no rounding can wrap it.
    const double usable = paper.width - l.left - l.right;
    l.too_wide = true;
    for (const double cpi : kPitches) {
        l.cpi = cpi;
        if (usable / kPointsPerInch * cpi >= static_cast<double>(widest) + 0.5) {
            l.too_wide = false;
            break;
        }
    }
    l.cut_lines = l.too_wide;
    l.columns = columns_for(paper.width, l.left, l.right, l.cpi);
    return l;
}

std::vector<std::string> option_words(const Layout& l) {
    std::vector<std::string> values = {
        "media=" + l.media,
        "page-top=" + std::to_string(l.top),
        "page-bottom=" + std::to_string(l.bottom),
        "page-left=" + std::to_string(l.left),
        "page-right=" + std::to_string(l.right),
        "lpi=" + decimal(l.lpi),
        "cpi=" + decimal(l.cpi),
    };
    if (l.cut_lines) values.push_back("wrap=false");
    std::vector<std::string> words;
    for (const std::string& v : values) {
        words.push_back("-o");
        words.push_back(v);
    }
    return words;
}

std::string warnings(const Layout& l, std::int64_t full_length, std::uint64_t widest) {
    std::string text;
    if (l.too_long)
        text += "Warning: pages of " + std::to_string(full_length) + " lines do not fit on " +
                l.media + " (at most " + std::to_string(l.lines) + " lines at " + decimal(kMaxLpi) +
                " lines per inch): each page runs over onto the next sheet side.\n";
    if (l.too_wide)
        text += "Warning: lines of up to " + std::to_string(widest) + " columns do not fit on " +
                l.media + " (at most " + std::to_string(l.columns) + " at " + decimal(l.cpi) +
                " characters per inch): they are cut at the right margin.\n";
    return text;
}

}  // namespace duopager::print
