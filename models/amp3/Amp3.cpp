#include "models/amp3/Amp3.h"

#include <algorithm>

namespace Vantor {

Amp3::Amp3(const String& name, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<double>(1, 1, sampleRate, name, numParameters)
{
    addParameter(circuitModeIndex, String("Circuit Mode"), 0.0f, {});
    applyAllValues();
}

void Amp3::processMono(const double* input, double* output, int32_t numSamples) noexcept
{
    std::copy_n(input, numSamples, output);
}

} // namespace Vantor
