#include "pdf/fonts.h"

#include <hb.h>
#include <pango/pangocairo.h>

#include <cmath>

namespace duopager::pdf {

void unref(void* object) {
    if (object) g_object_unref(object);
}

namespace {

// Measures at a size large enough that the font library's fixed-point
// metrics lose nothing, divided back to one point.
constexpr double kMeasureSize = 1000;
// Advances this close to the cell's count as the cell's.
constexpr double kSameAdvance = 1e-6;
// Steps of a condensed font's x scale, so that glyphs of nearly one width
// share one font.
constexpr double kScaleSteps = 1024;

using FontOptions =
    std::unique_ptr<cairo_font_options_t, Freer<cairo_font_options_t, cairo_font_options_destroy>>;
using Description =
    std::unique_ptr<PangoFontDescription, Freer<PangoFontDescription, pango_font_description_free>>;

// Outlines as designed: no hinting, advances unrounded, so that columns keep
// their width wherever they stand.
FontOptions unhinted() {
    FontOptions options(cairo_font_options_create());
    cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    return options;
}

cairo_font_face_t* face_of(PangoFont* font) {
    cairo_scaled_font_t* scaled = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font));
    return scaled ? cairo_scaled_font_get_font_face(scaled) : nullptr;
}

ScaledFont make_scaled(cairo_font_face_t* face, double width, double height) {
    cairo_matrix_t matrix, identity;
    cairo_matrix_init_scale(&matrix, width, height);
    cairo_matrix_init_identity(&identity);
    ScaledFont scaled(cairo_scaled_font_create(face, &matrix, &identity, unhinted().get()));
    if (cairo_scaled_font_status(scaled.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    return scaled;
}

double advance(cairo_scaled_font_t* font, std::uint32_t index) {
    const cairo_glyph_t glyph{index, 0, 0};
    cairo_text_extents_t extents;
    cairo_scaled_font_glyph_extents(font, &glyph, 1, &extents);
    return extents.x_advance;
}

// The index in fonts.scaled of `face` at fonts.size with x scale `scale`,
// made if new; -1 when cairo can't make it.
int scaled_index(Fonts& fonts, cairo_font_face_t* face, double scale) {
    for (std::size_t k = 0; k < fonts.faces.size(); ++k)
        if (fonts.faces[k].first == face && fonts.faces[k].second == scale)
            return static_cast<int>(k);
    ScaledFont made = make_scaled(face, fonts.size * scale, fonts.size);
    if (!made) return -1;
    fonts.scaled.push_back(std::move(made));
    fonts.faces.emplace_back(face, scale);
    return static_cast<int>(fonts.scaled.size() - 1);
}

// Places glyph `index` of `face` in a cell; false when cairo can't make the
// font it needs.
bool place(Fonts& fonts, cairo_font_face_t* face, std::uint32_t index, Glyph& glyph) {
    int font = scaled_index(fonts, face, 1);
    if (font < 0) return false;
    const double width = advance(fonts.scaled[font].get(), index);
    double drawn = width;
    if (width > fonts.cell * (1 + kSameAdvance)) {
        const double scale = std::floor(fonts.cell / width * kScaleSteps) / kScaleSteps;
        font = scaled_index(fonts, face, scale);
        if (font < 0) return false;
        drawn = width * scale;
    }
    glyph.font = static_cast<std::uint32_t>(font);
    glyph.index = index;
    glyph.shift = std::fabs(drawn - fonts.cell) <= fonts.cell * kSameAdvance || drawn == 0
                      ? 0
                      : (fonts.cell - drawn) / 2;
    return true;
}

// The glyph of `c`: from the primary font if it has one, else from the first
// font of the fallback that has one, else the box (and `c` is missing).
bool look_up(Fonts& fonts, hb_font_t* primary, char32_t c, Glyph& glyph) {
    hb_codepoint_t index = 0;
    if (hb_font_get_nominal_glyph(primary, c, &index))
        return place(fonts, fonts.faces[0].first, index, glyph);
    Owned<PangoFont> other(pango_fontset_get_font(fonts.fallback.get(), c));
    if (other && pango_font_has_char(other.get(), c) &&
        hb_font_get_nominal_glyph(pango_font_get_hb_font(other.get()), c, &index)) {
        cairo_font_face_t* face = face_of(other.get());
        if (face) return place(fonts, face, index, glyph);
    }
    fonts.missing.push_back(c);
    glyph = fonts.box;
    return true;
}

}  // namespace

bool open_fonts(Fonts& fonts) {
    fonts.map.reset(pango_cairo_font_map_new());
    if (!fonts.map) return false;
    // Sizes in points.
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(fonts.map.get()), 72);
    fonts.context.reset(pango_font_map_create_context(fonts.map.get()));
    pango_cairo_context_set_font_options(fonts.context.get(), unhinted().get());
    Description description(pango_font_description_from_string(kFontFamily));
    pango_font_description_set_size(description.get(),
                                    static_cast<int>(kMeasureSize * PANGO_SCALE));
    fonts.primary.reset(
        pango_font_map_load_font(fonts.map.get(), fonts.context.get(), description.get()));
    fonts.fallback.reset(pango_font_map_load_fontset(
        fonts.map.get(), fonts.context.get(), description.get(), pango_language_get_default()));
    if (!fonts.primary || !fonts.fallback) return false;
    cairo_font_face_t* face = face_of(fonts.primary.get());
    if (!face) return false;
    const ScaledFont measure = make_scaled(face, kMeasureSize, kMeasureSize);
    if (!measure) return false;
    cairo_font_extents_t extents;
    cairo_scaled_font_extents(measure.get(), &extents);
    hb_codepoint_t m = 0;
    hb_font_get_nominal_glyph(pango_font_get_hb_font(fonts.primary.get()), 'M', &m);
    fonts.em = {advance(measure.get(), m) / kMeasureSize, extents.ascent / kMeasureSize,
                extents.descent / kMeasureSize};
    return fonts.em.advance > 0;
}

bool set_size(Fonts& fonts, double size, const std::vector<char32_t>& characters) {
    fonts.size = size;
    fonts.scaled.clear();
    fonts.faces.clear();
    fonts.others.clear();
    fonts.missing.clear();
    cairo_font_face_t* face = face_of(fonts.primary.get());
    ScaledFont primary = make_scaled(face, size, size);
    if (!primary) return false;
    hb_font_t* hb = pango_font_get_hb_font(fonts.primary.get());
    hb_codepoint_t m = 0;
    hb_font_get_nominal_glyph(hb, 'M', &m);
    fonts.cell = advance(primary.get(), m);
    fonts.scaled.push_back(std::move(primary));
    fonts.faces.emplace_back(face, 1);
    fonts.box = {0, 0, 0};  // glyph 0, .notdef: an empty box
    for (char32_t c = 0; c < 128; ++c) {
        fonts.ascii[c] = fonts.box;
        if (c >= ' ' && c < 0x7F && !look_up(fonts, hb, c, fonts.ascii[c])) return false;
    }
    for (const char32_t c : characters) {
        Glyph glyph;
        if (!look_up(fonts, hb, c, glyph)) return false;
        fonts.others.emplace(c, glyph);
    }
    return true;
}

}  // namespace duopager::pdf
