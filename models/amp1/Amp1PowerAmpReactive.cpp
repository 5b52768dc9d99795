#include "models/amp1/Amp1PowerAmpReactive.h"

#include "dsp/AnalogStability.h"
#include "dsp/BilinearTransform.h"
#include "models/amp1/Amp1PowerAmpReactiveCoefficients.h"

#include <algorithm>
#include <cmath>

namespace Vantor {

Amp1PowerAmpReactive::Amp1PowerAmpReactive(int stage, double constant, float sampleRateHz)
    : PowerAmpFilter<double, 9, 3, TDFII, 0>(stage, sampleRateHz), circuitConstant(constant)
{
    updateCoefficients();
}

void Amp1PowerAmpReactive::updateCoefficients()
{
    recomputeCoefficients();
}

bool Amp1PowerAmpReactive::recomputeCoefficients() noexcept
{
    if (variantSelector != 0 && variantSelector != 2) {
        // No network is built for another stage: the analog arrays stay as they are and are only transformed.
        transformAndNotify();
        return true;
    }
    if (!isUsableSpeakerLoad(speakerLoad))
        return false;
    double load[speakerLoadCount];
    std::copy(speakerLoad.begin(), speakerLoad.end(), load);
    double denominator[order + 1];
    double numerator[order + 1];
    std::copy(analogDenominator.begin(), analogDenominator.end(), denominator);
    std::copy(analogNumerator.begin(), analogNumerator.end(), numerator);
    Amp1PowerAmpReactiveCoefficients::compute(variantSelector, parameters[0], parameters[1], parameters[2], load,
                                              circuitConstant, denominator, numerator);

    const bool finite =
        std::all_of(std::begin(numerator), std::end(numerator), [](double x) { return std::isfinite(x); });
    if (!finite || !isHurwitzStable(denominator, order))
        return false;
    std::copy(std::begin(denominator), std::end(denominator), analogDenominator.begin());
    std::copy(std::begin(numerator), std::end(numerator), analogNumerator.begin());
    transformAndNotify();
    return true;
}

void Amp1PowerAmpReactive::transformAndNotify() noexcept
{
    bilinearTransformGeneric(getSampleRate(), analogDenominator.data(), analogNumerator.data(),
                             digitalDenominator.data(), digitalNumerator.data(), order);
    notifyCoefficientsChanged(analogDenominator.data(), analogNumerator.data(), digitalDenominator.data(),
                              digitalNumerator.data(), order);
}

bool Amp1PowerAmpReactive::setSpeakerLoad(const SpeakerLoad& load) noexcept
{
    if (!isUsableSpeakerLoad(load))
        return false;
    postSpeakerLoad(load);
    return true;
}

bool Amp1PowerAmpReactive::isUsableSpeakerLoad(const SpeakerLoad& load) noexcept
{
    for (std::size_t i : {1u, 2u, 3u, 4u, 7u, 8u, 9u, 10u})
        if (!std::isfinite(load[i]) || !(load[i] > 0.0))
            return false;
    return true;
}

} // namespace Vantor
