/*
 * Works out a page's row pitch, font size and column count. layout_for divides by full_length, so
 * the geometry has to pass printable first.
 */
#include "pdf/layout.h"

#include <algorithm>
#include <cmath>

namespace duopager::pdf {

namespace {

// A line of exactly the width that the size was chosen for fits, whatever
// the rounding of the division.
constexpr double kFitTolerance = 1e-9;

}  // namespace

bool printable(const Geometry& g) {
    const double width = g.paper_width - g.left - g.right;
    const double height = g.paper_height - g.top - g.bottom;
    return std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0 &&
           g.left >= 0 && g.top >= 0 && g.full_length >= 1;
}

Layout layout_for(const Geometry& g, std::uint64_t widest, const Em& em) {
    Layout l;
    l.width = g.paper_width - g.left - g.right;
    l.height = g.paper_height - g.top - g.bottom;
    l.pitch = l.height / static_cast<double>(g.full_length);
    l.size = std::min(l.pitch / kLeading, kLargestSize);
    if (widest > 0) {
        const double by_width = l.width / (static_cast<double>(widest) * em.advance);
        // kSmallestSize bounds only what the width asks for: a pitch of 6 points gives a size of
        // 5, and a by_width of 4 leaves it at 5.
        l.size = std::min(l.size, std::max(by_width, kSmallestSize));
    }
    l.cell = l.size * em.advance;
    l.columns = static_cast<std::uint64_t>(std::floor(l.width / l.cell * (1 + kFitTolerance)));
    // Half the row's slack goes above the ascent: pitch 12, size 10, ascent 0.9 and descent 0.2
    // give 0.5 + 9 = 9.5.
    l.baseline = (l.pitch - (em.ascent + em.descent) * l.size) / 2 + em.ascent * l.size;
    return l;
}

}  // namespace duopager::pdf
