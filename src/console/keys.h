// The keyboard decoder: terminal input in, BIOS key codes out.
//
// Input arrives as units: a byte (0..255) as the terminal sent it, or a
// curses key code (256 and above) for a sequence that curses has already
// recognised.  The decoder turns one key's worth of units into one BIOS code
// (see console.h).  It never blocks: it reads from a source that says when
// nothing more is pending.  It is a state machine over one unit at a time,
// so any flood of input is decoded in constant stack and memory.
//
// What a key is:
// - a byte below 0x80 other than Esc: its key (from_ascii);
// - a valid UTF-8 sequence of a printable character beyond ASCII: kKeyText
//   plus the code point; any byte that cannot start or continue one: one
//   kKeyOther;
// - Esc with nothing after it at once: Esc.  Esc followed at once by '[' or
//   'O' starts an escape sequence (from_sequence); by any other byte or key
//   (Alt with Enter, Tab, Backspace, Esc, a letter, Ctrl+letter, a sequence):
//   one kKeyOther, never Esc;
// - the terminal's answers to the start-up queries (a device-attributes or
//   keyboard-protocol report, a modifyOtherKeys report, a DCS string such as
//   its version): kReply.
//
// A sequence that has begun and stops with nothing pending is kept (pending()
// is true), so a key whose bytes arrive in two reads is still one key; once
// the caller has waited long enough for the rest, expire() ends it.  Esc on
// its own is not kept: curses has already waited its short delay for the
// rest of a sequence before it hands over a lone Esc.
#pragma once

#include <cstddef>

namespace console::keys {

// A source has nothing pending right now (and the decoder has no key).
inline constexpr int kNothing = -1;

// Keys that the console handles itself and never hands to the program.
inline constexpr int kRedraw = -2;  // Ctrl+L: draw the whole screen again
inline constexpr int kResize = -3;  // the terminal changed its size
inline constexpr int kReply = -4;   // an answer of the terminal to a query: dropped

// Where the decoder reads units from: next(self) returns the next unit, or
// kNothing when none is pending at this moment.  It must not block.
struct Source {
    int (*next)(void* self);
    void* self;
};

// Longest escape sequence kept (the bytes after Esc); a longer one is read
// to its end and is one kKeyOther.
inline constexpr int kMaxSequence = 24;

enum class Stage : unsigned char {
    kStart,   // between keys
    kEsc,     // after Esc
    kEscEsc,  // after Esc Esc: Alt with Esc, or with a sequence
    kCsi,     // in Esc [ ...
    kSs3,     // after Esc O
    kDcs,     // in Esc P ... (a string that the terminal sends)
    kDcsEsc,  // after an Esc in that string
    kUtf8,    // in a multi-byte UTF-8 character
};

// A decoder over a source, with the key it has begun.
struct Decoder {
    Source source;
    int held = kNothing;  // a unit read that starts the next key
    Stage stage = Stage::kStart;
    bool alt = false;     // the key has an Esc before it: one kKeyOther in the end
    int length = 0;       // bytes of the sequence (after Esc) so far
    char bytes[kMaxSequence + 1] = {};
    int more = 0;         // UTF-8 continuation bytes still to come
    char32_t code = 0;    // UTF-8 code point so far
    int low = 0x80;       // the range of the next UTF-8 continuation byte
    int high = 0xBF;
    // The key read last came in a reported form (Esc [ code ; modifiers u,
    // Esc [ 27 ; modifiers ; code ~) with a modifier.
    bool modified = false;
};

// Reads one key: its BIOS code, kKeyOther, kKeyText plus a code point,
// kRedraw, kResize or kReply, or kNothing when the source has nothing
// pending (with pending() telling whether a key has begun).
int read_key(Decoder& d);

// A key has begun and more of it may still come.
bool pending(const Decoder& d);

// The wait for the rest of a begun key is over: the key as it stands (one
// kKeyOther for a cut sequence or character), or kNothing if none has begun.
int expire(Decoder& d);

// Decodes one key from the bytes [*at, end) and advances *at past them; the
// end of the bytes counts as "nothing more will come".  Returns kNothing at
// the end.
int decode(const unsigned char** at, const unsigned char* end);

// The tables, one unit at a time.
int from_ascii(int byte);          // a byte below 0x80 other than Esc
int from_curses(int code);         // a curses key code; kKeyOther if unknown
int from_sequence(const char* s);  // the bytes after Esc, e.g. "[A"; kKeyOther if unknown
// Whether those bytes are a key in a reported form with a modifier (Shift,
// Ctrl, Alt, ...; not a lock).
bool modified_report(const char* s);
// A key reported by its code and modifiers, as in Esc [ code ; modifiers u
// and Esc [ 27 ; modifiers ; code ~ (modifiers 1 + Shift 1, Alt 2, Ctrl 4, ...).
int from_report(long code, long modifiers);

}  // namespace console::keys
