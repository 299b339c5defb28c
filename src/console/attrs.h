// How an attribute byte looks on a terminal.
//
// The byte holds a CGA colour number in each nibble (high: background, low:
// foreground; bit 3 of the foreground is "bright", bit 7 is "blink").  CGA
// numbers the colours with blue in bit 0 and red in bit 2, ANSI terminals
// the other way round, so the two bits are swapped.  The DOS black
// background is the terminal's colour 0, never its default background.
#pragma once

namespace console::attrs {

enum class Palette {
    kMono,      // no colours (or NO_COLOR): reverse and bold only
    kColour8,   // eight colours: a bright foreground is drawn bold
    kColour16,  // sixteen or more: a bright foreground is colour 8..15
};

struct Look {
    int fg;  // ANSI colour number (0..15); unused in kMono
    int bg;  // ANSI colour number (0..7); unused in kMono
    bool bold;
    bool reverse;
    bool blink;
    bool operator==(const Look&) const = default;
};

int ansi_colour(int cga);  // 0..7 CGA to ANSI (bits 0 and 2 swapped)
Look look_of(int attr, Palette palette);

}  // namespace console::attrs
