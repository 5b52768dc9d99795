#pragma once

#include "dsp/SpecializedAudioProcessor.h"
#include "dsp/TemporaryBufferHolder.h"

#include <atomic>
#include <cstdint>

namespace Vantor {

/** Feeds one input to the processors in N positions and outputs the weighted sum of their outputs (the chain mixes
    its two cabinets with one per channel). Only N = 2 exists.

    Both positions process the same input: every position reads the caller's input before anything overwrites it,
    so input and output may be the same buffers. When exactly one weight is zero only the other position runs (at
    its weight); when both are zero one position runs scaled by zero, so the output is silent.

    Threads: setWeights and setProcessor may be called from the control thread while blocks run; each block reads
    the weights as one consistent pair and each position once, so a block runs entirely before or entirely after a
    change. The positions' processors are not owned: their owner keeps a replaced processor alive until the audio
    thread has finished the block in progress. Processing allocates nothing.
*/
template <typename T, int N>
class SpecializedAudioProcessorSplitterMerger : public SpecializedAudioProcessor<T>
{
    static_assert(N == 2, "the merger mixes two positions");

public:
    /** Empty positions, weights 0.5 and 0.5, scratch for 512 samples. Allocates. */
    SpecializedAudioProcessorSplitterMerger(int32_t numInputs, int32_t numOutputs, float sampleRate);

    /** Prepares processor with the merger's rate (when above 0), block size (when at least 1) and tempo (when above
        0), then places it in position 0 or 1 (other positions are ignored). The processor there before is neither
        reset nor deleted. Control thread; the preparation may allocate (in the new processor only). */
    void setProcessor(int32_t position, SpecializedAudioProcessor<T>* processor);

    /** The processor in a position, or null. */
    SpecializedAudioProcessor<T>* getProcessor(int32_t position) const noexcept;

    /** Stores both weights (linear gains) as one pair. Any thread; allocates nothing. */
    void setWeights(float weight0, float weight1) noexcept;

    float getWeight(int32_t position) const noexcept;

    /** A change of the weights moves the mix along a straight line over this time, both positions running, instead
        of jumping; 0 (the default) jumps. The first block, and the first after a reset or a new rate, take the
        weights at once. Outside processing; allocates nothing. */
    void setGlideTime(float milliseconds) noexcept;

    /** The position that runs alone: 1 when weight 0 is zero and weight 1 is not, else 0; -1 when both run. */
    int32_t getSinglePosition() const noexcept;

    float getProcessingLatency() const override;
    float getBypassLatency() const override { return 0.0f; }

protected:
    void prepareSampleRate(float rate) override;
    void prepareBlockSize(int32_t size) override;
    void resetState() noexcept override;
    void tempoChanged(float bpm) noexcept override;

    void processMono(const T* input, T* output, int32_t numSamples) noexcept override;
    void processMonoToDualMono(const T* input, T* output0, T* output1, int32_t numSamples) noexcept override;
    void processMonoToStereo(const T* input, T* output0, T* output1, int32_t numSamples) noexcept override;
    void processStereo(const T* inputL, const T* inputR, T* outputL, T* outputR, int32_t numSamples) noexcept override;
    void processStereoAlternative(const T* inputL, const T* inputR, T* outputL, T* outputR,
                                  int32_t numSamples) noexcept override;

    using SpecializedAudioProcessor<T>::processMono;
    using SpecializedAudioProcessor<T>::processMonoToDualMono;
    using SpecializedAudioProcessor<T>::processMonoToStereo;
    using SpecializedAudioProcessor<T>::processStereo;
    using SpecializedAudioProcessor<T>::processStereoAlternative;

private:
    struct Weights
    {
        float w0;
        float w1;
    };
    static_assert(std::atomic<Weights>::is_always_lock_free, "the weight pair must cross threads without a lock");

    /** Audio thread: takes the newest weights; true when they are reached, false while the mix still moves. */
    bool followWeights(Weights target) noexcept;
    Weights glideWeights(int32_t position) const noexcept;
    template <int Layout>
    void glide(const T* inputL, const T* inputR, T* outputL, T* outputR, int32_t numSamples) noexcept;
    template <int Layout>
    void merge(const T* inputL, const T* inputR, T* outputL, T* outputR, int32_t numSamples) noexcept;

    std::atomic<SpecializedAudioProcessor<T>*> positions[N] = {};
    std::atomic<Weights> weights{Weights{0.5f, 0.5f}};
    TemporaryBufferHolder<T, 4> buffers{512};
    float glideMs = 0.0f;
    int32_t glideLength = 0;
    // Audio thread only.
    bool glideStarted = false;
    int32_t glidePosition = 0;
    Weights glideFrom{0.5f, 0.5f};
    Weights glideTo{0.5f, 0.5f};
};

extern template class SpecializedAudioProcessorSplitterMerger<float, 2>;

} // namespace Vantor
