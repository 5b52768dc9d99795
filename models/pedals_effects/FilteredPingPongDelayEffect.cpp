#include "models/pedals_effects/FilteredPingPongDelayEffect.h"

#include "app_framework/ParameterCurve.h"
#include "models/pedals_effects/ScaffoldParameters.h"

#include <algorithm>

namespace Vantor {

using Delay = FilteredPingPongDelayEffect<double, DelayLine>;

Delay::FilteredPingPongDelayEffect(const String& name, double minimumDelayMs_, double maximumDelayMs_, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<double>(2, 2, sampleRate, name, numParameters),
      minimumDelayMs(minimumDelayMs_), maximumDelayMs(maximumDelayMs_)
{
    const ScaffoldParameter parameters[] = {
        {hpfFrequencyIndex, "HPF Frequency", 0.5f, {10.0f, 10000.0f, ParameterCurve::Skewed}},
        {lpfFrequencyIndex, "LPF Frequency", 0.5f, {500.0f, 22000.0f, ParameterCurve::Skewed}},
        {modulationTypeIndex, "Modulation Type", 0.0f, {}},
    };
    declareScaffoldParameters(*this, parameters);
    applyAllValues();
}

void Delay::processMono(const double* input, double* output, int32_t numSamples) noexcept
{
    std::copy_n(input, numSamples, output);
}

void Delay::processStereo(const double* inputL, const double* inputR, double* outputL, double* outputR,
                          int32_t numSamples) noexcept
{
    std::copy_n(inputL, numSamples, outputL);
    std::copy_n(inputR, numSamples, outputR);
}

} // namespace Vantor
