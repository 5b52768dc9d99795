#include "dsp/PolyphaseIIR2XResampler.h"

#include "dsp/Polynomial.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <type_traits>

#include <emmintrin.h>

namespace Vantor {

template <typename T, int Storage>
PolyphaseIIR2XResampler<T, Storage>::PolyphaseIIR2XResampler(const double* pathA, const double* pathB, std::int32_t n)
    : numCoefficients(std::max<std::int32_t>(n, 0))
{
    const auto count = static_cast<std::size_t>(numCoefficients);
    coefficients.resize(count);
    for (auto& state : inputState)
        state.resize(count);
    for (auto& state : outputState)
        state.resize(count);
    for (std::size_t s = 0; s < count; ++s)
        coefficients[s] = {static_cast<T>(pathA[s]), static_cast<T>(pathB[s])};
    latency = computeStageLatency(pathA, pathB, numCoefficients);
    reset();
}

template <typename T, int Storage>
float PolyphaseIIR2XResampler<T, Storage>::computeStageLatency(const double* pathA, const double* pathB, std::int32_t n)
{
    // x stands for z^-1; H(x) = (NA DB + NB DA) / (DA DB) up to the factor 1/2, which leaves the phase alone.
    Polynomial<double> numeratorA, denominatorA, numeratorB, denominatorB;
    numeratorB = Polynomial<double>({0.0, 1.0});
    for (std::int32_t s = 0; s < n; ++s) {
        numeratorA.multiplyBy(Polynomial<double>({pathA[s], 0.0, 1.0}));
        denominatorA.multiplyBy(Polynomial<double>({1.0, 0.0, pathA[s]}));
        numeratorB.multiplyBy(Polynomial<double>({pathB[s], 0.0, 1.0}));
        denominatorB.multiplyBy(Polynomial<double>({1.0, 0.0, pathB[s]}));
    }
    Polynomial<double> crossA = numeratorA;
    crossA.multiplyBy(denominatorB);
    Polynomial<double> crossB = numeratorB;
    crossB.multiplyBy(denominatorA);
    const Polynomial<double> numerator = crossA.add(crossB);
    Polynomial<double> denominator = denominatorA;
    denominator.multiplyBy(denominatorB);

    // The phase near DC divided by the angular frequency is the phase delay the stage adds to low frequencies.
    constexpr double probeFrequency = 0.0001;
    constexpr double twoPi = 6.283185307179586;
    const std::complex<double> z1 = std::polar(1.0, -twoPi * probeFrequency);
    auto evaluate = [&](const Polynomial<double>& p) {
        std::complex<double> sum = 0.0, power = 1.0;
        for (std::int32_t k = 0; k <= p.getDegree(); ++k) {
            sum += p[k] / denominator[0] * power;
            power *= z1;
        }
        return sum;
    };
    const std::complex<double> h = evaluate(numerator) / evaluate(denominator);
    return static_cast<float>(std::atan2(h.imag(), h.real()) / -0.0006283185307179586);
}

template <typename T, int Storage>
void PolyphaseIIR2XResampler<T, Storage>::reset() noexcept
{
    for (auto& state : inputState)
        std::fill(state.begin(), state.end(), LanePair{T(0), T(0)});
    for (auto& state : outputState)
        std::fill(state.begin(), state.end(), LanePair{T(0), T(0)});
    heldPathB.fill(T(0));
}

template <typename T, int Storage>
void PolyphaseIIR2XResampler<T, Storage>::clearCoefficients() noexcept
{
    std::fill(coefficients.begin(), coefficients.end(), LanePair{T(0), T(0)});
}

template <typename T, int Storage>
void PolyphaseIIR2XResampler<T, Storage>::setBlockSize(int) noexcept
{}

template <typename T, int Storage>
void PolyphaseIIR2XResampler<T, Storage>::runSection(std::int32_t s, int channel, T* pairs, std::int32_t count) noexcept
{
    const auto index = static_cast<std::size_t>(s);
    const LanePair c = coefficients[index];
    LanePair x = inputState[static_cast<std::size_t>(channel)][index];
    LanePair y = outputState[static_cast<std::size_t>(channel)][index];
    // y = (x - previous y) a + previous x: the allpass (a + z^-2) / (1 + a z^-2) at the path's own rate.
    for (std::int32_t t = 0; t < count; ++t) {
        const T inA = pairs[2 * t];
        const T inB = pairs[2 * t + 1];
        y.pathA = (inA - y.pathA) * c.pathA + x.pathA;
        y.pathB = (inB - y.pathB) * c.pathB + x.pathB;
        x.pathA = inA;
        x.pathB = inB;
        pairs[2 * t] = y.pathA;
        pairs[2 * t + 1] = y.pathB;
    }
    inputState[static_cast<std::size_t>(channel)][index] = x;
    outputState[static_cast<std::size_t>(channel)][index] = y;
}

// G consecutive sections as a wavefront: in step t section first + k filters pair t - k, taking what section
// first + k - 1 produced one step earlier. Run one after another, each section's recursion is a block-long chain
// of dependent operations; here the G chains of a step are independent and overlap. Every section still sees its
// own input sequence in order with the arithmetic of runSection, so the values are the same bit for bit. Sections
// run from the last to the first in a step, so each takes its input before its predecessor replaces it; section 0
// reads pair t before the last section writes pair t - G + 1, so the block works in place.
template <typename T, int Storage>
template <int G>
void PolyphaseIIR2XResampler<T, Storage>::runSectionGroup(std::int32_t first, int channel, T* pairs,
                                                          std::int32_t count) noexcept
{
    auto& xs = inputState[static_cast<std::size_t>(channel)];
    auto& ys = outputState[static_cast<std::size_t>(channel)];
    T ca[G], cb[G], xa[G], xb[G], ya[G], yb[G];
    for (int k = 0; k < G; ++k) {
        const auto index = static_cast<std::size_t>(first + k);
        ca[k] = coefficients[index].pathA;
        cb[k] = coefficients[index].pathB;
        xa[k] = xs[index].pathA;
        xb[k] = xs[index].pathB;
        ya[k] = ys[index].pathA;
        yb[k] = ys[index].pathB;
    }
    if constexpr (std::is_same_v<T, double>) {
        // The two paths' lanes side by side in one SSE2 register: the same operations on each lane, so the same
        // numbers, at half the instructions.
        __m128d c[G], x[G], y[G], pipe[G];
        for (int k = 0; k < G; ++k) {
            c[k] = _mm_set_pd(cb[k], ca[k]);
            x[k] = _mm_set_pd(xb[k], xa[k]);
            y[k] = _mm_set_pd(yb[k], ya[k]);
            pipe[k] = _mm_setzero_pd();
        }
#define VANTOR_RESAMPLER_STEP(checked)                                                                                 \
    for (int k = G - 1; k >= 0; --k) {                                                                                 \
        const std::int32_t i = t - k;                                                                                  \
        if (checked && (i < 0 || i >= count))                                                                          \
            continue;                                                                                                  \
        const __m128d in = k == 0 ? _mm_loadu_pd(pairs + 2 * i) : pipe[k];                                             \
        y[k] = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(in, y[k]), c[k]), x[k]);                                               \
        x[k] = in;                                                                                                     \
        if (k == G - 1)                                                                                                \
            _mm_storeu_pd(pairs + 2 * i, y[k]);                                                                        \
        else                                                                                                           \
            pipe[k + 1] = y[k];                                                                                        \
    }
        const std::int32_t steps = count + G - 1;
        const std::int32_t steadyBegin = count < G ? steps : G - 1;
        const std::int32_t steadyEnd = count < G ? steps : count;
        std::int32_t t = 0;
        for (; t < steadyBegin; ++t) {
#pragma GCC unroll 8
            VANTOR_RESAMPLER_STEP(true)
        }
        for (; t < steadyEnd; ++t) {
#pragma GCC unroll 8
            VANTOR_RESAMPLER_STEP(false)
        }
        for (; t < steps; ++t) {
#pragma GCC unroll 8
            VANTOR_RESAMPLER_STEP(true)
        }
#undef VANTOR_RESAMPLER_STEP
        for (int k = 0; k < G; ++k) {
            const auto index = static_cast<std::size_t>(first + k);
            _mm_storel_pd(&xs[index].pathA, x[k]);
            _mm_storeh_pd(&xs[index].pathB, x[k]);
            _mm_storel_pd(&ys[index].pathA, y[k]);
            _mm_storeh_pd(&ys[index].pathB, y[k]);
        }
        return;
    }
    // pipeA[k], pipeB[k]: the pair section k takes next.
    T pipeA[G] = {}, pipeB[G] = {};
    // The body of one step; only the first and last G - 1 steps have idle sections to skip.
#define VANTOR_RESAMPLER_STEP(checked)                                                                                 \
    for (int k = G - 1; k >= 0; --k) {                                                                                 \
        const std::int32_t i = t - k;                                                                                  \
        if (checked && (i < 0 || i >= count))                                                                          \
            continue;                                                                                                  \
        const T inA = k == 0 ? pairs[2 * i] : pipeA[k];                                                                \
        const T inB = k == 0 ? pairs[2 * i + 1] : pipeB[k];                                                            \
        ya[k] = (inA - ya[k]) * ca[k] + xa[k];                                                                         \
        yb[k] = (inB - yb[k]) * cb[k] + xb[k];                                                                         \
        xa[k] = inA;                                                                                                   \
        xb[k] = inB;                                                                                                   \
        if (k == G - 1) {                                                                                              \
            pairs[2 * i] = ya[k];                                                                                      \
            pairs[2 * i + 1] = yb[k];                                                                                  \
        } else {                                                                                                       \
            pipeA[k + 1] = ya[k];                                                                                      \
            pipeB[k + 1] = yb[k];                                                                                      \
        }                                                                                                              \
    }
    const std::int32_t steps = count + G - 1;
    const std::int32_t steadyBegin = count < G ? steps : G - 1;
    const std::int32_t steadyEnd = count < G ? steps : count;
    std::int32_t t = 0;
    for (; t < steadyBegin; ++t) {
#pragma GCC unroll 8
        VANTOR_RESAMPLER_STEP(true)
    }
    for (; t < steadyEnd; ++t) {
#pragma GCC unroll 8
        VANTOR_RESAMPLER_STEP(false)
    }
    for (; t < steps; ++t) {
#pragma GCC unroll 8
        VANTOR_RESAMPLER_STEP(true)
    }
#undef VANTOR_RESAMPLER_STEP
    for (int k = 0; k < G; ++k) {
        const auto index = static_cast<std::size_t>(first + k);
        xs[index] = {xa[k], xb[k]};
        ys[index] = {ya[k], yb[k]};
    }
}

template <typename T, int Storage>
void PolyphaseIIR2XResampler<T, Storage>::runSections(int channel, T* pairs, std::int32_t count) noexcept
{
    // Groups of four keep every coefficient, state and hand-over value of a group in registers.
    std::int32_t s = 0;
    for (; s + 4 <= numCoefficients; s += 4)
        runSectionGroup<4>(s, channel, pairs, count);
    for (; s + 2 <= numCoefficients; s += 2)
        runSectionGroup<2>(s, channel, pairs, count);
    for (; s < numCoefficients; ++s)
        runSection(s, channel, pairs, count);
}

template class PolyphaseIIR2XResampler<float, 1>;
template class PolyphaseIIR2XResampler<double, 1>;

} // namespace Vantor
