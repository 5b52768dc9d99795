/*
 * Mixes the outputs of two processors that are fed the same input. Every process entry point
 * forwards to merge, which loads the weight pair once per block and lets followWeights decide
 * whether the mix has settled or must move through glide. A settled mix runs one processor
 * straight into the caller's output when a weight is zero, otherwise both into scratch buffers
 * before the output is written. The control thread reaches the audio thread through two kinds of
 * atomics, the processor pointers and the weight pair. The glide position and its end points
 * belong to the audio thread and carry over from block to block.
 */
#include "dsp/SpecializedAudioProcessorSplitterMerger.h"

#include "dsp/LayoutEntryPoint.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace Vantor {

namespace {

// Decides at compile time whether merge and glide touch outputR at all; for Mono that pointer is
// null.
constexpr bool twoOutputs(int layout) noexcept
{
    return layout != static_cast<int>(ChannelLayout::Mono);
}

template <typename T>
void scale(T* buffer, float gain, int32_t n) noexcept
{
    const T g = static_cast<T>(gain);
    for (int32_t i = 0; i < n; ++i)
        buffer[i] *= g;
}

template <typename T>
void accumulate(T* destination, const T* source, float gain, int32_t n) noexcept
{
    const T g = static_cast<T>(gain);
    for (int32_t i = 0; i < n; ++i)
        destination[i] += g * source[i];
}

// Tolerates overlapping buffers through memmove. The n > 0 test matters because a negative count
// would turn into a huge size_t.
template <typename T>
void copy(const T* source, T* destination, int32_t n) noexcept
{
    if (n > 0 && source != destination)
        std::memmove(destination, source, static_cast<size_t>(n) * sizeof(T));
}

template <typename T>
void zero(T* destination, int32_t n) noexcept
{
    if (n > 0)
        std::memset(destination, 0, static_cast<size_t>(n) * sizeof(T));
}

} // namespace

template <typename T, int N>
SpecializedAudioProcessorSplitterMerger<T, N>::SpecializedAudioProcessorSplitterMerger(int32_t numInputs,
                                                                                       int32_t numOutputs,
                                                                                       float sampleRate)
    : SpecializedAudioProcessor<T>(numInputs, numOutputs, sampleRate)
{}

// A null processor empties the position, and merge and glide then treat it as silence. The tests
// on rate, block size and tempo keep values that have not been set yet from reaching the
// processor.
template <typename T, int N>
void SpecializedAudioProcessorSplitterMerger<T, N>::setProcessor(int32_t position,
                                                                 SpecializedAudioProcessor<T>* processor)
{
    if (position < 0 || position >= N)
        return;
    if (processor != nullptr) {
        if (this->getSampleRate() > 0.0f)
            processor->setSampleRate(this->getSampleRate());
        if (this->getBlockSize() >= 1)
            processor->setBlockSize(this->getBlockSize());
        if (this->getTempo() > 0.0f)
            processor->setTempo(this->getTempo());
    }
    // Release: the audio thread sees the processor only fully prepared.
    positions[position].store(processor, std::memory_order_release);
}

template <typename T, int N>
SpecializedAudioProcessor<T>*
SpecializedAudioProcessorSplitterMerger<T, N>::getProcessor(int32_t position) const noexcept
{
    if (position < 0 || position >= N)
        return nullptr;
    // Pairs with the release store in setProcessor, so whoever gets the pointer also sees the
    // preparation done before it was stored.
    return positions[position].load(std::memory_order_acquire);
}

template <typename T, int N>
void SpecializedAudioProcessorSplitterMerger<T, N>::setWeights(float weight0, float weight1) noexcept
{
    // Relaxed order is enough: both weights travel in one atomic value, and no other data is
    // published with them.
    weights.store(Weights{weight0, weight1}, std::memory_order_relaxed);
}

template <typename T, int N>
float SpecializedAudioProcessorSplitterMerger<T, N>::getWeight(int32_t position) const noexcept
{
    const Weights w = weights.load(std::memory_order_relaxed);
    return position == 0 ? w.w0 : position == 1 ? w.w1 : 0.0f;
}

// Answers from the stored weights, by the same rule merge uses: (0.5, 0.5) gives -1, (0, 0.7)
// gives 1, and (0, 0) gives 0. It does not look at a running glide, during which both positions
// run whatever this returns.
template <typename T, int N>
int32_t SpecializedAudioProcessorSplitterMerger<T, N>::getSinglePosition() const noexcept
{
    const Weights w = weights.load(std::memory_order_relaxed);
    if (w.w0 != 0.0f && w.w1 != 0.0f)
        return -1;
    return w.w0 == 0.0f && w.w1 != 0.0f ? 1 : 0;
}

// Position 0 alone sets the figure; when it is empty the result is 0, even if position 1 is
// filled.
template <typename T, int N>
float SpecializedAudioProcessorSplitterMerger<T, N>::getProcessingLatency() const
{
    const SpecializedAudioProcessor<T>* first = getProcessor(0);
    return first != nullptr ? first->getLatency() : 0.0f;
}

template <typename T, int N>
void SpecializedAudioProcessorSplitterMerger<T, N>::prepareSampleRate(float rate)
{
    // The glide length is held in samples, so a new rate needs it worked out again from the stored
    // milliseconds.
    setGlideTime(glideMs);
    // Makes followWeights adopt the weights at once in the next block instead of gliding from a
    // pair that belongs to the old rate.
    glideStarted = false;
    for (int p = 0; p < N; ++p)
        if (auto* processor = getProcessor(p))
            processor->setSampleRate(rate);
}

template <typename T, int N>
void SpecializedAudioProcessorSplitterMerger<T, N>::prepareBlockSize(int32_t size)
{
    // The scratch never shrinks: with a capacity of 512, a size of 128 leaves 512 and a size of
    // 1024 raises it to 1024.
    buffers.resize(std::max(size, buffers.capacity));
    for (int p = 0; p < N; ++p)
        if (auto* processor = getProcessor(p))
            processor->setBlockSize(size);
}

template <typename T, int N>
void SpecializedAudioProcessorSplitterMerger<T, N>::resetState() noexcept
{
    glideStarted = false;
    for (int p = 0; p < N; ++p)
        if (auto* processor = getProcessor(p))
            processor->reset();
}

template <typename T, int N>
void SpecializedAudioProcessorSplitterMerger<T, N>::tempoChanged(float bpm) noexcept
{
    for (int p = 0; p < N; ++p)
        if (auto* processor = getProcessor(p))
            processor->setTempo(bpm);
}

// Produces one block for one layout. The weights are loaded a single time and passed on, so a
// setWeights call in the middle of a block takes effect in the next one.
template <typename T, int N>
template <int Layout>
void SpecializedAudioProcessorSplitterMerger<T, N>::merge(const T* inputL, const T* inputR, T* outputL, T* outputR,
                                                          int32_t n) noexcept
{
    constexpr bool stereoOut = twoOutputs(Layout);
    const Weights w = weights.load(std::memory_order_relaxed);
    // followWeights updates the glide state and must run for each block, so it stands before the
    // size test, which could otherwise skip it.
    if (!followWeights(w) && n <= buffers.capacity)
        return glide<Layout>(inputL, inputR, outputL, outputR, n);
    const bool pair = w.w0 != 0.0f && w.w1 != 0.0f;

    // With one position there is nothing to add up, so it writes straight to the output and needs
    // no scratch; the block may then be longer than the scratch capacity. Weights (0, 0.7) run
    // position 1 and scale it by 0.7, while (0, 0) runs position 0 and scales it by 0.
    if (!pair) {
        const int single = w.w0 == 0.0f && w.w1 != 0.0f ? 1 : 0;
        SpecializedAudioProcessor<T>* p = getProcessor(single);
        if (p == nullptr) {
            zero(outputL, n);
            if constexpr (stereoOut)
                zero(outputR, n);
            return;
        }
        runLayoutEntryPoint<Layout>(*p, inputL, inputR, outputL, outputR, n);
        const float gain = single == 0 ? w.w0 : w.w1;
        scale(outputL, gain, n);
        if constexpr (stereoOut)
            scale(outputR, gain, n);
        return;
    }

    // Four separate buffers: 2 and 3 collect the sum, 0 and 1 take the second processor's output.
    // Nothing goes to the caller's output until both processors have read the input, which is what
    // allows in-place calls.
    T* sumL = buffers.buffers[2];
    T* sumR = buffers.buffers[3];
    T* secondL = buffers.buffers[0];
    T* secondR = buffers.buffers[1];
    SpecializedAudioProcessor<T>* first = getProcessor(0);
    SpecializedAudioProcessor<T>* second = getProcessor(1);
    // Two positions need the scratch, so a longer block becomes silence rather than writing past
    // its end.
    if (n > buffers.capacity) {
        zero(outputL, n);
        if constexpr (stereoOut)
            zero(outputR, n);
        return;
    }

    if (first != nullptr) {
        runLayoutEntryPoint<Layout>(*first, inputL, inputR, sumL, sumR, n);
        scale(sumL, w.w0, n);
        if constexpr (stereoOut)
            scale(sumR, w.w0, n);
    } else {
        // The sum buffers still hold an earlier block, so they must be cleared before the second
        // output is added.
        zero(sumL, n);
        if constexpr (stereoOut)
            zero(sumR, n);
    }
    if (second != nullptr) {
        runLayoutEntryPoint<Layout>(*second, inputL, inputR, secondL, secondR, n);
        accumulate(sumL, secondL, w.w1, n);
        if constexpr (stereoOut)
            accumulate(sumR, secondR, w.w1, n);
    }
    copy(sumL, outputL, n);
    if constexpr (stereoOut)
        copy(sumR, outputR, n);
}

// Restarts the line when the target differs from the one being approached. Exact comparison works
// because glideTo is a plain copy of an earlier target. With a glide length of 0 the first branch
// is taken in every block, so weights jump.
template <typename T, int N>
bool SpecializedAudioProcessorSplitterMerger<T, N>::followWeights(Weights target) noexcept
{
    if (glideLength <= 0 || !glideStarted) {
        glideStarted = true;
        glideFrom = glideTo = target;
        glidePosition = glideLength;
        return true;
    }
    if (target.w0 != glideTo.w0 || target.w1 != glideTo.w1) {
        // Has to come before glideTo is overwritten, since glideWeights reads it. The new line
        // starts at the pair now heard: 120 samples into a 480-sample glide from (1, 0) to (0, 1),
        // that is (0.75, 0.25).
        glideFrom = glideWeights(glidePosition);
        glideTo = target;
        glidePosition = 0;
    }
    return glidePosition >= glideLength;
}

template <typename T, int N>
typename SpecializedAudioProcessorSplitterMerger<T, N>::Weights
SpecializedAudioProcessorSplitterMerger<T, N>::glideWeights(int32_t position) const noexcept
{
    // Returns the exact target at the end, free of rounding, and keeps a glide length of 0 away
    // from the division below.
    if (position >= glideLength)
        return glideTo;
    const float t = static_cast<float>(position) / static_cast<float>(glideLength);
    return Weights{glideFrom.w0 + t * (glideTo.w0 - glideFrom.w0), glideFrom.w1 + t * (glideTo.w1 - glideFrom.w1)};
}

// Both positions run while the weights move, each weighted per sample on a straight line from the pair heard to
// the new one; a position that was silent starts at weight 0, so its stale state is never heard at once.
template <typename T, int N>
template <int Layout>
void SpecializedAudioProcessorSplitterMerger<T, N>::glide(const T* inputL, const T* inputR, T* outputL, T* outputR,
                                                          int32_t n) noexcept
{
    constexpr bool stereoOut = twoOutputs(Layout);
    T* sumL = buffers.buffers[2];
    T* sumR = buffers.buffers[3];
    T* secondL = buffers.buffers[0];
    T* secondR = buffers.buffers[1];
    SpecializedAudioProcessor<T>* first = getProcessor(0);
    SpecializedAudioProcessor<T>* second = getProcessor(1);
    if (first != nullptr)
        runLayoutEntryPoint<Layout>(*first, inputL, inputR, sumL, sumR, n);
    else {
        zero(sumL, n);
        if constexpr (stereoOut)
            zero(sumR, n);
    }
    if (second != nullptr)
        runLayoutEntryPoint<Layout>(*second, inputL, inputR, secondL, secondR, n);
    else {
        // The loop below reads these buffers unconditionally, so an empty position must supply
        // zeros in place of old samples.
        zero(secondL, n);
        if constexpr (stereoOut)
            zero(secondR, n);
    }
    for (int32_t i = 0; i < n; ++i) {
        // The index may pass the end of the glide inside a block. With length 480, position 400
        // and 128 samples, the first 80 lie on the line and the other 48 use the target.
        const Weights g = glideWeights(glidePosition + i);
        outputL[i] = static_cast<T>(g.w0) * sumL[i] + static_cast<T>(g.w1) * secondL[i];
        if constexpr (stereoOut)
            outputR[i] = static_cast<T>(g.w0) * sumR[i] + static_cast<T>(g.w1) * secondR[i];
    }
    // The clamp marks the glide as reached, so with unchanged weights the next block takes the
    // settled path in merge.
    glidePosition = std::min(glideLength, glidePosition + n);
}

template <typename T, int N>
void SpecializedAudioProcessorSplitterMerger<T, N>::setGlideTime(float milliseconds) noexcept
{
    glideMs = std::isfinite(milliseconds) && milliseconds > 0.0f ? milliseconds : 0.0f;
    // Rounds up, so any positive time at a positive rate gives at least one sample: 1 ms at 44100
    // Hz is 44.1 and becomes 45.
    glideLength = static_cast<int32_t>(std::ceil(glideMs * this->getSampleRate() / 1000.0f));
}

template <typename T, int N>
void SpecializedAudioProcessorSplitterMerger<T, N>::processMono(const T* input, T* output, int32_t n) noexcept
{
    // The literal must match the ChannelLayout numbering, because twoOutputs compares it with
    // Mono. Unused right channels are passed as null.
    merge<0>(input, nullptr, output, nullptr, n);
}

template <typename T, int N>
void SpecializedAudioProcessorSplitterMerger<T, N>::processMonoToDualMono(const T* input, T* output0, T* output1,
                                                                          int32_t n) noexcept
{
    merge<1>(input, nullptr, output0, output1, n);
}

template <typename T, int N>
void SpecializedAudioProcessorSplitterMerger<T, N>::processMonoToStereo(const T* input, T* output0, T* output1,
                                                                        int32_t n) noexcept
{
    merge<2>(input, nullptr, output0, output1, n);
}

template <typename T, int N>
void SpecializedAudioProcessorSplitterMerger<T, N>::processStereo(const T* inputL, const T* inputR, T* outputL,
                                                                  T* outputR, int32_t n) noexcept
{
    merge<3>(inputL, inputR, outputL, outputR, n);
}

template <typename T, int N>
void SpecializedAudioProcessorSplitterMerger<T, N>::processStereoAlternative(const T* inputL, const T* inputR,
                                                                             T* outputL, T* outputR, int32_t n) noexcept
{
    merge<4>(inputL, inputR, outputL, outputR, n);
}

// The member definitions live in this source file, so another sample type needs its own
// instantiation here and a matching extern declaration in the header.
template class SpecializedAudioProcessorSplitterMerger<float, 2>;

} // namespace Vantor
