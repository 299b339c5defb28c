// UTF-8 as the console counts it: a valid sequence of a printable character
// takes one cell; any other byte takes a cell of its own.  The console's
// cputs, the in-memory console and the form's text editor all count cells
// this way, so a cursor never lands between the bytes of a character.
#pragma once

#include <cstddef>

namespace console::utf8 {

// A character that takes one cell: printable ASCII, or a code point beyond
// ASCII that is not a C1 control or a surrogate.
constexpr bool printable(char32_t c) {
    return (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF));
}

// The valid UTF-8 sequence at s (at most n bytes): its length (1 to 4) with
// its code point in `c`, or 0 for bytes that are none (a stray continuation
// byte, a sequence cut short, overlong or beyond U+10FFFF, a surrogate).
constexpr int decode(const char* s, std::size_t n, char32_t& c) {
    if (n == 0) return 0;
    const unsigned char b = static_cast<unsigned char>(s[0]);
    int len;
    char32_t min;
    if (b < 0x80) {
        c = b;
        return 1;
    } else if ((b & 0xE0) == 0xC0) {
        len = 2, min = 0x80, c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        len = 3, min = 0x800, c = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        len = 4, min = 0x10000, c = b & 0x07;
    } else {
        return 0;
    }
    if (n < static_cast<std::size_t>(len)) return 0;
    for (int i = 1; i < len; ++i) {
        const unsigned char k = static_cast<unsigned char>(s[i]);
        if ((k & 0xC0) != 0x80) return 0;
        c = (c << 6) | (k & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return len;
}

// The bytes at s (at most n, n > 0) that take one cell: a printable
// character's sequence, or one byte.
constexpr int cell_length(const char* s, std::size_t n) {
    char32_t c = 0;
    const int len = decode(s, n, c);
    return len > 1 && printable(c) ? len : 1;
}

// Writes the UTF-8 bytes of `c` (a valid code point) to `out`, which has
// room for 4; returns their count.
constexpr int encode(char32_t c, char* out) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

}  // namespace console::utf8
