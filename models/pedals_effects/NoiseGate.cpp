/*
 * Maps four normalised parameters onto one mono gate and runs it sample by sample. Status selects
 * the processing mode, while the other three go to the gate in plain units.
 */
#include "models/pedals_effects/NoiseGate.h"

#include "dsp/ControlValue.h"

namespace Vantor {

NoiseGate::NoiseGate(const String& name, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<double>(1, 1, sampleRate, name, numParameters), gate(sampleRate)
{
    addParameter(status, String("Status"), 1.0f, {0.0f, 1.0f});
    addParameter(threshold, String("Threshold"), 0.4f, {-90.0f, 0.0f});
    addParameter(attack, String("Attack"), 0.1f, {0.01f, 50.0f});
    addParameter(decay, String("Decay"), 0.25f, {1.0f, 200.0f});
}

// The switch test takes the raw value, the other cases the clamped one converted through the
// parameter's range: 0.5 gives -45 dB for Threshold and 100.5 ms for Decay, which sets the gate's
// release time.
void NoiseGate::applyParameterValue(int index, float value) noexcept
{
    const float normalised = ControlValue::clampNormalised(value);
    const double plain = static_cast<double>(getParameterRange(index).toPlain(normalised));
    switch (index) {
    case status:
        setProcessingMode(ControlValue::isSwitchOn(value) ? ProcessingMode::Active : ProcessingMode::Bypassed);
        break;
    case threshold:
        gate.setThreshold(plain);
        break;
    case attack:
        gate.setAttackTime(plain);
        break;
    case decay:
        gate.setReleaseTime(plain);
        break;
    default:
        break;
    }
}

void NoiseGate::prepareSampleRate(float rate)
{
    gate.setSampleRate(rate);
}

void NoiseGate::resetState() noexcept
{
    gate.reset();
}

void NoiseGate::processMono(const double* input, double* output, int32_t numSamples) noexcept
{
    // Samples go through in order, since the gate carries state between them.
    for (int32_t i = 0; i < numSamples; ++i)
        output[i] = gate.processSample(input[i]);
}

} // namespace Vantor
