#pragma once

#include "cabinet/VelvetNoiseFFTConvolver.h"
#include "dsp/ProgrammableSpecializedAudioProcessor.h"
#include "dsp/TemporaryBufferHolder.h"

#include <atomic>
#include <cstdint>

namespace Vantor {

/** Late reflections for one channel: the input convolved with a 400 ms velvet-noise response (16000 pulses per
    second, decay 0.23 of the length, seed 1), scaled by the wet level, plus the input scaled by the dry level.

    Parameters (3, all 0..1 linear): "Status" (at 0.5 or above active, below bypassed), "Dry Level" (default 1) and
    "Wet Level" (default 0.5), each the gain itself.

    Threads: blocks and resets on the audio thread (allocation-free); the gains are relaxed atomics written by any
    parameter thread; rate and block size, and a new response through getGenerator and generate, on the preparing
    thread while nothing processes (they allocate). Zero latency; processing in place allowed. Only <float> is built.
*/
template <typename T>
class VelvetNoiseReverbProcessor : public ProgrammableSpecializedAudioProcessor<T>
{
public:
    static constexpr int32_t statusIndex = 0;
    static constexpr int32_t dryLevelIndex = 1;
    static constexpr int32_t wetLevelIndex = 2;
    static constexpr int32_t numParameters = 3;

    /** One input and one output at sampleRate (Hz) with the response generated. Allocates. */
    VelvetNoiseReverbProcessor(const String& name, float sampleRate);

    ~VelvetNoiseReverbProcessor() override;

    /** The response generator: its settings may be written, then generate called, while nothing processes. */
    VelvetNoiseFFTConvolver<T>& getGenerator() noexcept { return generator; }
    const VelvetNoiseFFTConvolver<T>& getGenerator() const noexcept { return generator; }

    /** The gains in force. Any thread. */
    float getDryGain() const noexcept { return dryGain.load(std::memory_order_relaxed); }
    float getWetGain() const noexcept { return wetGain.load(std::memory_order_relaxed); }

protected:
    /** wetGain x (input convolved with the response) + dryGain x input. Audio thread; allocates nothing. */
    void processMono(const T* input, T* output, int32_t numSamples) noexcept override;
    using ProgrammableSpecializedAudioProcessor<T>::processMono;

    void applyParameterValue(int index, float value) noexcept override;

    /** Generates the response for the new rate. */
    void prepareSampleRate(float rate) override;

    /** Re-partitions the response with the size as head block and grows the dry copy. */
    void prepareBlockSize(int32_t size) override;

    /** Forgets every past input, so the next output depends on the next input only. */
    void resetState() noexcept override;

private:
    VelvetNoiseFFTConvolver<T> generator;
    std::atomic<float> dryGain{1.0f};
    std::atomic<float> wetGain{0.5f};
    TemporaryBufferHolder<T, 1> dryCopy;
};

extern template class VelvetNoiseReverbProcessor<float>;

} // namespace Vantor
