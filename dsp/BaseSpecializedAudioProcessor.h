#pragma once

#include "dsp/AudioProcessor.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Vantor {

/** A processor that computes in one precision T (double or float) and keeps one conversion buffer per input and per
    output channel for blocks that arrive in the other precision.

    Every buffer is 16-byte aligned, zero-filled when created and holds scratchLength samples, a power of two at or
    above the largest block size set so far; buffers never shrink. They are created by the first setBlockSize and
    grown by later block sizes and channel counts, never while processing.
*/
template <typename T>
class BaseSpecializedAudioProcessor : public AudioProcessor
{
public:
    /** Creates the processor with one (still empty) conversion entry per channel. Allocates the entries. */
    BaseSpecializedAudioProcessor(int32_t numInputs, int32_t numOutputs, float sampleRate);

    ~BaseSpecializedAudioProcessor() override;

    /** Ignores sizes of 0 or less; otherwise grows the conversion buffers for size (also when the size is unchanged)
        and then sets the block size as AudioProcessor does. Allocates; never while processing. */
    void setBlockSize(int32_t size) override;

    /** Grows every conversion buffer to the next power of two at or above size; smaller sizes change nothing. The old
        contents are not kept. Allocates. */
    void resizeScratchBuffers(int32_t size);

    /** Samples per conversion buffer: 0 until the first block size, then a power of two. */
    int32_t getScratchLength() const noexcept { return scratchLength; }

protected:
    struct AlignedDelete
    {
        void operator()(T* p) const noexcept;
    };
    using ScratchBuffer = std::unique_ptr<T[], AlignedDelete>;

    /** Adds input conversion entries up to channels (never removes any), each with a buffer of the current length. */
    void allocateInputScratch(int32_t channels) override;

    /** The output twin of allocateInputScratch. */
    void allocateOutputScratch(int32_t channels) override;

    /** Converts the layout's inputs into the scratch buffers, runs the installed routine of precision T for layout
        Layout on them and converts the results back into outputs. Without scratch buffers for the layout's channels or
        with more samples than they hold, the outputs are set to silence instead. Audio thread; allocates nothing. */
    template <int Layout, typename Other>
    void processConverted(const Other* const* inputs, Other* const* outputs, int32_t numSamples) noexcept;

    std::vector<ScratchBuffer> inputScratch;
    std::vector<ScratchBuffer> outputScratch;
    int32_t scratchLength = 0;

private:
    static ScratchBuffer makeBuffer(int32_t length);
};

extern template class BaseSpecializedAudioProcessor<double>;
extern template class BaseSpecializedAudioProcessor<float>;

} // namespace Vantor
