#pragma once

// Defining VANTOR_HOST_AVX2 as 0 builds only the baseline forms of the hot loops (to compare both builds on an AVX2
// machine).
#ifndef VANTOR_HOST_AVX2
#if defined(__x86_64__) && defined(__GNUC__)
#define VANTOR_HOST_AVX2 1
#else
#define VANTOR_HOST_AVX2 0
#endif
#endif

namespace Vantor {

/** True when the processor runs AVX2 code; asked once per process. The sample loops that are compiled a second time
    for AVX2 perform the same IEEE operations in the same order there, with no fused multiply-add, so both builds
    give bit-identical results. */
inline bool hostRunsAvx2() noexcept
{
#if VANTOR_HOST_AVX2
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return avx2;
#else
    return false;
#endif
}

} // namespace Vantor
