/*
 * Steps through text by plain_at, which both loops share, so needs_showing is true exactly when
 * shown would escape a byte.
 */
#include "base/shown.h"

#include <cstdio>

#include "base/utf8.h"

namespace base {

std::size_t plain_at(std::string_view text, std::size_t at) {
    const unsigned char b = static_cast<unsigned char>(text[at]);
    if (b < 0x80) return b >= 0x20 && b != 0x7F ? 1 : 0;
    char32_t c = 0;
    const int n = utf8::decode(text.data() + at, text.size() - at, c);
    return n > 1 && utf8::printable(c) ? static_cast<std::size_t>(n) : 0;
}

bool needs_showing(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t n = plain_at(text, at);
        if (n == 0) return true;
        at += n;
    }
    return false;
}

std::string shown(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t n = plain_at(text, at);
        if (n > 0) {
            out.append(text.substr(at, n));
            at += n;
            continue;
        }
        // Backslash, three digits and the terminator: the cast keeps the value at 377 octal or
        // less, so five bytes suffice.
        char code[5];
        std::snprintf(code, sizeof code, "\\%03o", static_cast<unsigned char>(text[at]));
        out += code;
        // One byte only, so that the rest of a broken sequence is judged afresh.
        ++at;
    }
    return out;
}

}  // namespace base
