#include "models/amp1/Amp1Tonestack.h"

namespace Vantor {

namespace {

// The tapers are evaluated in single precision on purpose: the pot positions of stored programs were tuned against
// exactly these float values.
float twoSegmentTaper(float x, float lowerScale, float upperSlope, float midValue) noexcept
{
    return x <= 0.5f ? (x + x) * lowerScale : (x - 0.5f) * upperSlope + midValue;
}

} // namespace

Amp1Tonestack::Amp1Tonestack(double sourceResistanceOhms, float sampleRateHz)
    : ParametricIIRFilter<double, 6, 6, TDFII, 0>(sampleRateHz), sourceResistance(sourceResistanceOhms)
{
    // The stored programs' defaults are reached through the same control path a processor uses.
    presetParameters({0.5f, 0.5f, 0.5f, 0.5f, 0.25f, 0.5f});
    updateCoefficients();
    setParameter(5, 0.25f, true);
    setParameter(0, 1.0f, true);
    publishPendingCoefficients();
    for (int i = 0; i < numControls; ++i)
        parameterWillChange(i, parameters[static_cast<std::size_t>(i)], true);
    updateCoefficients();
}

void Amp1Tonestack::updateCoefficients()
{
    evaluatePolynomials(resistancesFor(parameters, sourceResistance), analogDenominator.data(), analogNumerator.data());
    updateDigitalCoefficients();
}

float Amp1Tonestack::audioTaper(float x) noexcept
{
    return twoSegmentTaper(x, 0.1f, 1.8f, 0.1f);
}

float Amp1Tonestack::midTaper(float x) noexcept
{
    return twoSegmentTaper(x, 0.55f, 0.9f, 0.55f);
}

float Amp1Tonestack::highTaper(float x) noexcept
{
    return twoSegmentTaper(x, 0.45f, 1.1f, 0.45f);
}

Amp1Tonestack::Resistances Amp1Tonestack::resistancesFor(const Controls& c, double sourceResistanceOhms) noexcept
{
    const double b = audioTaper(c[1]);
    const double m = midTaper(c[2]);
    const double t = highTaper(c[3]);
    const float rhythmPostGain = audioTaper(c[4]);
    const float leadPostGain = audioTaper(c[5]);
    const double v = c[0] >= 0.5f ? leadPostGain : rhythmPostGain;

    // The 1 ohm terms keep every pot leg above zero at the ends of travel.
    const double lowerPostLeg = 1000000.0 * v + 1.0;
    Resistances r{};
    r.rSrc = sourceResistanceOhms + 470000.0;
    r.rHu = 250000.0 * (1.0 - t) + 1.0;
    r.rHl = 250000.0 * t + 1.0;
    r.rLow = 1000000.0 * b + 1.0;
    r.rMu = 50000.0 * (1.0 - m) + 1.0;
    r.rMl = 50000.0 * m + 1.0;
    r.rPu = 1000000.0 * (1.0 - v) + 1.0;
    r.rPl = lowerPostLeg * 2200000.0 / (lowerPostLeg + 2200000.0);
    return r;
}

} // namespace Vantor
