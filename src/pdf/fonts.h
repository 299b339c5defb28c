// The fonts a PDF is set in: a monospaced font for the text and, for each
// character it lacks, the font that fontconfig's fallback finds for it
// (through a pango font set).  Every character of the page file is looked up
// once, before the pages are drawn; drawing then takes cairo glyphs from a
// table, so that no line is shaped or laid out by pango.
//
// Each character fills one cell of the primary font's advance: a glyph of
// that advance sits at the cell's left edge, a narrower one in its middle,
// and a wider one (a CJK ideograph is about one em) is drawn by a font
// condensed to the cell's width, keeping its height.
#pragma once

#include <cairo.h>
#include <pango/pango.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "pdf/layout.h"

namespace duopager::pdf {

inline constexpr const char* kFontFamily = "DejaVu Sans Mono, monospace";

template <typename T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
void unref(void* object);  // g_object_unref
template <typename T>
using Owned = std::unique_ptr<T, Freer<void, unref>>;
using ScaledFont =
    std::unique_ptr<cairo_scaled_font_t, Freer<cairo_scaled_font_t, cairo_scaled_font_destroy>>;

// How a cell's character is drawn: in Fonts::scaled[font], glyph `index`,
// `shift` points right of the cell's left edge.
struct Glyph {
    std::uint32_t font = 0;
    std::uint32_t index = 0;
    double shift = 0;
};

struct Fonts {
    Owned<PangoFontMap> map;
    Owned<PangoContext> context;
    Owned<PangoFontset> fallback;
    Owned<PangoFont> primary;
    Em em;                           // the primary font's
    double size = 0;                 // points
    double cell = 0;                 // the primary font's advance at `size`: one column
    std::vector<ScaledFont> scaled;  // [0]: the primary font at `size`
    std::vector<std::pair<cairo_font_face_t*, double>> faces;  // of `scaled`: face, x scale
    Glyph ascii[128];
    Glyph box;  // the primary font's glyph for "no glyph": an empty box
    std::unordered_map<char32_t, Glyph> others;
    std::vector<char32_t> missing;  // characters that no font has, ascending
};

// Loads the primary font and the font set of its fallback, and measures it;
// false when no font can be loaded.
bool open_fonts(Fonts& fonts);

// Makes the fonts at `size` points and looks up printable ASCII and each of
// `characters` (beyond ASCII, ascending); false when cairo can't make them.
bool set_size(Fonts& fonts, double size, const std::vector<char32_t>& characters);

// The glyph for `c`, which is printable ASCII or one of set_size()'s
// characters (any other prints as the box).
inline const Glyph& glyph_for(const Fonts& fonts, char32_t c) {
    if (c < 128) return fonts.ascii[c];
    const auto found = fonts.others.find(c);
    return found == fonts.others.end() ? fonts.box : found->second;
}

}  // namespace duopager::pdf
