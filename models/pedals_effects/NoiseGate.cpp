#include "models/pedals_effects/NoiseGate.h"

#include "models/pedals_effects/ScaffoldParameters.h"

#include <algorithm>

namespace Vantor {

namespace {

const ScaffoldParameter parameters[] = {
    {0, "Status", 1.0f, {}},
    {1, "Threshold", 0.4f, {}},
    {2, "Attack", 0.1f, {}},
    {3, "Decay", 0.25f, {}},
};

} // namespace

NoiseGate::NoiseGate(const String& name, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<double>(1, 1, sampleRate, name, numParameters)
{
    declareScaffoldParameters(*this, parameters);
    applyAllValues();
}

void NoiseGate::processMono(const double* input, double* output, int32_t numSamples) noexcept
{
    std::copy_n(input, numSamples, output);
}

} // namespace Vantor
