#include "models/pedals_effects/SimpleCompressor.h"

#include "models/pedals_effects/ScaffoldParameters.h"

#include <algorithm>

namespace Vantor {

namespace {

const ScaffoldParameter parameters[] = {
    {0, "Status", 1.0f, {}},
    {1, "Threshold", 0.5f, {-24.0f, 6.0f}},
    {2, "Ratio", 0.5f, {1.0f, 4.0f}},
    {3, "Attack", 0.5f, {1.0f, 20.0f}},
    {4, "Release", 0.5f, {50.0f, 500.0f}},
    {5, "Makeup Gain", 0.5f, {-18.0f, 18.0f}},
};

} // namespace

SimpleCompressor::SimpleCompressor(const String& name, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<double>(1, 1, sampleRate, name, numParameters)
{
    declareScaffoldParameters(*this, parameters);
    applyAllValues();
}

void SimpleCompressor::processMono(const double* input, double* output, int32_t numSamples) noexcept
{
    std::copy_n(input, numSamples, output);
}

} // namespace Vantor
