#include "models/amp1/Amp1.h"

#include <algorithm>

namespace Vantor {

namespace {

struct Declaration
{
    const char* name;
    float defaultValue;
};

constexpr Declaration declarations[Amp1::numParameters] = {
    {"Status", 1.0f},        {"Channel", 1.0f},       {"Input Mode", 1.0f},        {"Rhythm Pre Gain", 0.5f},
    {"Rhythm Bright", 0.0f}, {"Rhythm Crunch", 1.0f}, {"Lead Pre Gain", 0.5f},     {"Low", 0.5f},
    {"Mid", 0.5f},           {"High", 0.5f},          {"Rhythm Post Gain", 0.25f}, {"Lead Post Gain", 0.25f},
    {"Presence", 0.5f},      {"Resonance", 0.5f},     {"Circuit Mode", 0.0f},      {"Load Mix", 1.0f},
};

} // namespace

Amp1::Amp1(const String& name, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<double>(1, 1, sampleRate, name, numParameters)
{
    for (int32_t index = 0; index < numParameters; ++index)
        addParameter(index, String(declarations[index].name), declarations[index].defaultValue, {});
    applyAllValues();
}

void Amp1::processMono(const double* input, double* output, int32_t numSamples) noexcept
{
    std::copy_n(input, numSamples, output);
}

} // namespace Vantor
