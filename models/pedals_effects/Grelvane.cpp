#include "models/pedals_effects/Grelvane.h"

#include "models/pedals_effects/ScaffoldParameters.h"

#include <algorithm>

namespace Vantor {

namespace {

const ScaffoldParameter parameters[] = {
    {0, "Status", 1.0f, {}}, {1, "Drive", 0.5f, {}}, {2, "Tone", 0.5f, {}},
    {3, "Level", 0.5f, {}},  {4, "HPF", 0.5f, {}},   {5, "LPF", 0.5f, {}},
};

} // namespace

Grelvane::Grelvane(const String& name, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<double>(1, 1, sampleRate, name, numParameters)
{
    declareScaffoldParameters(*this, parameters);
    applyAllValues();
}

void Grelvane::processMono(const double* input, double* output, int32_t numSamples) noexcept
{
    std::copy_n(input, numSamples, output);
}

} // namespace Vantor
