#include "console/attrs.h"

#include "console/console.h"

namespace console::attrs {
namespace {

struct MonoLook {
    int attr;
    bool bold;
    bool reverse;
};

// Without colours the program's own attributes keep apart: labels plain,
// field values bold, the status line reversed, the title reversed and bold.
constexpr MonoLook kMonoLooks[] = {
    {kAttrNormal, false, false},
    {kAttrValue, true, false},
    {kAttrStatus, false, true},
    {kAttrTitle, true, true},
};

}  // namespace

int ansi_colour(int cga) { return (cga & 2) | (cga & 1) << 2 | (cga & 4) >> 2; }

Look look_of(int attr, Palette palette) {
    attr &= 0xFF;
    const int fg = attr & 0x0F;
    const int bg = attr >> 4 & 0x07;
    const bool blink = (attr & 0x80) != 0;
    if (palette == Palette::kMono) {
        for (const MonoLook& m : kMonoLooks)
            if (m.attr == attr) return {0, 0, m.bold, m.reverse, false};
        // Any other attribute: a background colour reverses, brightness is bold.
        return {0, 0, (fg & 8) != 0, bg != 0, blink};
    }
    const bool bright = (fg & 8) != 0;
    if (palette == Palette::kColour16)
        return {ansi_colour(fg & 7) + (bright ? 8 : 0), ansi_colour(bg), false, false, blink};
    return {ansi_colour(fg & 7), ansi_colour(bg), bright, false, blink};
}

}  // namespace console::attrs
