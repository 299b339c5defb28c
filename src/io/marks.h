// The positions of every CR, LF, FF and Ctrl+Z in a stretch of text, and of
// every TAB, found in one pass: the reader then walks from line to line over
// them, and measures only the lines with a TAB at their tab stops.  The
// source's read-ahead finds them for a whole block while it is fresh in the
// reading thread's cache.  64 bytes per step, 32 at a time on processors with
// AVX2 (chosen once), 16 with SSE2.
#pragma once

#include <cstddef>
#include <cstdint>

namespace duopager::io {

// Bytes read per step: find_marks() reads up to kMarkScan - 1 bytes past
// the stretch, whose values do not matter.
inline constexpr std::size_t kMarkScan = 64;
// Entries that find_marks() may store past the count it returns.
inline constexpr std::size_t kMarkOverrun = 4;

// Stores `base` plus the offset from `from` of each of those bytes among the
// `size` bytes at `from`, in order, into `marks`, and returns their count.
// `marks` has room for size + kMarkOverrun entries.
std::size_t find_marks(const char* from, std::size_t size, std::uint32_t base,
                       std::uint32_t* marks);

}  // namespace duopager::io
