// Realistic DOS text for the benchmarks, from a fixed seed: lines of 0 to
// 100 characters of words and blanks, some with a TAB at the start or inside,
// CR LF line ends and a form feed now and then.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bench {

// The longest piece next_line() writes: a form feed, 100 characters, CR LF.
inline constexpr std::size_t kMaxLine = 1 + 100 + 2;

struct TextGen {
    std::uint64_t state = 0x9E3779B97F4A7C15ull;  // the same text on every machine
};

// Writes the next line, terminator included, at `out`; returns its size.
std::size_t next_line(TextGen& gen, char* out);

// Fills `size` bytes with lines; the last line is cut where the size ends.
void fill_text(TextGen& gen, char* out, std::size_t size);

}  // namespace bench
