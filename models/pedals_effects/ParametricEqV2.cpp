#include "models/pedals_effects/ParametricEqV2.h"

#include "models/pedals_effects/ScaffoldParameters.h"

#include <algorithm>

namespace Vantor {

namespace {

const ScaffoldParameter parameters[] = {
    {0, "Status", 1.0f, {}},
    {16, "Level", 0.5f, {}},
};

} // namespace

ParametricEqV2::ParametricEqV2(const String& name, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<double>(1, 1, sampleRate, name, numParameters)
{
    declareScaffoldParameters(*this, parameters);
    applyAllValues();
}

void ParametricEqV2::processMono(const double* input, double* output, int32_t numSamples) noexcept
{
    std::copy_n(input, numSamples, output);
}

} // namespace Vantor
