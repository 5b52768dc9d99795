/*
 * Maps six controls and a source resistance to the component values of an order-7 tone network,
 * then refreshes its analog and digital coefficients. Bass and presence have their own two-piece
 * tapers, while the master shares the channel-1 taper, so equal master positions give equal
 * levels.
 */
#include "models/amp3/Amp3Ch2Ch3Tonestack.h"

#include "models/amp3/Amp3Ch1PresenceMaster.h"

namespace Vantor {

Amp3Ch2Ch3Tonestack::Amp3Ch2Ch3Tonestack(double sourceResistanceOhms, float sampleRateHz)
    : ParametricIIRFilter<double, 7, 6, TDFII, 0>(sampleRateHz), sourceResistance(sourceResistanceOhms)
{
    // The mode switch starts open; no block runs yet, so the constructing thread computes the first set.
    presetParameters({0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.25f});
    updateCoefficients();
}

void Amp3Ch2Ch3Tonestack::updateCoefficients()
{
    evaluatePolynomials(circuitValuesFor(parameters, sourceResistance), analogDenominator, analogNumerator);
    updateDigitalCoefficients();
}

float Amp3Ch2Ch3Tonestack::bassTaper(float x) noexcept
{
    // Both pieces meet at 0.1 for x = 0.5, so the sweep has no jump; 0.75 gives 0.55.
    return x <= 0.5f ? 0.2f * x : 0.1f + 1.8f * (x - 0.5f);
}

float Amp3Ch2Ch3Tonestack::presenceTaper(float x) noexcept
{
    return x <= 0.5f ? 0.6f * x : 0.3f + 1.4f * (x - 0.5f);
}

Amp3Ch2Ch3Tonestack::CircuitValues Amp3Ch2Ch3Tonestack::circuitValuesFor(const Controls& c,
                                                                         double sourceResistanceOhms) noexcept
{
    const double bass = bassTaper(c[1]);
    const double mid = c[2];
    const double treble = c[3];
    const double presence = presenceTaper(c[4]);
    const double master = Amp3Ch1PresenceMaster::masterTaper(c[5]);
    const bool switchOn = c[0] >= 0.5f;
    CircuitValues v{};
    v.rSrc = sourceResistanceOhms;
    // Mid moves 25 kOhm between rBass and rMid. With bass and mid at 0.5, rBass is 100000 + 12500
    // + 1 = 112501 ohms.
    v.rBass = 1000000.0 * bass + 25000.0 * (1.0 - mid) + 1.0;
    v.rMid = 25000.0 * mid + 1.0;
    v.rTrebleUpper = 220000.0 * (1.0 - treble) + 1.0;
    v.rTrebleLower = 220000.0 * treble + 1.0;
    v.rMasterUpper = 1000000.0 * (1.0 - master) + 1.0;
    v.rMasterLower = 1000000.0 * master + 1.0;
    // At presence 0.5 the taper gives 0.3, hence 52 kOhm.
    v.rPresence = switchOn ? 22000.0 + 100000.0 * presence : 33000.0;
    v.cTreble = switchOn ? 6.8e-10 : 5e-10;
    return v;
}

} // namespace Vantor
