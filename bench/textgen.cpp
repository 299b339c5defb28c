#include "textgen.h"

#include <cstring>

namespace bench {
namespace {

std::uint64_t next(TextGen& gen) {
    // xorshift64*: fast and the same everywhere.
    gen.state ^= gen.state >> 12;
    gen.state ^= gen.state << 25;
    gen.state ^= gen.state >> 27;
    return gen.state * 0x2545F4914F6CDD1Dull;
}

// Letters weighted towards the common ones, blanks between words, a little
// punctuation: 64 entries, so six random bits pick one.
constexpr char kAlphabet[] = "eeeeettttaaaoooiiinnnsssrrhhdllucmfwypvbgk           EATS,.;-()0";
static_assert(sizeof kAlphabet == 64 + 1);

}  // namespace

std::size_t next_line(TextGen& gen, char* out) {
    char* p = out;
    std::uint64_t r = next(gen);
    if (r % 400 == 0) *p++ = '\f';  // a page break of its own now and then
    r /= 400;
    const std::size_t length = r % 101;
    r /= 101;
    const unsigned tabs = r % 16;  // 0 or 1: a leading TAB; 2: a TAB inside
    char* const line = p;
    std::uint64_t bits = 0;
    int left = 0;
    for (std::size_t k = 0; k < length; ++k) {
        if (left == 0) {
            bits = next(gen);
            left = 10;
        }
        *p++ = kAlphabet[bits & 63];
        bits >>= 6;
        --left;
    }
    if (length > 0 && tabs <= 1) line[0] = '\t';
    if (length > 20 && tabs == 2) line[length / 2] = '\t';
    *p++ = '\r';
    *p++ = '\n';
    return static_cast<std::size_t>(p - out);
}

void fill_text(TextGen& gen, char* out, std::size_t size) {
    char piece[kMaxLine];
    while (size > 0) {
        std::size_t n = next_line(gen, piece);
        if (n > size) n = size;
        std::memcpy(out, piece, n);
        out += n;
        size -= n;
    }
}

}  // namespace bench
