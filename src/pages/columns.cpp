#include "pages/columns.h"

#include <cstring>

namespace duopager::pages {
namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
constexpr std::uint64_t kOnes = 0x0101010101010101ull;

std::uint64_t load8(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Eight bytes at a time: one bit (the byte's top bit) for each byte that
// is not plain ASCII, and, for laying out, for each TAB too.
std::uint64_t high_bytes(std::uint64_t v) {
    return v & kHighBits;
}
std::uint64_t tab_or_high(std::uint64_t v) {
    const std::uint64_t x = v ^ (kOnes * static_cast<unsigned char>(kTab));
    return (v | ((x - kOnes) & ~x)) & kHighBits;
}

// Whether the 32 bytes at `p` hold no marked byte.
template <std::uint64_t (*Marks)(std::uint64_t)>
bool plain32(const char* p) {
    return (Marks(load8(p)) | Marks(load8(p + 8)) | Marks(load8(p + 16)) | Marks(load8(p + 24))) ==
           0;
}

// The bytes before the first marked one of a word's marks (8: none).
std::size_t plain_bytes(std::uint64_t marks) {
    return marks == 0 ? 8 : static_cast<std::size_t>(__builtin_ctzll(marks)) / 8;
}

}  // namespace

std::size_t char_size(const char* p, std::size_t size) {
    const unsigned char lead = static_cast<unsigned char>(p[0]);
    const int need = sequence_size(lead);
    if (need == 1 || static_cast<std::size_t>(need) > size) return 1;
    for (int k = 1; k < need; ++k)
        if (!continues(lead, k, static_cast<unsigned char>(p[k]))) return 1;
    return static_cast<std::size_t>(need);
}

std::uint64_t count_columns(const char* text, std::size_t size) {
    // Skipping as many columns as there can be stops only at the end.
    constexpr std::uint64_t kAll = ~std::uint64_t{0};
    std::uint64_t left = kAll;
    skip_columns(text, size, left);
    return kAll - left;
}

std::size_t skip_columns(const char* text, std::size_t size, std::uint64_t& columns) {
    std::size_t at = 0;
    while (at < size && columns > 0) {
        // ASCII 32, else eight bytes at a time: one column each.
        if (size - at >= 32 && columns >= 32 && plain32<high_bytes>(text + at)) {
            at += 32;
            columns -= 32;
            continue;
        }
        if (size - at >= 8 && columns >= 8) {
            const std::size_t plain = plain_bytes(high_bytes(load8(text + at)));
            at += plain;
            columns -= plain;
            if (plain == 8 || columns == 0) continue;
        }
        if (static_cast<unsigned char>(text[at]) < 0x80)
            ++at;
        else
            at += char_size(text + at, size - at);
        --columns;
    }
    return at;
}

void PrintedLine::lay_out(const char* text, std::size_t size) {
    std::size_t at = 0;
    while (at < size) {
        // ASCII with no TAB 32, else eight bytes at a time: one column each.
        if (size - at >= 32 && plain32<tab_or_high>(text + at)) {
            at += 32;
            column += 32;
            tab_last = false;
            continue;
        }
        if (size - at >= 8) {
            const std::size_t plain = plain_bytes(tab_or_high(load8(text + at)));
            if (plain > 0) {
                at += plain;
                column += plain;
                tab_last = false;
            }
            if (plain == 8) continue;
        }
        const char c = text[at];
        if (c == kTab) {
            column = (column / kTabStop + 1) * kTabStop;
            tab_last = true;
            ++at;
            continue;
        }
        at += static_cast<unsigned char>(c) < 0x80 ? 1 : char_size(text + at, size - at);
        ++column;
        tab_last = false;
    }
}

std::uint64_t printed_width(std::uint64_t blanks, const char* text, std::size_t size) {
    PrintedLine line;
    line.blanks(blanks);
    line.lay_out(text, size);
    return line.width();
}

std::size_t partial_tail(const char* text, std::size_t size) {
    for (std::size_t k = 1; k <= 3 && k <= size; ++k) {
        const unsigned char lead = static_cast<unsigned char>(text[size - k]);
        if (lead < 0xC0) {
            if (lead < 0x80) return 0;
            continue;  // a continuation byte: look further back for its lead
        }
        const int need = sequence_size(lead);
        if (static_cast<std::size_t>(need) <= k) return 0;
        for (std::size_t m = 1; m < k; ++m)
            if (!continues(lead, static_cast<int>(m),
                           static_cast<unsigned char>(text[size - k + m])))
                return 0;
        return k;
    }
    return 0;
}

}  // namespace duopager::pages
