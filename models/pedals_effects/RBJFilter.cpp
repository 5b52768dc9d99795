/*
 * Turns filter settings into the five coefficients of a second-order section and keeps them in the
 * arrays that the base class's processBlock reads. design is a pure calculation;
 * updateCoefficients feeds it the settings, the rate and the current set, then stores the answer.
 * The base class calls updateCoefficients on a rate change, whereas an edit of settings takes
 * effect only when it is called again.
 */
#include "models/pedals_effects/RBJFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Vantor {

template <typename T, template <typename> class S>
typename RBJFilter<T, S>::Coefficients RBJFilter<T, S>::design(const Settings& s, float rateHz,
                                                               const Coefficients& previous) noexcept
{
    // The kind is tested first, so an unknown kind keeps the previous set even when the filter is
    // disabled.
    if (s.kind < LowPass || s.kind > AllPass)
        return previous;
    // The identity also leaves out the output gain.
    if (!s.enabled)
        return Coefficients{};
    // The formulas expect a frequency between 0 and half the rate and a positive q: sin(w0) and
    // alpha are then positive, which keeps the filter stable.
    const T w0 = T(2) * std::numbers::pi_v<T> * s.frequencyHz / static_cast<T>(rateHz);
    // Dividing by 40 makes A the square root of the linear gain, since the shelves and peaks reach
    // A * A: 12 dB gives A of about 2 and a gain of about 4.
    const T A = std::pow(T(10), s.gainDb / T(40));
    const T cw = std::cos(w0);
    const T sw = std::sin(w0);
    // Boost and cut by the same amount widen alike: A = 2 and A = 0.5 both double alpha.
    const T alpha = s.kind == PeakingAdjusted ? sw / (T(2) * s.q * std::min(A, T(1) / A)) : sw / (T(2) * s.q);
    const T sA = std::sqrt(A);
    T b0 = 0, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;
    switch (s.kind) {
    case LowPass:
        b0 = (T(1) - cw) / T(2);
        b1 = T(1) - cw;
        b2 = b0;
        a0 = T(1) + alpha;
        a1 = T(-2) * cw;
        a2 = T(1) - alpha;
        break;
    case HighPass:
        b0 = (T(1) + cw) / T(2);
        b1 = -(T(1) + cw);
        b2 = b0;
        a0 = T(1) + alpha;
        a1 = T(-2) * cw;
        a2 = T(1) - alpha;
        break;
    case BandPass:
        b0 = alpha;
        b1 = 0;
        b2 = -alpha;
        a0 = T(1) + alpha;
        a1 = T(-2) * cw;
        a2 = T(1) - alpha;
        break;
    case Notch:
        b0 = 1;
        b1 = T(-2) * cw;
        b2 = 1;
        a0 = T(1) + alpha;
        a1 = T(-2) * cw;
        a2 = T(1) - alpha;
        break;
    case LowShelf:
        // At zero frequency the b terms sum to 4 * A * A * (1 - cw) and the a terms to 4 * (1 -
        // cw), so the shelf's gain is A * A.
        b0 = A * ((A + 1) - (A - 1) * cw + T(2) * sA * alpha);
        b1 = T(2) * A * ((A - 1) - (A + 1) * cw);
        b2 = A * ((A + 1) - (A - 1) * cw - T(2) * sA * alpha);
        a0 = (A + 1) + (A - 1) * cw + T(2) * sA * alpha;
        a1 = T(-2) * ((A - 1) + (A + 1) * cw);
        a2 = (A + 1) + (A - 1) * cw - T(2) * sA * alpha;
        break;
    case HighShelf:
        b0 = A * ((A + 1) + (A - 1) * cw + T(2) * sA * alpha);
        b1 = T(-2) * A * ((A - 1) + (A + 1) * cw);
        b2 = A * ((A + 1) + (A - 1) * cw - T(2) * sA * alpha);
        a0 = (A + 1) - (A - 1) * cw + T(2) * sA * alpha;
        a1 = T(2) * ((A - 1) - (A + 1) * cw);
        a2 = (A + 1) - (A - 1) * cw - T(2) * sA * alpha;
        break;
    case Peaking:
    case PeakingAdjusted:
        // With 0 dB, A is 1 and both halves are equal, so the signal passes unchanged.
        b0 = T(1) + alpha * A;
        b1 = T(-2) * cw;
        b2 = T(1) - alpha * A;
        a0 = T(1) + alpha / A;
        a1 = T(-2) * cw;
        a2 = T(1) - alpha / A;
        break;
    case AllPass:
        // The numerator is the denominator in reverse order, so only the phase changes.
        b0 = T(1) - alpha;
        b1 = T(-2) * cw;
        b2 = T(1) + alpha;
        a0 = T(1) + alpha;
        a1 = T(-2) * cw;
        a2 = T(1) - alpha;
        break;
    default:
        break;
    }
    // The output gain scales the numerator alone, which leaves the poles where they are.
    const T out = std::pow(T(10), T(0.05) * s.outputGainDb);
    return {b0 * out / a0, b1 * out / a0, b2 * out / a0, a1 / a0, a2 / a0};
}

template <typename T, template <typename> class S>
RBJFilter<T, S>::RBJFilter(float sampleRateHz, const Settings& initial)
    : FilterProcessor<T, 2, S, 6>(sampleRateHz), settings(initial)
{
    // The identity is stored first because updateCoefficients falls back on the current set; an
    // unknown initial kind therefore passes the signal through.
    setCoefficients(Coefficients{});
    updateCoefficients();
}

template <typename T, template <typename> class S>
RBJFilter<T, S>::~RBJFilter() = default;

template <typename T, template <typename> class S>
void RBJFilter<T, S>::updateCoefficients()
{
    setCoefficients(design(settings, this->sampleRate, getCoefficients()));
}

template <typename T, template <typename> class S>
typename RBJFilter<T, S>::Coefficients RBJFilter<T, S>::getCoefficients() const noexcept
{
    const auto& b = this->coefficients.digitalNumerator;
    const auto& a = this->coefficients.digitalDenominator;
    return {b[0], b[1], b[2], a[1], a[2]};
}

template <typename T, template <typename> class S>
void RBJFilter<T, S>::setCoefficients(const Coefficients& c) noexcept
{
    auto& b = this->coefficients.digitalNumerator;
    auto& a = this->coefficients.digitalDenominator;
    b[0] = c.b0;
    b[1] = c.b1;
    b[2] = c.b2;
    a[0] = 1;
    a[1] = c.a1;
    a[2] = c.a2;
}

template class RBJFilter<double, TDFII>;

} // namespace Vantor
