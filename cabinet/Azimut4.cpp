#include "cabinet/Azimut4.h"

#include <cstring>

namespace Vantor {

namespace {

struct ParameterDeclaration
{
    const char* name;
    float minimum;
    float maximum;
    float defaultValue;
};

// Every range linear: the delay's curved range belongs to the cabinet model, which this class does not compute yet.
constexpr ParameterDeclaration declarations[Azimut4::numParameters] = {
    {"Status", 0.0f, 1.0f, 1.0f},
    {"X", -1.0f, 1.0f, 0.5f},
    {"Y", -1.0f, 1.0f, 0.5f},
    {"Z", 0.0f, 1.0f, 0.0f},
    {"W", 0.0f, 1.0f, 0.0f},
    {"Resonance", 0.0f, 1.0f, 0.0f},
    {"HPF", 10.0f, 400.0f, 0.0f},
    {"Peak 1 Status", 0.0f, 1.0f, 1.0f},
    {"Peak 1 Freq", 40.0f, 4000.0f, 0.5f},
    {"Peak 1 Gain", -18.0f, 18.0f, 0.5f},
    {"Peak 1 Q", 0.1f, 20.0f, 0.045f},
    {"Peak 2 Status", 0.0f, 1.0f, 1.0f},
    {"Peak 2 Freq", 1000.0f, 10000.0f, 0.5f},
    {"Peak 2 Gain", -18.0f, 18.0f, 0.5f},
    {"Peak 2 Q", 0.1f, 20.0f, 0.045f},
    {"Peak 3 Status", 0.0f, 1.0f, 1.0f},
    {"Peak 3 Freq", 4000.0f, 22000.0f, 0.5f},
    {"Peak 3 Gain", -18.0f, 18.0f, 0.5f},
    {"Peak 3 Q", 0.1f, 20.0f, 0.045f},
    {"LPF", 6000.0f, 22050.0f, 1.0f},
    {"Delay", 0.0f, 20.0f, 0.0f},
    {"Phase", 0.0f, 1.0f, 0.0f},
    {"Level", -18.0f, 18.0f, 0.5f},
    {"Panning", 0.0f, 1.0f, 0.5f},
    {"Late Reflections", 0.0f, 1.0f, 0.0f},
};

} // namespace

Azimut4::Azimut4(const RadialIR4DCabinetProcessor::IRHandler* irHandler, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<float>(1, 2, sampleRate, String("Azimut4"), numParameters),
      handler(irHandler)
{
    for (int32_t i = 0; i < numParameters; ++i) {
        const ParameterDeclaration& d = declarations[i];
        addParameter(i, String(d.name), d.defaultValue, {d.minimum, d.maximum, 0, 0.0f, 0.0f, true, true});
    }
    applyAllValues();
}

void Azimut4::setIRHandler(const RadialIR4DCabinetProcessor::IRHandler* irHandler) noexcept
{
    handler.store(irHandler, std::memory_order_relaxed);
}

void Azimut4::processMono(const float* input, float* output, int32_t numSamples) noexcept
{
    if (numSamples > 0 && input != output)
        std::memmove(output, input, static_cast<size_t>(numSamples) * sizeof(float));
}

} // namespace Vantor
