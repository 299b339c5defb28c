// Fuzz target: the key decoder.  Any stream of terminal input, with curses
// key codes and moments where nothing is pending mixed in, must give only
// valid BIOS key codes, one key per unit at most, and must never wait for
// input that is not there.  Some inputs are repeated into a flood of
// hundreds of units, which must be decoded like any other (the unit tests
// decode floods of over 100,000 units in constant stack).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "console/console.h"
#include "console/keys.h"

namespace {

namespace keys = console::keys;

// Units: a byte as it is, or after kCurses two bytes that make a curses key
// code (256 and above), or kGap: the source has nothing pending once, or
// kPause: nothing pending, and the caller has waited for the rest of a key.
constexpr std::uint8_t kCurses = 0xFE;
constexpr std::uint8_t kPause = 0xFD;
constexpr std::uint8_t kGap = 0xFC;
constexpr int kPauseUnit = -100;
constexpr int kGapUnit = -101;
// Hit counts of 128 and more look alike to the fuzzer, so a flood of a few
// hundred units covers what a longer one does, at a fraction of the time.
constexpr std::size_t kFlood = 256;

std::vector<int> units_of(const std::uint8_t* p, std::size_t n, bool plain) {
    std::vector<int> units;
    for (std::size_t k = 0; k < n; ++k) {
        if (!plain && p[k] == kCurses && k + 2 < n) {
            units.push_back(256 + (p[k + 1] << 8 | p[k + 2]));
            k += 2;
        } else if (!plain && p[k] == kPause) {
            units.push_back(kPauseUnit);
        } else if (!plain && p[k] == kGap) {
            units.push_back(kGapUnit);
        } else {
            units.push_back(p[k]);
        }
    }
    return units;
}

struct Feed {
    const std::vector<int>* units;
    std::size_t at = 0;
    std::size_t calls = 0;
};

int next_unit(void* self) {
    Feed& f = *static_cast<Feed*>(self);
    ++f.calls;
    if (f.at == f.units->size()) return keys::kNothing;
    const int unit = (*f.units)[f.at++];
    return unit < 0 ? keys::kNothing : unit;
}

bool named_key(int code) {
    using namespace console;
    static constexpr int kNamed[] = {kKeyEsc,   kKeyTab,    kKeyShiftTab, kKeyEnter, kKeyCtrlEnter,
                                     kKeyBackspace, kKeyUp, kKeyDown,     kKeyLeft,  kKeyRight,
                                     kKeyInsert, kKeyDelete, kKeyHome,    kKeyEnd,   kKeyPgUp,
                                     kKeyPgDn,  0x8500,     0x8600};
    for (const int k : kNamed)
        if (code == k) return true;
    return code >= kKeyF1 && code <= 0x4400 && (code & 0xFF) == 0;
}

// A BIOS code that the program can receive: a named key, a key of the main
// block with its character (scan code of the main block, ASCII character),
// or a key without a code of its own.
bool valid_key(int code) {
    if (code == console::kKeyOther || code == keys::kRedraw || code == keys::kResize || code == keys::kReply)
        return true;
    if (console::is_text_key(code)) {
        const char32_t c = console::text_char(code);
        return c >= 0xA0 && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF) && (c & 0xFFFE) != 0xFFFE;
    }
    if (named_key(code)) return true;
    const int scan = code >> 8;
    const int ch = code & 0xFF;
    return code > 0 && code <= 0xFFFF && scan >= 0x01 && scan <= 0x39 && ch < 0x80;
}

[[noreturn]] void fail(const char* what, int code) {
    std::fprintf(stderr, "key decoder: %s (0x%X)\n", what, static_cast<unsigned>(code));
    std::abort();
}

// Reads every key from the units; returns the codes.
std::vector<int> read_all(const std::vector<int>& units) {
    Feed feed{&units};
    keys::Decoder d{{next_unit, &feed}};
    std::vector<int> codes;
    // Each call reads at least one unit, or finds nothing pending.
    for (std::size_t calls = 0; calls <= 2 * units.size() + 2; ++calls) {
        int code = keys::read_key(d);
        if (code == keys::kNothing) {
            // After a pause or at the end the wait for the rest is over;
            // after a gap the begun key goes on.
            const bool waited = feed.at == units.size() || units[feed.at - 1] == kPauseUnit;
            if (waited) code = keys::expire(d);
            if (keys::pending(d)) {
                if (waited) fail("a key still begun after expire()", 0);
                continue;
            }
            if (code == keys::kNothing) {
                if (feed.at == units.size() && d.held == keys::kNothing) return codes;
                continue;  // a pause: the next call goes on
            }
        }
        if (!valid_key(code)) fail("not a valid key code", code);
        codes.push_back(code);
    }
    fail("keys still coming after every unit was read", 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool plain = data[0] & 1;
    const bool flood = data[0] == 0x7F && size > 1;
    ++data;
    --size;
    std::vector<std::uint8_t> repeated;
    if (flood) {
        // The input over and over: a paste that never ends.
        while (repeated.size() < kFlood) repeated.insert(repeated.end(), data, data + size);
        data = repeated.data();
        size = repeated.size();
    }
    const std::vector<int> units = units_of(data, size, plain);
    const std::vector<int> codes = read_all(units);
    if (codes.size() > units.size()) fail("more keys than units", static_cast<int>(codes.size()));

    if (plain) {
        // The byte decoder gives the same keys and always moves on.
        std::vector<int> decoded;
        const unsigned char* at = data;
        const unsigned char* end = data + size;
        while (at < end) {
            const unsigned char* before = at;
            const int code = keys::decode(&at, end);
            if (at <= before || at > end) fail("decode() did not move on within the bytes", code);
            if (code != keys::kNothing) decoded.push_back(code);
        }
        if (keys::decode(&at, end) != keys::kNothing) fail("a key after the end", 0);
        if (decoded != codes) fail("decode() and read_key() disagree", 0);

        // Bytes without Esc and outside UTF-8 are one key each; printable
        // ones carry their character.
        bool simple = true;
        for (std::size_t k = 0; k < size; ++k) simple = simple && data[k] != 0x1B && data[k] < 0x80;
        if (simple) {
            if (codes.size() != size) fail("not one key per byte", static_cast<int>(codes.size()));
            for (std::size_t k = 0; k < size; ++k)
                if (data[k] >= 0x20 && data[k] < 0x7F && (codes[k] & 0xFF) != data[k])
                    fail("a printable byte lost its character", codes[k]);
        }
    }
    return 0;
}
