/*
 * Mixes a source block into a destination block in place, with a gain that follows a selectable
 * curve. The public float and double overloads forward to the blend and gainOf templates; blend
 * advances a linear position per sample and gainOf shapes it.
 */
#include "dsp/CrossfadeBuffers.h"

namespace Vantor {

namespace {

// The break constants are the single-precision values in both versions, so float and double fades take the same
// shape; the double version derives 0.9 and 1.8 from the single-precision 0.1.
template <typename R>
R gainOf(R p, int32_t curve) noexcept
{
    const R tenth = static_cast<R>(0.1f);
    switch (curve) {
    case 1:
        // Slow start: the halfway position gives 0.5 / 5 = 0.1. Curve 2 is its point mirror and
        // gives 0.9 there.
        return p / (R(9) - R(8) * p);
    case 2:
        return R(9) * p / (R(8) * p + R(1));
    case 3:
        // Curve 3 joins a half-size curve 1 and a half-size curve 2 at 0.5; position 0.25 gives
        // 0.05 and 0.75 gives 0.95. Curve 4 swaps the halves.
        if (p < R(0.5)) {
            const R u = R(2) * p;
            return R(0.5) * u / (R(9) - R(8) * u);
        } else {
            const R v = R(2) * p - R(1);
            return R(0.5) * (R(1) + R(9) * v / (R(8) * v + R(1)));
        }
    case 4:
        if (p < R(0.5)) {
            const R u = R(2) * p;
            return R(0.5) * R(9) * u / (R(8) * u + R(1));
        } else {
            const R v = R(2) * p - R(1);
            return R(0.5) * (R(1) + v / (R(9) - R(8) * v));
        }
    case 5: {
        // Two straight lines meeting at gain 0.1 halfway; position 0.75 gives 0.25 * 1.8 + 0.1 =
        // 0.55.
        const R rise = R(2) * (R(1) - tenth);
        return p <= R(0.5) ? R(2) * p * tenth : (p - R(0.5)) * rise + tenth;
    }
    case 6: {
        const R rest = R(1) - tenth;
        // Climbs to 0.5 within the first tenth, then evenly to 1; position 0.55 gives 0.75.
        return p <= tenth ? p * R(0.5) / tenth : (p * R(-0.5) + tenth - R(0.5)) / -rest;
    }
    case 7: {
        // Nine equal steps at their midpoints, from about 0.056 to 0.944, so this curve reaches
        // neither 0 nor 1. Position 1 would give step 9 and is held at 8.
        int32_t k = static_cast<int32_t>(p * R(9));
        if (k > 8)
            k = 8;
        return static_cast<R>(k) * static_cast<R>(0.11111111f) + static_cast<R>(0.055555556f);
    }
    default:
        return p;
    }
}

template <typename R>
void blend(R* destination, const R* source, int32_t n, R step, int32_t curve, R start) noexcept
{
    R position = start;
    for (int32_t i = 0; i < n; ++i) {
        // Once the position reaches 1 it is held there, so the remaining samples keep the curve's
        // end gain.
        if (position > R(1))
            position = R(1);
        const R g = gainOf(position, curve);
        destination[i] = g * source[i] + (R(1) - g) * destination[i];
        position += step;
    }
}

} // namespace

float crossfadeGain(float p, int32_t curve) noexcept
{
    return gainOf(p > 1.0f ? 1.0f : p, curve);
}

double crossfadeGain(double p, int32_t curve) noexcept
{
    return gainOf(p > 1.0 ? 1.0 : p, curve);
}

void crossfadeBuffers(float* destination, const float* source, int32_t n, float step, int32_t curve,
                      float start) noexcept
{
    blend(destination, source, n, step, curve, start);
}

void crossfadeBuffers(double* destination, const double* source, int32_t n, double step, int32_t curve,
                      double start) noexcept
{
    blend(destination, source, n, step, curve, start);
}

} // namespace Vantor
