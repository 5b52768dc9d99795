/*
 * Maps normalised control values through two-segment or tabulated tapers, and turns the two gain
 * tapers into potentiometer leg resistances.
 */
#include "models/amp1/Amp1Tapers.h"

namespace Vantor::Amp1Tapers {

namespace {

const TaperDescriptor exactEnds{0, 0};
const TaperTable<6> masterScale{
    &exactEnds, {0.0f, 0.35f, 0.5f, 0.7f, 0.8f, 1.0f}, {1.0f, 1.0f, 1.0f, 0.05f, 0.02f, 0.01f}};

constexpr double potentiometerOhms = 1e6;
// Added to both legs so that neither reaches zero at an end of travel.
constexpr double endOhms = 1.0;

} // namespace

float rhythmGainTaper(float v) noexcept
{
    return v <= 0.5f ? (v + v) * 0.05f : (v - 0.5f) * 1.9f + 0.05f;
}

float leadGainTaper(float v) noexcept
{
    return v <= 0.5f ? (v + v) * 0.125f : (v - 0.5f) * 1.75f + 0.125f;
}

float masterScaleTaper(float v) noexcept
{
    return masterScale.lookup(v);
}

Potentiometer rhythmGain(float v) noexcept
{
    const double d = rhythmGainTaper(v);
    return {(1.0 - d) * potentiometerOhms + endOhms, d * potentiometerOhms + endOhms};
}

Potentiometer leadGain(float v) noexcept
{
    const double f = leadGainTaper(v);
    const double upper = (1.0 - f) * potentiometerOhms + endOhms;
    // At v = 0.5 the taper gives 0.125, so the upper leg of 875001 ohm beside 1 MOhm becomes about
    // 466667 ohm, and the lower leg is 125001 ohm.
    return {upper * potentiometerOhms / (upper + potentiometerOhms), f * potentiometerOhms + endOhms};
}

} // namespace Vantor::Amp1Tapers
