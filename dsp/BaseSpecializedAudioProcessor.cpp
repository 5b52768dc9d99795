/*
 * Owns the per-channel conversion buffers and grows them on demand. A block size enters through
 * setBlockSize and is rounded up to a power of two in resizeScratchBuffers, which replaces the
 * buffers of both vectors through makeBuffer. Added channels take the length already reached, so
 * scratchLength is the state that keeps both growth paths consistent.
 */
#include "dsp/BaseSpecializedAudioProcessor.h"

#include <cstring>
#include <new>

namespace Vantor {

namespace {

constexpr std::size_t scratchAlignment = 16;

// Fills every bit below the highest set bit of size - 1 and adds one: the smallest power of two at or above size.
int32_t nextPowerOfTwo(int32_t size) noexcept
{
    // Subtracting one first keeps exact powers unchanged: 512 becomes 511 and returns 512, while
    // 513 becomes 512, fills to 1023 and returns 1024.
    uint32_t v = static_cast<uint32_t>(size - 1);
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return static_cast<int32_t>(v + 1);
}

} // namespace

// Memory from the aligned operator new must go back through the delete form with the same
// alignment, so the default deleter would not do.
template <typename T>
void BaseSpecializedAudioProcessor<T>::AlignedDelete::operator()(T* p) const noexcept
{
    ::operator delete (p, std::align_val_t{scratchAlignment});
}

template <typename T>
typename BaseSpecializedAudioProcessor<T>::ScratchBuffer BaseSpecializedAudioProcessor<T>::makeBuffer(int32_t length)
{
    if (length <= 0)
        return ScratchBuffer();
    // Rounds the byte count up to a multiple of 16: five floats take 20 bytes and get 32.
    const std::size_t bytes =
        (static_cast<std::size_t>(length) * sizeof(T) + scratchAlignment - 1) / scratchAlignment * scratchAlignment;
    void* memory = ::operator new (bytes, std::align_val_t{scratchAlignment});
    std::memset(memory, 0, bytes);
    return ScratchBuffer(static_cast<T*>(memory));
}

template <typename T>
BaseSpecializedAudioProcessor<T>::BaseSpecializedAudioProcessor(int32_t numIn, int32_t numOut, float rate)
    : AudioProcessor(numIn, numOut, rate), inputScratch(static_cast<std::size_t>(getNumInputs())),
      outputScratch(static_cast<std::size_t>(getNumOutputs()))
{}

template <typename T>
BaseSpecializedAudioProcessor<T>::~BaseSpecializedAudioProcessor() = default;

template <typename T>
void BaseSpecializedAudioProcessor<T>::setBlockSize(int32_t size)
{
    if (size <= 0)
        return;
    resizeScratchBuffers(size);
    AudioProcessor::setBlockSize(size);
}

template <typename T>
void BaseSpecializedAudioProcessor<T>::resizeScratchBuffers(int32_t size)
{
    // Above 2^30 the next power of two would be 2^31, which int32_t cannot hold.
    if (size <= 0 || size > (1 << 30))
        return;
    const int32_t length = nextPowerOfTwo(size);
    if (length <= scratchLength)
        return;
    for (auto& buffer : inputScratch)
        buffer = makeBuffer(length);
    for (auto& buffer : outputScratch)
        buffer = makeBuffer(length);
    // Stored last, so if an allocation throws part-way, the old length is still one that every
    // buffer holds.
    scratchLength = length;
}

template <typename T>
void BaseSpecializedAudioProcessor<T>::allocateInputScratch(int32_t channels)
{
    // Before the first block size scratchLength is 0 and the new entries stay empty until
    // resizeScratchBuffers fills them.
    while (static_cast<int32_t>(inputScratch.size()) < channels)
        inputScratch.push_back(makeBuffer(scratchLength));
}

template <typename T>
void BaseSpecializedAudioProcessor<T>::allocateOutputScratch(int32_t channels)
{
    while (static_cast<int32_t>(outputScratch.size()) < channels)
        outputScratch.push_back(makeBuffer(scratchLength));
}

template class BaseSpecializedAudioProcessor<double>;
template class BaseSpecializedAudioProcessor<float>;

} // namespace Vantor
