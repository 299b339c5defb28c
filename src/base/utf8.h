// UTF-8 as the program counts it: a valid sequence of a printable character
// takes one cell; any other byte takes a cell of its own.  The console's
// cputs, the in-memory console and the form's text editor all count cells
// this way, so a cursor never lands between the bytes of a character.
#pragma once

#include <cstddef>

namespace base::utf8 {

// A character that takes one cell: printable ASCII, or a code point beyond
// ASCII that is not a C1 control or a surrogate.
constexpr bool printable(char32_t c) {
    return (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF));
}

// The bytes that the sequence starting with `lead` needs: 2 to 4 for a lead
// byte of UTF-8, 1 for anything else.
constexpr int sequence_size(unsigned char lead) {
    if (lead < 0xC2 || lead > 0xF4) return 1;
    return lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// The values [low, high] that byte number `index` (1 to 3) of a sequence
// led by `lead` may take.  The second byte's range depends on the lead, so
// that over-long forms, surrogates and values beyond U+10FFFF are refused.
constexpr void continuation_range(unsigned char lead, int index, int& low, int& high) {
    low = 0x80;
    high = 0xBF;
    if (index > 1) return;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
}

// Whether `byte` (an int, so that the end of the input can be passed in as
// a negative value) is a valid byte number `index` of a sequence led by `lead`.
constexpr bool continues(unsigned char lead, int index, int byte) {
    int low = 0, high = 0;
    continuation_range(lead, index, low, high);
    return byte >= low && byte <= high;
}

// The valid UTF-8 sequence at s (at most n bytes): its length (1 to 4) with
// its code point in `c`, or 0 for bytes that are none (a stray continuation
// byte, a sequence cut short, overlong or beyond U+10FFFF, a surrogate).
constexpr int decode(const char* s, std::size_t n, char32_t& c) {
    if (n == 0) return 0;
    const unsigned char b = static_cast<unsigned char>(s[0]);
    if (b < 0x80) {
        c = b;
        return 1;
    }
    const int len = sequence_size(b);
    if (len == 1 || n < static_cast<std::size_t>(len)) return 0;
    c = b & (0x7F >> len);
    for (int i = 1; i < len; ++i) {
        const unsigned char k = static_cast<unsigned char>(s[i]);
        if (!continues(b, i, k)) return 0;
        c = (c << 6) | (k & 0x3F);
    }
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

}  // namespace base::utf8
