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

// Whether the 8 bytes at `p` are ASCII, and ASCII with no TAB.
bool ascii8(const char* p) { return (load8(p) & kHighBits) == 0; }
bool ascii8_no_tab(const char* p) {
    const std::uint64_t v = load8(p);
    const std::uint64_t x = v ^ (kOnes * static_cast<unsigned char>(kTab));
    const std::uint64_t has_tab = (x - kOnes) & ~x & kHighBits;
    return ((v & kHighBits) | has_tab) == 0;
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
        // ASCII eight bytes at a time: one column each.
        if (size - at >= 8 && columns >= 8 && ascii8(text + at)) {
            at += 8;
            columns -= 8;
            continue;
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
        // ASCII with no TAB eight bytes at a time: one column each.
        if (size - at >= 8 && ascii8_no_tab(text + at)) {
            at += 8;
            column += 8;
            tab_last = false;
            continue;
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
            if (!continues(lead, static_cast<int>(m), static_cast<unsigned char>(text[size - k + m])))
                return 0;
        return k;
    }
    return 0;
}

}  // namespace duopager::pages
