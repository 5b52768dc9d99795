#pragma once

#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64) || defined(__x86_64__)
#include <xmmintrin.h>
#define VANTOR_DENORMAL_CONTROL_SSE 1
#elif defined(__aarch64__)
#define VANTOR_DENORMAL_CONTROL_ARM64 1
#endif

namespace Vantor {

/** Flushes denormal results to zero and treats denormal operands as zero for the lifetime of the object, on the
    calling thread, then restores the floating-point control word it found.

    Recursive filters and Newton solvers decaying towards silence otherwise spend long stretches in denormal numbers,
    which the processor handles many times slower. Nesting is fine: an inner guard restores what the outer one set.
    On a target without such control bits the guard does nothing. Audio thread; allocates nothing, never fails.
*/
class ScopedNoDenormals
{
public:
    ScopedNoDenormals() noexcept
    {
#if defined(VANTOR_DENORMAL_CONTROL_SSE)
        saved = _mm_getcsr();
        _mm_setcsr(saved | flushToZeroBit | denormalsAreZeroBit);
#elif defined(VANTOR_DENORMAL_CONTROL_ARM64)
        uint64_t fpcr;
        asm volatile("mrs %0, fpcr" : "=r"(fpcr));
        saved = fpcr;
        fpcr |= flushToZeroBit;
        asm volatile("msr fpcr, %0" : : "r"(fpcr));
#endif
    }

    ~ScopedNoDenormals()
    {
#if defined(VANTOR_DENORMAL_CONTROL_SSE)
        _mm_setcsr(static_cast<unsigned int>(saved));
#elif defined(VANTOR_DENORMAL_CONTROL_ARM64)
        uint64_t fpcr = saved;
        asm volatile("msr fpcr, %0" : : "r"(fpcr));
#endif
    }

    ScopedNoDenormals(const ScopedNoDenormals&) = delete;
    ScopedNoDenormals& operator=(const ScopedNoDenormals&) = delete;

    /** Whether this target has the control bits, that is whether the guard has any effect. */
    static constexpr bool isEffective() noexcept
    {
#if defined(VANTOR_DENORMAL_CONTROL_SSE) || defined(VANTOR_DENORMAL_CONTROL_ARM64)
        return true;
#else
        return false;
#endif
    }

private:
#if defined(VANTOR_DENORMAL_CONTROL_SSE)
    static constexpr unsigned int flushToZeroBit = 0x8000u;    // MXCSR.FTZ
    static constexpr unsigned int denormalsAreZeroBit = 0x40u; // MXCSR.DAZ
#elif defined(VANTOR_DENORMAL_CONTROL_ARM64)
    static constexpr uint64_t flushToZeroBit = uint64_t{1} << 24; // FPCR.FZ: flushes operands and results alike
#endif
    uint64_t saved = 0;
};

} // namespace Vantor
