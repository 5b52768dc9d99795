/*
 * Cuts a long response over three convolvers and sums their outputs so that each tap is heard on
 * time. Loading splits the response at one and two tail blocks. process runs the head stage at
 * once, then processPiece adds what the two later stages finished earlier and gathers input for
 * their next run. tailFill and readyPosition advance together through one tail block, and the
 * output and ready buffers swap at its end. A stage length of zero switches that stage off.
 */
#include "cabinet/FFTConvolverDualBlock.h"

#include <algorithm>
#include <new>
#include <utility>

namespace Vantor {

namespace {

int32_t powerOfTwoAtOrAbove(int32_t n) noexcept
{
    int32_t p = 1;
    // The bound stops the doubling at 2^30, since one more step would overflow int32_t. 100 gives
    // 128, 128 stays 128, and 0 or less gives 1.
    while (p < n && p < (1 << 30))
        p *= 2;
    return p;
}

// Stage responses are kept whole: the velvet noise has zeros anywhere, and a trimmed stage would shift nothing but
// still lose taps at its end.
template <typename T>
void loadResponse(FFTConvolver<T, 1>& convolver, const T* samples, int32_t length, int32_t partition)
{
    // A response enters a convolver only through its constructor, and assignment is deleted, hence
    // the temporary and copyFrom. No magnitude is strictly below a threshold of zero, so nothing
    // is trimmed.
    const FFTConvolver<T, 1> built(samples, length, partition, T(0));
    convolver.copyFrom(built);
}

} // namespace

// Memory from the aligned new[] has to be released with the same alignment, so the 16 here must
// match the one in resize.
template <typename T, int Channels>
void FFTConvolverDualBlock<T, Channels>::AlignedSamples::Free::operator()(T* p) const noexcept
{
    ::operator delete[](p, std::align_val_t(16));
}

template <typename T, int Channels>
void FFTConvolverDualBlock<T, Channels>::AlignedSamples::resize(int32_t newCount)
{
    if (newCount <= 0) {
        data.reset();
        count = 0;
        return;
    }
    // An equal count leaves the old samples in place; setResponse therefore clears the stage
    // buffers after resizing them.
    if (newCount == count)
        return;
    // Rounds up to a multiple of four: 5 becomes 8, 8 stays 8. The extra samples are zeroed but
    // lie outside count.
    const size_t rounded = (static_cast<size_t>(newCount) + 3) / 4 * 4;
    T* memory = static_cast<T*>(::operator new[](rounded * sizeof(T), std::align_val_t(16)));
    std::fill(memory, memory + rounded, T(0));
    if (data != nullptr)
        std::copy(data.get(), data.get() + std::min(count, newCount), memory);
    data.reset(memory);
    count = newCount;
}

template <typename T, int Channels>
void FFTConvolverDualBlock<T, Channels>::AlignedSamples::clear() noexcept
{
    if (data != nullptr)
        std::fill(data.get(), data.get() + count, T(0));
}

template <typename T, int Channels>
FFTConvolverDualBlock<T, Channels>::FFTConvolverDualBlock()
{
    inputCopy.resize(64);
    setResponse(64, 2048, unitImpulse.data(), unitImpulseLength);
}

template <typename T, int Channels>
FFTConvolverDualBlock<T, Channels>::~FFTConvolverDualBlock() = default;

template <typename T, int Channels>
void FFTConvolverDualBlock<T, Channels>::clearStageBuffers() noexcept
{
    for (AlignedSamples* buffer :
         {&tailInput, &firstTailOutput, &tailOutput, &firstTailReady, &tailReady, &tailBlockInput})
        buffer->clear();
    tailFill = 0;
    readyPosition = 0;
}

template <typename T, int Channels>
void FFTConvolverDualBlock<T, Channels>::reset() noexcept
{
    clearStageBuffers();
    headConvolver.clearHistory();
    firstTailConvolver.clearHistory();
    tailConvolver.clearHistory();
}

template <typename T, int Channels>
void FFTConvolverDualBlock<T, Channels>::setResponse(int32_t headBlock, int32_t tailBlock, const T* samples,
                                                     int32_t length)
{
    reset();
    if (headBlock <= 0 || tailBlock <= 0)
        return;
    // Both sizes are powers of two with the head no larger than the tail, so head blocks divide a
    // tail block evenly. processPiece relies on this to finish a head block exactly where the tail
    // block ends.
    headBlockSize = powerOfTwoAtOrAbove(std::min(headBlock, tailBlock));
    tailBlockSize = powerOfTwoAtOrAbove(std::max(headBlock, tailBlock));
    const int32_t n = samples != nullptr ? std::max(length, 0) : 0;

    headLength = std::min(n, tailBlockSize);
    // An empty response would load the unit impulse and pass the input through, so an empty stage
    // is not loaded. It keeps its former response, and its zero length stops that from being run
    // or copied out.
    if (headLength > 0)
        loadResponse(headConvolver, samples, headLength, headBlockSize);
    // Grows only. A head block of 4096 with a tail block of 512 gives a head partition of 512, yet
    // 4096 samples still pass in one chunk.
    if (inputCopy.count < std::max(headBlock, headBlockSize))
        inputCopy.resize(std::max(headBlock, headBlockSize));

    // With a tail block of 2048, 5000 samples split into 2048, 2048 and 904, while 3000 split into
    // 2048, 952 and 0.
    firstTailLength = n > headLength ? std::min(n - headLength, headLength) : 0;
    if (firstTailLength > 0)
        loadResponse(firstTailConvolver, samples + headLength, firstTailLength, headBlockSize);
    firstTailOutput.resize(firstTailLength > 0 ? tailBlockSize : 0);
    firstTailReady.resize(firstTailLength > 0 ? tailBlockSize : 0);

    tailLength = n - headLength - firstTailLength;
    if (tailLength > 0)
        loadResponse(tailConvolver, samples + headLength + firstTailLength, tailLength, tailBlockSize);
    tailOutput.resize(tailLength > 0 ? tailBlockSize : 0);
    tailReady.resize(tailLength > 0 ? tailBlockSize : 0);
    tailBlockInput.resize(tailLength > 0 ? tailBlockSize : 0);

    tailInput.resize(firstTailLength > 0 || tailLength > 0 ? tailBlockSize : 0);
    clearStageBuffers();
}

template <typename T, int Channels>
void FFTConvolverDualBlock<T, Channels>::process(const T* input, T* output, int32_t count) noexcept
{
    while (count > 0) {
        // inputCopy has a count above zero from construction on; at zero this loop would never
        // advance.
        const int32_t chunk = std::min(count, inputCopy.count);
        // The head convolver may write over the input (in-place calls), and the tail stages still need it.
        std::copy(input, input + chunk, inputCopy.get());
        if (headLength > 0)
            headConvolver.process(input, output, chunk);
        else
            std::fill(output, output + chunk, T(0));
        if (firstTailLength > 0 || tailLength > 0)
            processPiece(output, chunk);
        input += chunk;
        output += chunk;
        count -= chunk;
    }
}

template <typename T, int Channels>
void FFTConvolverDualBlock<T, Channels>::processPiece(T* output, int32_t count) noexcept
{
    const T* const copied = inputCopy.get();
    for (int32_t done = 0; done < count;) {
        // A piece ends at the next head-block boundary at the latest: with a head block of 64 and
        // tailFill at 100, it takes at most 28 samples.
        const int32_t piece = std::min(count - done, headBlockSize - tailFill % headBlockSize);
        T* const out = output + done;
        if (firstTailLength > 0) {
            const T* const ready = firstTailReady.get() + readyPosition;
            for (int32_t k = 0; k < piece; ++k)
                out[k] += ready[k];
        }
        if (tailLength > 0) {
            const T* const ready = tailReady.get() + readyPosition;
            for (int32_t k = 0; k < piece; ++k)
                out[k] += ready[k];
        }
        readyPosition += piece;
        std::copy(copied + done, copied + done + piece, tailInput.get() + tailFill);
        tailFill += piece;

        // Running one head block at a time spreads this stage's work over the tail block. The swap
        // waits for the last of them, so a partly filled buffer is never heard.
        if (firstTailLength > 0 && tailFill % headBlockSize == 0) {
            const int32_t start = tailFill - headBlockSize;
            firstTailConvolver.process(tailInput.get() + start, firstTailOutput.get() + start, headBlockSize);
            if (tailFill == tailBlockSize)
                std::swap(firstTailOutput, firstTailReady);
        }
        // tailOutput still holds the result for the previous tail block, so it must be complete
        // and swapped out before runTailBlock overwrites it. Input gathered in tail block 0 is
        // convolved at its end, swapped in at the end of block 1 and heard in block 2.
        if (tailLength > 0 && tailFill == tailBlockSize) {
            finishTailBlock();
            std::swap(tailReady, tailOutput);
            // The next piece starts refilling tailInput, so the long convolution reads its own
            // copy, which stays unchanged until another tail block is full.
            std::copy(tailInput.get(), tailInput.get() + tailBlockSize, tailBlockInput.get());
            runTailBlock();
        }
        if (tailFill == tailBlockSize) {
            tailFill = 0;
            readyPosition = 0;
        }
        done += piece;
    }
}

template <typename T, int Channels>
void FFTConvolverDualBlock<T, Channels>::runTailBlock() noexcept
{
    tailConvolver.process(tailBlockInput.get(), tailOutput.get(), tailBlockSize);
}

template <typename T, int Channels>
typename FFTConvolverDualBlock<T, Channels>::Split FFTConvolverDualBlock<T, Channels>::getSplit() const noexcept
{
    return {headBlockSize, tailBlockSize, headLength, firstTailLength, tailLength, tailInput.count};
}

template <typename T, int Channels>
void FFTConvolverDualBlock<T, Channels>::copyResponse(T* destination) const noexcept
{
    const std::pair<const FFTConvolver<T, 1>*, int32_t> stages[3] = {
        {&headConvolver, headLength}, {&firstTailConvolver, firstTailLength}, {&tailConvolver, tailLength}};
    for (const auto& [convolver, stageLength] : stages) {
        if (stageLength > 0)
            std::copy(convolver->getImpulseResponse(), convolver->getImpulseResponse() + stageLength, destination);
        destination += stageLength;
    }
}

template class FFTConvolverDualBlock<float, 1>;

} // namespace Vantor
