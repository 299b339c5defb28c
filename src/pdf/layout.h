// Where the lines of a page go on the paper: the page's full length fills
// the printable height, one row a line, and the font size is the largest
// that fits both the row pitch (with leading) and the widest line of the
// file in the printable width, up to kLargestSize, but no smaller than
// kSmallestSize for the width; lines wider than the columns that then fit are cut.  A pure
// function of the geometry, the widest line and the font's measures.
#pragma once

#include <cstdint>

#include "pdf/pdf.h"

namespace duopager::pdf {

inline constexpr double kLeading = 1.2;  // row pitch per point of font size, at most

// A font's measures per point of size.
struct Em {
    double advance = 0, ascent = 0, descent = 0;
};

struct Layout {
    double width = 0, height = 0;  // the printable area, points
    double pitch = 0;              // a row's height
    double size = 0;               // the font size
    double cell = 0;               // a column's width
    double baseline = 0;           // from a row's top to its baseline
    std::uint64_t columns = 0;     // columns that fit in the width
};

// True when the geometry leaves a printable area and has lines.
bool printable(const Geometry& geometry);

// The layout of pages on `geometry` (printable) whose widest line has
// `widest` columns, in a font with measures `em`.
Layout layout_for(const Geometry& geometry, std::uint64_t widest, const Em& em);

}  // namespace duopager::pdf
