#include "io/marks.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "io/controls.h"
#include "io/wide.h"

namespace duopager::io {
namespace {

// The number of bits set, without a library call on machines where the
// compiler may not assume a population-count instruction.
int bit_count(std::uint64_t x) {
    x -= (x >> 1) & 0x5555555555555555ull;
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<int>((x * 0x0101010101010101ull) >> 56);
}

// One bit per marked byte (a control byte or a TAB) of the kMarkScan bytes
// at `s`, and the bits set.
struct Narrow {
    static std::uint32_t quarter(const char* s) {
#if defined(__SSE2__)
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const std::uint32_t tabs =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(kTab))));
        return control_mask(s) | tabs;
#else
        std::uint32_t mask = control_mask(s);
        for (int k = 0; k < kControlStep; ++k) mask |= std::uint32_t{s[k] == kTab} << k;
        return mask;
#endif
    }
    static std::uint64_t scan(const char* s) {
        static_assert(kMarkScan == 4 * kControlStep);
        constexpr int k = kControlStep;
        return std::uint64_t{quarter(s)} | std::uint64_t{quarter(s + k)} << k |
               std::uint64_t{quarter(s + 2 * k)} << 2 * k |
               std::uint64_t{quarter(s + 3 * k)} << 3 * k;
    }
    static int count(std::uint64_t mask) {
        return bit_count(mask);
    }
    // The offset of the lowest bit set; any value for none.
    static std::uint32_t first(std::uint64_t mask) {
        return static_cast<std::uint32_t>(mask ? __builtin_ctzll(mask) : 0);
    }
};

#if DUOPAGER_WIDE
struct Wide {
    // TAB, LF, FF and CR are 0x09, 0x0A, 0x0C and 0x0D: a table indexed by a
    // byte's low four bits gives back the byte itself for those four and a
    // value that no byte below 0x80 has (0xFF) for the others; a byte of
    // 0x80 or more looks up 0, which it is not.  Ctrl+Z shares LF's low
    // bits and is compared on its own.
    [[gnu::target(DUOPAGER_WIDE_TARGET)]] static std::uint32_t half(const char* s) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
        const __m256i table =
            _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, kTab, kLf, -1, kFf, kCr, -1, -1,
                             -1, -1, -1, -1, -1, -1, -1, -1, -1, kTab, kLf, -1, kFf, kCr, -1, -1);
        const __m256i hit = _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, v), v),
                                            _mm256_cmpeq_epi8(v, _mm256_set1_epi8(kCtrlZ)));
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(hit));
    }
    [[gnu::target(DUOPAGER_WIDE_TARGET)]] static std::uint64_t scan(const char* s) {
        static_assert(kMarkScan == 64);
        return std::uint64_t{half(s)} | std::uint64_t{half(s + 32)} << 32;
    }
    [[gnu::target(DUOPAGER_WIDE_TARGET)]] static int count(std::uint64_t mask) {
        return __builtin_popcountll(mask);
    }
    // tzcnt gives 64 for no bit set, which needs no branch.
    [[gnu::target(DUOPAGER_WIDE_TARGET)]] static std::uint32_t first(std::uint64_t mask) {
        return static_cast<std::uint32_t>(_tzcnt_u64(mask));
    }
};
#endif

template <class V>
std::size_t find_with(const char* from, std::size_t size, std::uint32_t base,
                      std::uint32_t* marks) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < size; at += kMarkScan) {
        std::uint64_t mask = V::scan(from + at);
        if (size - at < kMarkScan) mask &= ~std::uint64_t{0} >> (kMarkScan - (size - at));
        const int n = V::count(mask);
        std::uint32_t* const out = marks + count;
        const std::uint32_t offset = base + static_cast<std::uint32_t>(at);
        // Most steps hold a few line ends: four without a branch, then the rest.
        static_assert(kMarkOverrun >= 4);
        for (int k = 0; k < 4; ++k) {
            out[k] = offset + V::first(mask);
            mask &= mask - 1;
        }
        for (int k = 4; k < n; ++k) {
            out[k] = offset + static_cast<std::uint32_t>(__builtin_ctzll(mask));
            mask &= mask - 1;
        }
        count += static_cast<std::size_t>(n);
    }
    return count;
}

std::size_t find_narrow(const char* from, std::size_t size, std::uint32_t base,
                        std::uint32_t* marks) {
    return find_with<Narrow>(from, size, base, marks);
}

#if DUOPAGER_WIDE
// Everything it calls is compiled into it, for the wider instructions.
[[gnu::target(DUOPAGER_WIDE_TARGET), gnu::flatten]] std::size_t find_wide(const char* from,
                                                                          std::size_t size,
                                                                          std::uint32_t base,
                                                                          std::uint32_t* marks) {
    return find_with<Wide>(from, size, base, marks);
}
#endif

}  // namespace

std::size_t find_marks(const char* from, std::size_t size, std::uint32_t base,
                       std::uint32_t* marks) {
#if DUOPAGER_WIDE
    if (wide_supported()) return find_wide(from, size, base, marks);
#endif
    return find_narrow(from, size, base, marks);
}

}  // namespace duopager::io
