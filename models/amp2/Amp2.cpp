#include "models/amp2/Amp2.h"

#include <algorithm>

namespace Vantor {

Amp2::Amp2(const String& name, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<double>(1, 1, sampleRate, name, numParameters)
{
    addParameter(circuitModeIndex, String("Circuit Mode"), 0.0f, {});
    applyAllValues();
}

void Amp2::processMono(const double* input, double* output, int32_t numSamples) noexcept
{
    std::copy_n(input, numSamples, output);
}

} // namespace Vantor
