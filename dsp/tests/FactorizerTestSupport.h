/*
 * Builds analog prototypes with known roots, wraps them for factorization and measures how far the
 * resulting cascade strays from the exact response. Roots, random or listed, are expanded into
 * ascending-power coefficients, which go both to makeWrapper and to analogResponse;
 * largestResponseError then compares that reference with the response computed from the wrapper's
 * active digital sections. The comparison reads coefficients only, so it disturbs no filter state
 * and ignores a crossfade still in progress.
 */
#pragma once

#include "dsp/FilterFactorizerWrapper.h"
#include "dsp/ParametricIIRFilter.h"

#include <array>
#include <cmath>
#include <complex>
#include <initializer_list>
#include <random>
#include <vector>

namespace Vantor::testing {

constexpr double twoPi = 6.283185307179586;

/** A one-control circuit filter for the tests: either a fixed prototype or a design function of the control. */
template <typename T, int N>
class TestCircuitFilter : public ParametricIIRFilter<T, N, 1, TDFII, 0>
{
public:
    using Coefficients = std::array<T, N + 1>;
    using Design = void (*)(float control, Coefficients& numerator, Coefficients& denominator);

    // The base constructor cannot reach this class's override, so the first coefficients are
    // computed here, after the control has been given a defined value.
    TestCircuitFilter(float rateHz, Design designFunction)
        : ParametricIIRFilter<T, N, 1, TDFII, 0>(rateHz), design(designFunction)
    {
        this->parameters[0] = 0.0f;
        updateCoefficients();
    }

    // The design pointer stays null here, so a later updateCoefficients keeps the prototype
    // instead of replacing it.
    TestCircuitFilter(float rateHz, const Coefficients& numerator, const Coefficients& denominator)
        : ParametricIIRFilter<T, N, 1, TDFII, 0>(rateHz)
    {
        setPrototype(numerator, denominator);
    }

    // Changes the filter alone; a wrapper that owns it takes the new set over after
    // publishCoefficients and the next processing call.
    void setPrototype(const Coefficients& numerator, const Coefficients& denominator)
    {
        this->analogNumerator = numerator;
        this->analogDenominator = denominator;
        this->updateDigitalCoefficients();
    }

    // The analog arrays must be filled before the digital ones are derived from them.
    void updateCoefficients() override
    {
        if (design != nullptr)
            design(this->parameters[0], this->analogNumerator, this->analogDenominator);
        this->updateDigitalCoefficients();
    }

private:
    Design design = nullptr;
};

// The wrapper holds its filter by the base type, so tests that swap the prototype cast back to
// TestCircuitFilter.
template <typename T, int N>
using TestWrapper = FilterFactorizerWrapper<T, ParametricIIRFilter<T, N, 1, TDFII, 0>, N>;

/** A wrapper over a fixed prototype, built with the system's settings unless told otherwise. */
template <typename T, int N>
std::unique_ptr<TestWrapper<T, N>> makeWrapper(float rateHz, const std::array<T, N + 1>& numerator,
                                               const std::array<T, N + 1>& denominator, int sectionStateMode = 0,
                                               int crossfadeMode = 1, T threshold = T(1000))
{
    // Declared with the base type because the wrapper's constructor takes this very pointer
    // variable and takes over its ownership.
    std::unique_ptr<ParametricIIRFilter<T, N, 1, TDFII, 0>> filter =
        std::make_unique<TestCircuitFilter<T, N>>(rateHz, numerator, denominator);
    return std::make_unique<TestWrapper<T, N>>(filter, 1, 0, sectionStateMode, crossfadeMode, threshold);
}

// Starts from the design evaluated at control 0; later setParameter calls run the design again.
template <typename T, int N>
std::unique_ptr<TestWrapper<T, N>> makeWrapper(float rateHz, typename TestCircuitFilter<T, N>::Design design,
                                               int sectionStateMode = 0, int crossfadeMode = 1, T threshold = T(1000))
{
    std::unique_ptr<ParametricIIRFilter<T, N, 1, TDFII, 0>> filter =
        std::make_unique<TestCircuitFilter<T, N>>(rateHz, design);
    return std::make_unique<TestWrapper<T, N>>(filter, 1, 0, sectionStateMode, crossfadeMode, threshold);
}

/** gain * prod (s - root), ascending powers, padded with zeros to N + 1 values. Conjugates must be listed. Works in
    fixed storage, so designs built on it allocate nothing. */
template <typename T, int N, typename Roots>
std::array<T, N + 1> expandRoots(const Roots& roots, double gain)
{
    // Multiplies in one root at a time. Roots -1 and -2 with gain 1 turn {1} into {1, 1} and then
    // {2, 3, 1}, which is s^2 + 3s + 2.
    std::array<std::complex<double>, N + 1> p{};
    p[0] = 1.0;
    int degree = 0;
    for (const std::complex<double>& r : roots) {
        // Roots beyond the Nth are ignored, which keeps the writes inside the array.
        if (degree == N)
            break;
        ++degree;
        // Runs downwards because p[k] needs the old p[k - 1]; upwards it would read a value
        // already updated.
        for (int k = degree; k >= 0; --k)
            p[k] = (k > 0 ? p[k - 1] : std::complex<double>(0.0)) - r * p[k];
    }
    std::array<T, N + 1> out{};
    // With both members of a conjugate pair listed, the imaginary parts cancel to rounding, so the
    // real part is the coefficient.
    for (int k = 0; k <= N; ++k)
        out[k] = static_cast<T>(gain * p[k].real());
    return out;
}

// A braced list cannot deduce the Roots parameter of the general form, so this overload names the
// type for it.
template <typename T, int N>
std::array<T, N + 1> expandRoots(std::initializer_list<std::complex<double>> roots, double gain)
{
    return expandRoots<T, N, std::initializer_list<std::complex<double>>>(roots, gain);
}

/** The bilinear image of H(s) at omega radians per sample: H evaluated at s = j 2 fs tan(omega / 2). */
template <typename T, int N>
std::complex<double> analogResponse(const std::array<T, N + 1>& numerator, const std::array<T, N + 1>& denominator,
                                    float rateHz, double omega)
{
    const std::complex<double> s(0.0, static_cast<double>(2.0f * rateHz) * std::tan(omega / 2.0));
    std::complex<double> b = 0.0, a = 0.0;
    // Horner's scheme from the highest power down, matching the ascending storage.
    for (int k = N; k >= 0; --k) {
        b = b * s + static_cast<double>(numerator[k]);
        a = a * s + static_cast<double>(denominator[k]);
    }
    return b / a;
}

/** Response of the wrapper's running cascade at omega radians per sample, from the sections' digital arrays. */
template <typename T, int N>
std::complex<double> cascadeResponse(const FactorizedCascade<T, N>& cascade, double omega)
{
    const std::complex<double> zInverse = std::exp(std::complex<double>(0.0, -omega));
    // A constant transfer function has no sections to multiply; its gain sits in the first slot,
    // which must therefore be valid even at count 0.
    if (cascade.activeSectionCount == 0)
        return static_cast<double>(cascade.activeSections[0]->digitalNumerator[0]);
    std::complex<double> h = 1.0;
    for (int k = 0; k < cascade.activeSectionCount; ++k) {
        const TBaseFilter<T>& s = *cascade.activeSections[k];
        std::complex<double> b = 0.0, a = 0.0;
        // Index c is the power of 1/z, so the same Horner scheme applies with zInverse as the
        // variable.
        for (int c = s.order; c >= 0; --c) {
            b = b * zInverse + static_cast<double>(s.digitalNumerator[c]);
            a = a * zInverse + static_cast<double>(s.digitalDenominator[c]);
        }
        h *= b / a;
    }
    return h;
}

/** Largest relative difference between cascade and analog response over log-spaced frequencies 10 Hz .. 0.45 fs. */
template <typename T, int N>
double largestResponseError(const TestWrapper<T, N>& wrapper, const std::array<T, N + 1>& numerator,
                            const std::array<T, N + 1>& denominator, float rateHz)
{
    double worst = 0.0;
    for (int i = 0; i < 200; ++i) {
        // Index 0 gives 10 Hz and index 199 gives 0.45 fs, which is 19845 Hz at 44.1 kHz; this
        // stays clear of the tangent's pole at half the rate.
        const double hz = 10.0 * std::pow(0.45 * rateHz / 10.0, i / 199.0);
        const double omega = twoPi * hz / rateHz;
        const auto expected = analogResponse<T, N>(numerator, denominator, rateHz, omega);
        const auto actual = cascadeResponse<T, N>(wrapper, omega);
        worst = std::max(worst, std::abs(actual - expected) / std::abs(expected));
    }
    return worst;
}

/** Random audio-range roots: real ones and conjugate pairs of moderate Q between 20 Hz and 20 kHz, degree roots in
    all. */
inline std::vector<std::complex<double>> randomRoots(std::mt19937& rng, int degree, bool allowRightHalf)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<std::complex<double>> roots;
    while (static_cast<int>(roots.size()) < degree) {
        // The exponent is uniform, so the spread is even per octave: a draw of 0.5 gives about 632
        // Hz.
        const double w = twoPi * 20.0 * std::pow(1000.0, unit(rng));
        // A pair is drawn only while two places are left, so the count ends at exactly degree.
        if (degree - static_cast<int>(roots.size()) >= 2 && unit(rng) < 0.6) {
            // Q stays at or above 0.55; below 0.5 the square root would get a negative argument.
            const double q = 0.55 + 2.5 * unit(rng);
            const double re = -w / (2.0 * q);
            const double im = w * std::sqrt(1.0 - 1.0 / (4.0 * q * q));
            roots.emplace_back(re, im);
            roots.emplace_back(re, -im);
        } else {
            // Right-half roots suit zeros only; as poles they would make the filter unstable, so
            // denominators pass false.
            const double sign = allowRightHalf && unit(rng) < 0.3 ? 1.0 : -1.0;
            roots.emplace_back(sign * w, 0.0);
        }
    }
    return roots;
}

} // namespace Vantor::testing
