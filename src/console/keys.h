// The keyboard decoder: terminal input in, BIOS key codes out.
//
// Input arrives as units: a byte (0..255) as the terminal sent it, or a
// curses key code (256 and above) for a sequence that curses has already
// recognised.  The decoder turns one key's worth of units into one BIOS code
// (see console.h).  It never blocks: it reads from a source that says when
// nothing more is pending, and that is how an Esc on its own is told from
// the start of an escape sequence.  It needs no terminal and no curses
// library, so it can be fed any bytes.
#pragma once

#include <cstddef>

namespace console::keys {

// A source has nothing pending right now (and the decoder has no key).
inline constexpr int kNothing = -1;

// Keys that the console handles itself and never hands to the program.
inline constexpr int kRedraw = -2;  // Ctrl+L: draw the whole screen again
inline constexpr int kResize = -3;  // the terminal changed its size

// The curses code that the terminal console asks curses to return for the
// Ctrl+Enter sequences (above any code that curses allocates itself).
inline constexpr int kCursesCtrlEnter = 0x7E00;

// Where the decoder reads units from: next(self) returns the next unit, or
// kNothing when none is pending at this moment.  It must not block.
struct Source {
    int (*next)(void* self);
    void* self;
};

// A decoder over a source.  It may read one unit too far (the first unit of
// the following key, after an incomplete sequence) and holds it for the
// next call.
struct Decoder {
    Source source;
    int held = kNothing;
};

// Reads one key: its BIOS code, kKeyOther for an unknown sequence or a
// character outside ASCII, kRedraw or kResize, or kNothing when the source
// has nothing pending.
int read_key(Decoder& d);

// Decodes one key from the bytes [*at, end) and advances *at past them; the
// end of the bytes counts as "nothing pending".  Returns kNothing at the end.
int decode(const unsigned char** at, const unsigned char* end);

// The tables, one unit at a time.
int from_ascii(int byte);          // a byte below 0x80 other than Esc
int from_curses(int code);         // a curses key code; kKeyOther if unknown
int from_sequence(const char* s);  // the bytes after Esc, e.g. "[A"; kKeyOther if unknown

}  // namespace console::keys
