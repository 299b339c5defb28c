#include "print/options.h"

#include <algorithm>
#include <cmath>

namespace duopager::print {
namespace {

// `x` rounded up to hundredths, so that an lpi of 6.65 stays 6.65.
double up_to_hundredths(double x) {
    return std::ceil(x * 100 - 1e-6) / 100;
}

// `x` points rounded up to a whole point; a hair over is not a point more.
int whole_points_up(double x) {
    return static_cast<int>(std::ceil(x - 1e-6));
}

// The sum of the top and bottom margins that puts the page's line count in
// the middle of the range of heights that give it at `lpi`.
double middle_sum(double height, std::int64_t lines, double lpi) {
    return height - (static_cast<double>(lines) + 0.5) * kPointsPerInch / lpi;
}

// The lpi at which the page fits with top and bottom margins adding up to `sum`.
double lpi_for(double height, std::int64_t lines, int sum) {
    return up_to_hundredths((static_cast<double>(lines) + 0.5) * kPointsPerInch / (height - sum));
}

}  // namespace

int lines_for(double height, int top, int bottom, double lpi) {
    return static_cast<int>(std::floor((height - top - bottom) / kPointsPerInch * lpi));
}

int columns_for(double width, int left, int right, double cpi) {
    return static_cast<int>(std::floor((width - left - right) / kPointsPerInch * cpi));
}

Margins least_margins(const Sheet& sheet) {
    const Margins& u = sheet.unprintable;
    return {static_cast<double>(std::max(kMinMargin, whole_points_up(u.top))),
            static_cast<double>(std::max(kMinMargin, whole_points_up(u.bottom))),
            static_cast<double>(std::max(kSideMargin, whole_points_up(u.left))),
            static_cast<double>(std::max(kSideMargin, whole_points_up(u.right)))};
}

Area printable_area(const Sheet& sheet) {
    const Margins m = least_margins(sheet);
    return {m.left, m.top, sheet.width - m.left - m.right, sheet.height - m.top - m.bottom};
}

Layout layout_for(std::int64_t full_length, std::uint64_t widest, const Sheet& sheet) {
    Layout l;
    l.media = sheet.media;
    l.label = sheet.label;
    const std::int64_t lines = std::max<std::int64_t>(1, full_length);
    const Margins least = least_margins(sheet);
    const int top_least = static_cast<int>(least.top),
              bottom_least = static_cast<int>(least.bottom);
    const double height = sheet.height;

    // Six lines per inch where the margins stay printable; closer lines
    // with half-inch margins (or the printer's, if larger), or with the
    // least margins, otherwise.
    double sum = middle_sum(height, lines, kBaseLpi);
    if (sum < top_least + bottom_least) {
        const int close = std::max(kCloseMargin, top_least) + std::max(kCloseMargin, bottom_least);
        l.lpi = lpi_for(height, lines, close);
        if (l.lpi > kMaxLpi) l.lpi = lpi_for(height, lines, top_least + bottom_least);
        if (l.lpi > kMaxLpi) l.lpi = kMaxLpi;
        sum = std::max<double>(top_least + bottom_least, middle_sum(height, lines, l.lpi));
    }
    // The page starts near the top; what the sheet has to spare goes below it.
    const int total = std::max(top_least + bottom_least, static_cast<int>(std::lround(sum)));
    l.top = std::max(top_least, std::min(static_cast<int>(std::lround(sum / 2)), kCloseMargin));
    if (total - l.top < bottom_least) l.top = total - bottom_least;
    l.bottom = total - l.top;
    l.lines = lines_for(height, l.top, l.bottom, l.lpi);
    l.too_long = l.lines < lines;

    // The first pitch at which the widest line fits with half a column to
    // spare, so that no rounding can wrap it.
    l.left = static_cast<int>(least.left);
    l.right = static_cast<int>(least.right);
    const double usable = sheet.width - l.left - l.right;
    l.too_wide = true;
    for (const double cpi : kPitches) {
        l.cpi = cpi;
        if (usable / kPointsPerInch * cpi >= static_cast<double>(widest) + 0.5) {
            l.too_wide = false;
            break;
        }
    }
    l.cut_lines = l.too_wide;
    l.columns = columns_for(sheet.width, l.left, l.right, l.cpi);
    return l;
}

std::vector<Option> layout_options(const Layout& l) {
    std::vector<Option> options = {
        {"document-format", "text/plain"},
        {"media", l.media},
        {"page-top", std::to_string(l.top)},
        {"page-bottom", std::to_string(l.bottom)},
        {"page-left", std::to_string(l.left)},
        {"page-right", std::to_string(l.right)},
        {"lpi", decimal(l.lpi)},
        {"cpi", decimal(l.cpi)},
    };
    if (l.cut_lines) options.push_back({"wrap", "false"});
    return options;
}

std::vector<std::string> option_words(const std::vector<Option>& options) {
    std::vector<std::string> words;
    for (const Option& o : options) {
        words.push_back("-o");
        words.push_back(o.name + "=" + o.value);
    }
    return words;
}

std::string warnings(const Layout& l, std::int64_t full_length, std::uint64_t widest) {
    std::string text;
    if (l.too_long)
        text += "Warning: pages of " + std::to_string(full_length) + " lines do not fit on " +
                l.label + " (at most " + std::to_string(l.lines) + " lines at " + decimal(l.lpi) +
                " lines per inch): each page runs over onto the next sheet side.\n";
    if (l.too_wide)
        text += "Warning: lines of up to " + std::to_string(widest) + " columns do not fit on " +
                l.label + " (at most " + std::to_string(l.columns) + " at " + decimal(l.cpi) +
                " characters per inch): they are cut at the right margin.\n";
    return text;
}

std::string pitch_note(const Layout& l, std::uint64_t widest) {
    if (l.too_wide || l.cpi == kPitches[0]) return "";
    return "Note: the widest line (" + std::to_string(widest) + " columns) sets every page at " +
           decimal(l.cpi) + " characters per inch.\n";
}

}  // namespace duopager::print
