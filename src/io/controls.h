// Finding the bytes that DOS text gives a meaning: CR, LF, FF and Ctrl+Z.
// The source stream and the bulk line copy both scan for them, sixteen
// bytes at a time where the processor has SSE2.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "pages/source.h"

namespace duopager::io {

using pages::kCr;
using pages::kCtrlZ;
using pages::kFf;
using pages::kLf;
using pages::kTab;

inline bool is_control(char c) {
    return c == kCr || c == kLf || c == kFf || c == kCtrlZ;
}

inline constexpr int kControlStep = 16;  // bytes that control_mask() looks at

// One bit per control byte among the kControlStep bytes at `s`.
inline std::uint32_t control_mask(const char* s) {
#if defined(__SSE2__)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i hit = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(kCr)), _mm_cmpeq_epi8(v, _mm_set1_epi8(kLf))),
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(kFf)),
                     _mm_cmpeq_epi8(v, _mm_set1_epi8(kCtrlZ))));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(hit));
#else
    std::uint32_t mask = 0;
    for (int k = 0; k < kControlStep; ++k) mask |= std::uint32_t{is_control(s[k])} << k;
    return mask;
#endif
}

// The first CR, LF, FF or Ctrl+Z in [p, end), or end.
inline const char* find_control(const char* p, const char* end) {
    for (; end - p >= kControlStep; p += kControlStep)
        if (const std::uint32_t mask = control_mask(p)) return p + __builtin_ctz(mask);
    while (p < end && !is_control(*p)) ++p;
    return p;
}

}  // namespace duopager::io
