#include "models/amp2/Amp2CrunchUltraTonestack.h"

namespace Vantor {

Amp2CrunchUltraTonestack::Amp2CrunchUltraTonestack(float sampleRateHz)
    : ParametricIIRFilter<double, 8, 4, TDFII, 0>(sampleRateHz)
{
    updateCoefficients();
}

void Amp2CrunchUltraTonestack::updateCoefficients()
{
    evaluatePolynomials(resistancesFor(parameters, sourceResistance), analogDenominator.data(), analogNumerator.data());
    updateDigitalCoefficients();
}

float Amp2CrunchUltraTonestack::volumeTaper(float v) noexcept
{
    // Single precision on purpose: stored programs were voiced against exactly these float positions.
    return v / (5.5f - 4.5f * v);
}

Amp2CrunchUltraTonestack::Resistances Amp2CrunchUltraTonestack::resistancesFor(const Controls& c,
                                                                               double sourceResistanceOhms) noexcept
{
    const float bass = c[0];
    const float mid = c[1];
    const float treble = c[2];
    const float volume = volumeTaper(c[3]);
    // The complements are formed in single precision as well, so the two legs of a pot may miss their nominal sum by
    // a float rounding; the 1 ohm terms keep every leg above zero at the ends of travel.
    Resistances r{};
    r.rIn = sourceResistanceOhms + 47000.0;
    r.rB1 = 250000.0 * static_cast<double>(bass) + 1.0;
    r.rB2 = 250000.0 * static_cast<double>(1.0f - bass) + 1.0;
    r.rM1 = 250000.0 * static_cast<double>(mid) + 1.0;
    r.rM2 = 250000.0 * static_cast<double>(1.0f - mid) + 1.0;
    r.rT1 = 250000.0 * static_cast<double>(treble) + 10000.0;
    r.rT2 = 250000.0 * static_cast<double>(1.0f - treble) + 1.0;
    r.rV1 = 100000.0 * static_cast<double>(volume) + 1.0;
    r.rV2 = 100000.0 * static_cast<double>(1.0f - volume) + 1.0;
    return r;
}

} // namespace Vantor
