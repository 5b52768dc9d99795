#pragma once

#include "cabinet/FFTConvolver.h"

#include <cstdint>
#include <memory>

namespace Vantor {

/** Zero-latency convolution with a long response in two partition sizes: a short head block for the start of the
    response and a long tail block for the rest.

    The head convolver holds the first tail block's worth of response at the head block and runs on every call. The
    second tail block's worth runs at the head block too, one head block at a time, into a buffer that is heard one
    tail block later; the rest runs once per tail block at the tail block, on the tail block gathered before, and is
    heard two tail blocks later. Each stage is thus heard exactly when its taps are due, so the sum is the direct
    convolution with no added latency, while the long tail costs one large transform pair per tail block.

    runTailBlock convolves a whole tail block on the calling thread; finishTailBlock, called before its result is
    used, does nothing. They mark where the long convolution could be moved to another thread.

    Threads: setResponse allocates and runs on the preparing thread while nothing processes; process and reset run
    on the audio thread and allocate nothing. Only <float, 1> is built.
*/
template <typename T, int Channels>
class FFTConvolverDualBlock
{
    static_assert(Channels == 1, "only the mono convolver exists");

public:
    /** How a response is split over the stages, for owners and tests. */
    struct Split
    {
        int32_t headBlockSize = 0;    ///< partition of the head and first-tail stages, samples
        int32_t tailBlockSize = 0;    ///< partition of the tail stage, samples
        int32_t headLength = 0;       ///< response samples in the head stage
        int32_t firstTailLength = 0;  ///< response samples in the first-tail stage
        int32_t tailLength = 0;       ///< response samples in the tail stage
        int32_t tailBufferLength = 0; ///< samples in each buffer of the tail stages (0 when no tail stage exists)
    };

    /** The unit impulse at head block 64 and tail block 2048. Allocates. */
    FFTConvolverDualBlock();

    virtual ~FFTConvolverDualBlock();

    FFTConvolverDualBlock(const FFTConvolverDualBlock&) = delete;
    FFTConvolverDualBlock& operator=(const FFTConvolverDualBlock&) = delete;

    /** Loads length samples of response (copied; none trimmed) for processing blocks of up to headBlock samples, with
        the long stage at tailBlock: the head block becomes the power of two at or above the smaller of the two, the
        tail block the one at or above the larger. All history is cleared. A head or tail block of 0 or less only
        clears the history and keeps the response; a length of 0 or less (or a null response) makes the output
        silent. Preparing thread; allocates. */
    void setResponse(int32_t headBlock, int32_t tailBlock, const T* samples, int32_t length);

    /** Convolves count samples of input into output (the same buffer is fine); calls of any length, cut any way,
        give the same result. Audio thread; allocates nothing. */
    void process(const T* input, T* output, int32_t count) noexcept;

    /** Forgets every past input: the stage buffers, both positions and each convolver's whole history. Audio thread;
        allocates nothing. */
    void reset() noexcept;

    /** The current split of the response. */
    Split getSplit() const noexcept;

    /** Copies the response in force (head, first tail and tail, joined) into destination, which holds at least
        getResponseLength() samples. Preparing thread. */
    void copyResponse(T* destination) const noexcept;

    /** Samples of the response in force. */
    int32_t getResponseLength() const noexcept { return headLength + firstTailLength + tailLength; }

protected:
    /** Convolves tailBlockInput with the tail convolver into tailOutput, on the calling thread. */
    virtual void runTailBlock() noexcept;

    /** Waits until tailOutput is complete; nothing to wait for when runTailBlock runs inline. */
    virtual void finishTailBlock() noexcept {}

    /** A 16-byte-aligned block of samples with its count. Resizing to another count reallocates to that count
        rounded up to four samples, keeps the common part and zeroes the rest; 0 or less frees it. */
    struct AlignedSamples
    {
        struct Free
        {
            void operator()(T* p) const noexcept;
        };
        std::unique_ptr<T[], Free> data;
        int32_t count = 0;

        void resize(int32_t newCount);
        void clear() noexcept;
        T* get() const noexcept { return data.get(); }
    };

    FFTConvolver<T, 1> headConvolver;
    FFTConvolver<T, 1> firstTailConvolver;
    FFTConvolver<T, 1> tailConvolver;
    AlignedSamples tailInput;
    AlignedSamples firstTailOutput;
    AlignedSamples tailOutput;
    AlignedSamples firstTailReady;
    AlignedSamples tailReady;
    AlignedSamples tailBlockInput;
    int32_t headBlockSize = 64;
    int32_t tailBlockSize = 2048;
    int32_t headLength = 0;
    int32_t firstTailLength = 0;
    int32_t tailLength = 0;
    int32_t tailFill = 0;
    int32_t readyPosition = 0;
    AlignedSamples inputCopy;

private:
    void clearStageBuffers() noexcept;
    void processPiece(T* output, int32_t count) noexcept;
};

extern template class FFTConvolverDualBlock<float, 1>;

} // namespace Vantor
