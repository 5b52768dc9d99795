#pragma once

#include <cstdint>

namespace Vantor {

/** Gain curves of a crossfade, by number: 0 (and any unknown number) linear, 1 slow start, 2 fast start, 3 S shape,
    4 inverse S, 5 and 6 two straight pieces (0.1 at one half; 0.5 at one tenth), 7 nine equal steps. */
enum class CrossfadeCurve : int32_t
{
    Linear = 0,
    SlowStart = 1,
    FastStart = 2,
    SShape = 3,
    InverseS = 4,
    LateRise = 5,
    EarlyRise = 6,
    Steps = 7
};

/** The gain of curve at position p (0 at the start, 1 at the end; p is limited to at most 1). Every curve gives 0 at
    p = 0 and 1 at p = 1, except curve 7 (0.5 / 9 and 8.5 / 9). The double version computes in double with the
    single-precision constants of the float one. */
float crossfadeGain(float p, int32_t curve) noexcept;
double crossfadeGain(double p, int32_t curve) noexcept;

/** Blends source into destination over n samples: with g the curve's gain at the position, destination =
    g source + (1 - g) destination; the position starts at start and grows by step per sample. Audio thread;
    allocates nothing. */
void crossfadeBuffers(float* destination, const float* source, int32_t n, float step, int32_t curve,
                      float start) noexcept;
void crossfadeBuffers(double* destination, const double* source, int32_t n, double step, int32_t curve,
                      double start) noexcept;

} // namespace Vantor
