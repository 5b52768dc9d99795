#include "models/pedals_effects/Bioctaver.h"

#include "models/pedals_effects/ScaffoldParameters.h"

#include <algorithm>

namespace Vantor {

namespace {

const ScaffoldParameter parameters[] = {
    {0, "Status", 1.0f, {}},
    {1, "Octave 1 Up", 0.5f, {}},
    {2, "Octave 1 Down", 0.5f, {}},
    {3, "Dry", 0.5f, {}},
};

} // namespace

Bioctaver::Bioctaver(const String& name, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<double>(1, 1, sampleRate, name, numParameters)
{
    declareScaffoldParameters(*this, parameters);
    applyAllValues();
}

void Bioctaver::processMono(const double* input, double* output, int32_t numSamples) noexcept
{
    std::copy_n(input, numSamples, output);
}

} // namespace Vantor
