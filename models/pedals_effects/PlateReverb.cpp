#include "models/pedals_effects/PlateReverb.h"

#include "models/pedals_effects/ScaffoldParameters.h"

#include <algorithm>

namespace Vantor {

namespace {

const ScaffoldParameter parameters[] = {
    {6, "Early Reflections", 0.5f, {}}, {7, "Damping", 0.5f, {}},           {8, "Density", 0.5f, {}},
    {9, "Time", 0.5f, {0.45f, 0.75f}},  {10, "Modulation Depth", 0.5f, {}}, {11, "Modulation Rate", 0.5f, {}},
};

} // namespace

PlateReverb::PlateReverb(const String& name, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<double>(2, 2, sampleRate, name, numParameters)
{
    declareScaffoldParameters(*this, parameters);
    applyAllValues();
}

void PlateReverb::processMono(const double* input, double* output, int32_t numSamples) noexcept
{
    std::copy_n(input, numSamples, output);
}

void PlateReverb::processStereo(const double* inputL, const double* inputR, double* outputL, double* outputR,
                                int32_t numSamples) noexcept
{
    std::copy_n(inputL, numSamples, outputL);
    std::copy_n(inputR, numSamples, outputR);
}

} // namespace Vantor
