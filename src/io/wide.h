// The wider steps of the mark scan and the bulk line copy: code compiled
// for AVX2 with POPCNT and BMI (DUOPAGER_WIDE_TARGET), taken where the
// processor has them.  The line copy also asks for prefetchw, which it
// checks for on its own.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__)
#include <cpuid.h>

#define DUOPAGER_WIDE 1
#define DUOPAGER_WIDE_TARGET "avx2,popcnt,bmi"

namespace duopager::io {

// True where the processor runs DUOPAGER_WIDE_TARGET code; asked once.
inline bool wide_supported() {
    static const bool wide = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") &&
                             __builtin_cpu_supports("bmi");
    return wide;
}

// True where the processor has PREFETCHW (the "prfchw" target).
inline bool has_prefetchw() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    return __get_cpuid(0x80000001u, &a, &b, &c, &d) && (c & bit_PRFCHW) != 0;
}

}  // namespace duopager::io
#endif
