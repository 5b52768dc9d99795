#include "models/pedals_effects/GuitarTuner.h"

#include "models/pedals_effects/ScaffoldParameters.h"

#include <algorithm>

namespace Vantor {

namespace {

const ScaffoldParameter parameters[] = {
    {2, "Sensitivity", 0.5f, {}},
};

void copyOrSilence(const double* input, double* output, int32_t numSamples, bool muted) noexcept
{
    if (muted)
        std::fill_n(output, numSamples, 0.0);
    else
        std::copy_n(input, numSamples, output);
}

} // namespace

GuitarTuner::GuitarTuner(const String& name, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<double>(2, 2, sampleRate, name, numParameters)
{
    declareScaffoldParameters(*this, parameters);
    applyAllValues();
}

void GuitarTuner::processMono(const double* input, double* output, int32_t numSamples) noexcept
{
    copyOrSilence(input, output, numSamples, isMuted());
}

void GuitarTuner::processStereo(const double* inputL, const double* inputR, double* outputL, double* outputR,
                                int32_t numSamples) noexcept
{
    const bool silent = isMuted();
    copyOrSilence(inputL, outputL, numSamples, silent);
    copyOrSilence(inputR, outputR, numSamples, silent);
}

} // namespace Vantor
