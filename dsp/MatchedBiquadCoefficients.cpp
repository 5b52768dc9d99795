/*
 * Turns the parameters of a MatchedBiquadCoefficients record into its filter coefficients. Both
 * update methods run the same three steps: the matched design, then for the two cookbook shelves a
 * design that replaces its result, then the output gain on the numerator. They differ only in the
 * precision of the shelf step. The helpers work directly on the record and leave its x1 to y2
 * history alone.
 */
#include "dsp/MatchedBiquadCoefficients.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Vantor {

namespace {

constexpr double twoPi = 2.0 * std::numbers::pi;

// Cookbook shelves in double precision.
void designShelf(MatchedBiquadCoefficients& f, bool high) noexcept
{
    // Equals sqrt(gain): gain 4 gives 10^(12.04 / 40) = 2.
    const double A = std::pow(10.0, 20.0 * static_cast<double>(std::log10(f.gain)) / 40.0);
    // The cap keeps w below pi at 44100 Hz and above, so alpha stays positive.
    const double w = twoPi * static_cast<double>(std::min(f.frequency, 22000.0f)) / static_cast<double>(f.sampleRate);
    const double alpha = std::sin(w) / (2.0 * static_cast<double>(f.q));
    const double cw = std::cos(w);
    const double sA = std::sqrt(A);
    const double s = high ? -1.0 : 1.0; // sign of the (A - 1) cos w term in the denominator
    const double d = (A + 1) + s * (A - 1) * cw + 2 * sA * alpha;
    // Everything below is divided by d because processSample never reads a0. At gain 1, A is 1 and
    // the b terms equal the a terms, so the signal passes unchanged.
    f.a0 = 1.0;
    f.a1 = (high ? 2 * ((A - 1) - (A + 1) * cw) : -2 * ((A - 1) + (A + 1) * cw)) / d;
    f.a2 = ((A + 1) + s * (A - 1) * cw - 2 * sA * alpha) / d;
    f.b0 = A * ((A + 1) - s * (A - 1) * cw + 2 * sA * alpha) / d;
    f.b1 = (high ? -2 * A * ((A - 1) + (A + 1) * cw) : 2 * A * ((A - 1) - (A + 1) * cw)) / d;
    f.b2 = A * ((A + 1) - s * (A - 1) * cw - 2 * sA * alpha) / d;
}

// The same shelves with every step in single precision (the cabinet processors' variant).
void designShelfSingle(MatchedBiquadCoefficients& f, bool high) noexcept
{
    // The power is taken in double and rounded here; the rest runs in float, so the coefficients
    // can differ from designShelf's in their last digits.
    const float A = static_cast<float>(std::pow(10.0, 20.0 * static_cast<double>(std::log10(f.gain)) / 40.0));
    const float w = std::min(f.frequency, 22000.0f) * 6.2831855f / f.sampleRate;
    const float alpha = std::sin(w) / (2.0f * f.q);
    const float cw = std::cos(w);
    const float sA = std::sqrt(A);
    const float s = high ? -1.0f : 1.0f;
    const float d = (A + 1) + s * (A - 1) * cw + 2 * sA * alpha;
    f.a0 = 1.0;
    f.a1 = (high ? 2 * ((A - 1) - (A + 1) * cw) : -2 * ((A - 1) + (A + 1) * cw)) / d;
    f.a2 = ((A + 1) + s * (A - 1) * cw - 2 * sA * alpha) / d;
    f.b0 = A * ((A + 1) - s * (A - 1) * cw + 2 * sA * alpha) / d;
    f.b1 = (high ? -2 * A * ((A - 1) + (A + 1) * cw) : 2 * A * ((A - 1) - (A + 1) * cw)) / d;
    f.b2 = A * ((A + 1) - s * (A - 1) * cw - 2 * sA * alpha) / d;
}

// Matched designs: poles by impulse invariance of the analog prototype, numerator chosen so that the digital
// magnitude equals the analog one at 0 Hz, at the design frequency and at the Nyquist frequency.
void designMatched(MatchedBiquadCoefficients& f) noexcept
{
    using Type = MatchedBiquadCoefficients::Type;
    // The cap stops phi1 = sin^2(pi r) from falling back to 0 as r nears 1, where the divisions by
    // phi1 would blow up.
    const float r = std::min(f.frequency / f.sampleRate, 0.7f);
    float qAdjusted = f.q;
    if (f.type == Type::peakAdjustedQ) {
        const float g = std::sqrt(f.gain);
        // Cancels the sqrt(gain) in d below for boosts: q 1 and gain 4 give 0.5 here, then d = 2 *
        // 0.5 * 2 = 2, the same as at gain 1.
        qAdjusted = f.gain >= 1.0f ? f.q / g : f.q * g;
    }
    const double w0 = twoPi * static_cast<double>(r);
    const double qp = static_cast<double>(qAdjusted);
    double d = 2.0 * qp;
    if (f.type == Type::peak || f.type == Type::peakAdjustedQ)
        d = d * static_cast<double>(std::sqrt(f.gain));
    const double zeta = 1.0 / d;
    // Up to zeta 1 the poles are a complex pair, beyond it two real ones; both forms give 1 at
    // zeta 1.
    const double c =
        zeta <= 1.0 ? std::cos(std::sqrt(1.0 - zeta * zeta) * w0) : std::cosh(std::sqrt(zeta * zeta - 1.0) * w0);
    f.a1 = -2.0 * std::exp(-zeta * w0) * c;
    f.a2 = std::exp(-2.0 * zeta * w0);

    const double a1 = f.a1, a2 = f.a2;
    const double sinHalf = std::sin(w0 / 2.0);
    // The squared magnitude of a second-order polynomial is linear in phi0, phi1 and phi2. A
    // quarter of the sample rate gives 0.5, 0.5 and 1.
    const double phi1 = sinHalf * sinHalf;
    const double phi0 = 1.0 - phi1;
    const double phi2 = 4.0 * phi0 * phi1;
    const double A0 = (1.0 + a1 + a2) * (1.0 + a1 + a2);
    const double A1 = (1.0 - a1 + a2) * (1.0 - a1 + a2);
    const double A2 = -4.0 * a2;
    // The denominator's squared magnitude at the design frequency; a numerator power of R there
    // means gain 1.
    const double R = A0 * phi0 + A1 * phi1 + A2 * phi2;
    const double G = static_cast<double>(f.gain);

    switch (f.type) {
    case Type::lowPass: {
        // Makes the gain q at the design frequency, with A0 as numerator power for gain 1 at 0 Hz.
        const double B1 = (R * qp * qp - A0 * phi0) / phi1;
        const double s0 = std::sqrt(std::max(A0, 0.0));
        // A negative B1 has no real root, so it is clamped to 0.
        const double s1 = std::sqrt(std::max(B1, 0.0));
        f.b0 = (s0 + s1) / 2.0;
        f.b1 = s0 - f.b0;
        f.b2 = 0.0;
        break;
    }
    case Type::highPass:
        f.b0 = std::sqrt(R) * qp / (4.0 * phi1);
        f.b1 = -2.0 * f.b0;
        f.b2 = f.b0;
        break;
    case Type::bandPass: {
        // Slope of R over phi1. Giving the numerator the same value and slope puts gain 1 and a
        // level response at the design frequency.
        const double R2 = (A1 - A0) + 4.0 * (phi0 - phi1) * A2;
        const double B2 = (R - R2 * phi1) / (4.0 * phi1 * phi1);
        const double B1 = R2 + 4.0 * (phi1 - phi0) * B2;
        f.b1 = -std::sqrt(B1) / 2.0;
        f.b0 = (std::sqrt(B2 + f.b1 * f.b1) - f.b1) / 2.0;
        // The three sum to 0, which blocks 0 Hz.
        f.b2 = -f.b0 - f.b1;
        break;
    }
    case Type::peak:
    case Type::peakAdjustedQ: {
        const double R1 = R * G * G;
        const double R2 = ((A1 - A0) + 4.0 * (phi0 - phi1) * A2) * G * G;
        // As for the band-pass, but scaled by G^2 and with A0 kept for gain 1 at 0 Hz. At G = 1
        // this reduces to A2 and the filter passes its input unchanged.
        const double B2 = (R1 - R2 * phi1 - A0) / (4.0 * phi1 * phi1);
        const double B1 = (A0 + R2) + 4.0 * (phi1 - phi0) * B2;
        const double W = (std::sqrt(A0) + std::sqrt(B1)) / 2.0;
        f.b0 = (W + std::sqrt(W * W + B2)) / 2.0;
        f.b1 = (std::sqrt(A0) - std::sqrt(B1)) / 2.0;
        f.b2 = -B2 / (4.0 * f.b0);
        break;
    }
    case Type::highShelfFirstOrder:
    case Type::lowShelfFirstOrder: {
        const double k = 0.20264236728467555; // 2 / pi^2
        const double u = 1.0 / (w0 * w0 * G);
        const double v = G / (w0 * w0);
        const bool high = f.type == Type::highShelfFirstOrder;
        // p and t stay above k - 0.5, about -0.297, so the roots below remain real.
        const double p = ((high ? u : v) + 1.0) * k - 0.5;
        const double t = ((high ? v : u) + 1.0) * k - 0.5;
        const double alpha = -p / (std::sqrt(2.0 * p + 1.0) + 1.0 + p);
        const double beta = -t / (std::sqrt(2.0 * t + 1.0) + 1.0 + t);
        // Replaces the second-order poles set above; q has no effect on these types.
        f.a1 = alpha;
        f.a2 = 0.0;
        f.b0 = (high ? 1.0 : G) * (1.0 + alpha) / (1.0 + beta);
        f.b1 = beta * f.b0;
        f.b2 = 0.0;
        break;
    }
    case Type::highShelf:
    case Type::lowShelf:
        // The numerator is left as it was; the caller's shelf design must follow and overwrites a1
        // and a2 too.
        break;
    }
}

// Must follow a fresh design: a second call on the same coefficients would apply the gain twice.
void applyOutputGain(MatchedBiquadCoefficients& f) noexcept
{
    const double g = static_cast<double>(f.outputGain);
    f.b0 *= g;
    f.b1 *= g;
    f.b2 *= g;
}

} // namespace

void MatchedBiquadCoefficients::update() noexcept
{
    designMatched(*this);
    if (type == Type::highShelf || type == Type::lowShelf)
        designShelf(*this, type == Type::highShelf);
    applyOutputGain(*this);
}

void MatchedBiquadCoefficients::updateSinglePrecisionShelves() noexcept
{
    designMatched(*this);
    if (type == Type::highShelf || type == Type::lowShelf)
        designShelfSingle(*this, type == Type::highShelf);
    applyOutputGain(*this);
}

} // namespace Vantor
