/*
 * Adapts the base filter's coefficient arrays to the plain C arrays of the free function that
 * evaluates the network. Stage, controls and speaker load come from inherited members, the source
 * resistance from this class.
 */
#include "models/amp1/Amp1PowerAmpReactive.h"

#include "models/amp1/Amp1PowerAmpReactiveCoefficients.h"

#include <algorithm>

namespace Vantor {

Amp1PowerAmpReactive::Amp1PowerAmpReactive(int stage, double constant, float sampleRateHz)
    : PowerAmpFilter<double, 9, 3, TDFII, 0>(stage, sampleRateHz), circuitConstant(constant)
{
    updateCoefficients();
}

void Amp1PowerAmpReactive::computeNetwork(AnalogCoefficients& analogDen, AnalogCoefficients& analogNum) const noexcept
{
    double load[speakerLoadCount];
    std::copy(speakerLoad.begin(), speakerLoad.end(), load);
    double denominator[order + 1];
    double numerator[order + 1];
    // Copied in as well as out: for a stage other than 0 or 2 compute writes nothing, and
    // uninitialised values would otherwise be copied back.
    std::copy(analogDen.begin(), analogDen.end(), denominator);
    std::copy(analogNum.begin(), analogNum.end(), numerator);
    Amp1PowerAmpReactiveCoefficients::compute(variantSelector, parameters[0], parameters[1], parameters[2], load,
                                              circuitConstant, denominator, numerator);
    std::copy(std::begin(denominator), std::end(denominator), analogDen.begin());
    std::copy(std::begin(numerator), std::end(numerator), analogNum.begin());
}

} // namespace Vantor
