/*
 * Scales and offsets samples and counts blocks and resets, so a test can tell from the output and
 * the counters what was run. Parameter values arrive through applyParameterValue, which stores the
 * gain in an atomic or switches the processing mode. The stereo and splitting forms are both built
 * on processMono, which reads that atomic.
 */
#pragma once

#include "dsp/ProgrammableSpecializedAudioProcessor.h"

#include <atomic>
#include <cstdint>

namespace Vantor::testing {

/** A programmable processor whose output shows who ran: output = input x gain + offset. Parameter 0 is the gain
    (the normalised value itself), parameter 1 bypasses it above one half. With splits set it supports mono to
    stereo and writes the left result and its negation. Its latency is configurable. */
template <typename T>
class GainProcessor : public ProgrammableSpecializedAudioProcessor<T>
{
public:
    GainProcessor(float gain, bool splits = false, float latency = 0.0f, int32_t channels = 2)
        : ProgrammableSpecializedAudioProcessor<T>(channels, channels, 44100.0f, "Gain", 2), splitsToStereo(splits),
          latencySamples(latency)
    {
        this->addParameter(0, "Gain", gain, ParameterRange<float>{});
        this->addParameter(1, "Bypass", 0.0f, ParameterRange<float>{});
        // Must run in this constructor's body: gainValue exists by now and virtual calls reach
        // this class's applyParameterValue, which they could not do from the base constructor.
        this->applyAllValues();
    }

    bool getLayoutSupport(int32_t layout) const override
    {
        // Refused before the base class is asked; with splits set the base class still decides.
        if (layout == static_cast<int32_t>(ChannelLayout::MonoToStereo) && !splitsToStereo)
            return false;
        return AudioProcessor::getLayoutSupport(layout);
    }

    float getProcessingLatency() const override { return latencySamples; }

    // A bypass value of exactly 0.5 stays active, and an index other than 0 or 1 is ignored.
    void applyParameterValue(int index, float value) noexcept override
    {
        if (index == 0)
            gainValue.store(value, std::memory_order_relaxed);
        else if (index == 1)
            this->setProcessingMode(value > 0.5f ? ProcessingMode::Bypassed : ProcessingMode::Active);
    }

    // Not atomic, unlike the gain, so set it before another thread starts processing.
    T offset = 0;
    std::atomic<int> blocks{0};
    std::atomic<int> resets{0};

protected:
    void resetState() noexcept override { resets.fetch_add(1, std::memory_order_relaxed); }

    void processMono(const T* input, T* output, int32_t n) noexcept override
    {
        blocks.fetch_add(1, std::memory_order_relaxed);
        // Read once per call, so all samples of that call get the same gain.
        const T g = static_cast<T>(gainValue.load(std::memory_order_relaxed));
        for (int32_t i = 0; i < n; ++i)
            output[i] = input[i] * g + offset;
    }

    void processMonoToStereo(const T* input, T* output0, T* output1, int32_t n) noexcept override
    {
        // output0 must be complete before it is negated. Input 1 with gain 0.5 and offset 0.25
        // gives 0.75 and -0.75, so the offset changes sign too.
        processMono(input, output0, n);
        for (int32_t i = 0; i < n; ++i)
            output1[i] = -output0[i];
    }

    void processStereo(const T* inputL, const T* inputR, T* outputL, T* outputR, int32_t n) noexcept override
    {
        processMono(inputL, outputL, n);
        processMono(inputR, outputR, n);
        // The two mono calls added 2; taking 1 back leaves one count per stereo block.
        blocks.fetch_sub(1, std::memory_order_relaxed);
    }

    using ProgrammableSpecializedAudioProcessor<T>::processMono;
    using ProgrammableSpecializedAudioProcessor<T>::processMonoToStereo;
    using ProgrammableSpecializedAudioProcessor<T>::processStereo;

private:
    bool splitsToStereo;
    float latencySamples;
    std::atomic<float> gainValue{1.0f};
};

} // namespace Vantor::testing
