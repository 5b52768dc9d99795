/*
 * Runs one channel through a compressor keyed by its own input, then scales the result by a
 * make-up factor. applyParameterValue turns normalised values into plain units and passes them to
 * the compressor, the processing mode or the atomic make-up factor. processMono reads that factor
 * once per block and glides towards it, so a change made during a block is heard from the next
 * one.
 */
#include "models/pedals_effects/SimpleCompressor.h"

#include "dsp/ControlValue.h"

#include <cmath>

namespace Vantor {

SimpleCompressor::SimpleCompressor(const String& name, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<double>(1, 1, sampleRate, name, numParameters), compressor(sampleRate)
{
    addParameter(status, String("Status"), 1.0f, {0.0f, 1.0f});
    addParameter(threshold, String("Threshold"), 1.0f, {-24.0f, 6.0f});
    addParameter(ratio, String("Ratio"), 0.5f, {1.0f, 4.0f});
    addParameter(attack, String("Attack"), 1.0f, {1.0f, 20.0f});
    addParameter(release, String("Release"), 1.0f, {50.0f, 500.0f});
    addParameter(makeupGain, String("Makeup Gain"), 0.5f, {-18.0f, 18.0f});
    // Must follow the registrations, since applyParameterValue looks up each range; the default
    // ratio of 0.5 becomes 2.5, a slope of 0.4.
    applyAllValues();
}

void SimpleCompressor::applyParameterValue(int index, float value) noexcept
{
    const float plain = getParameterRange(index).toPlain(ControlValue::clampNormalised(value));
    switch (index) {
    case status:
        setProcessingMode(ControlValue::isSwitchOn(value) ? ProcessingMode::Active : ProcessingMode::Bypassed);
        break;
    case threshold:
        compressor.setThreshold(static_cast<double>(plain));
        break;
    case ratio:
        // The clamped ratio is at least 1, so this never divides by zero; ratios 1 to 4 give
        // slopes 1 to 0.25.
        compressor.setSlope(static_cast<double>(1.0f / plain));
        break;
    case attack:
        compressor.setAttackTime(static_cast<double>(plain));
        break;
    case release:
        compressor.setReleaseTime(static_cast<double>(plain));
        break;
    case makeupGain:
        // Decibels to amplitude: 18 dB gives 10^0.9, about 7.94.
        makeup.store(static_cast<double>(std::pow(10.0f, plain * 0.05f)), std::memory_order_relaxed);
        break;
    default:
        break;
    }
}

void SimpleCompressor::prepareSampleRate(float rate)
{
    compressor.setSampleRate(rate);
}

void SimpleCompressor::resetState() noexcept
{
    compressor.reset();
    // From rest the make-up gain stands at its value at once.
    makeupGlide = LinearGainGlide{};
}

void SimpleCompressor::processMono(const double* input, double* output, int32_t numSamples) noexcept
{
    // Each input sample is read before its output is written, which lets both pointers name one
    // buffer.
    for (int32_t i = 0; i < numSamples; ++i)
        output[i] = compressor.processSample(input[i], input[i]);
    // A host sweeping "Makeup Gain" hears a volume move, not a step per block; at rest the bare product.
    makeupGlide.retarget(static_cast<float>(makeup.load(std::memory_order_relaxed)), numSamples,
                         static_cast<int32_t>(getSampleRate() * levelGlideSeconds));
    makeupGlide.apply(output, numSamples);
}

} // namespace Vantor
