#include "models/pedals_effects/Ostrovel.h"

#include "models/pedals_effects/ScaffoldParameters.h"

#include <algorithm>

namespace Vantor {

namespace {

const ScaffoldParameter parameters[] = {
    {0, "Status", 1.0f, {}},
    {1, "Overdrive", 0.5f, {}},
    {2, "Tone", 0.5f, {}},
    {3, "Balance", 0.5f, {}},
};

} // namespace

Ostrovel::Ostrovel(const String& name, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<double>(1, 1, sampleRate, name, numParameters)
{
    declareScaffoldParameters(*this, parameters);
    applyAllValues();
}

void Ostrovel::processMono(const double* input, double* output, int32_t numSamples) noexcept
{
    std::copy_n(input, numSamples, output);
}

} // namespace Vantor
