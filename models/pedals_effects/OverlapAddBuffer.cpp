/*
 * Keeps the sliding input history and the overlapping output tails of a frame-by-frame transform.
 * For each hop a caller pushes new input, fills the frame output from the history, then calls
 * overlapAdd to collect finished samples. All three arrays depend on the geometry that resize
 * stores.
 */
#include "models/pedals_effects/OverlapAddBuffer.h"

#include <algorithm>
#include <new>

namespace Vantor {

template <typename T, typename Allocator>
OverlapAddBuffer<T, Allocator>::OverlapAddBuffer()
{
    resize(1024, 512, 1);
}

template <typename T, typename Allocator>
void OverlapAddBuffer<T, Allocator>::grow(HeapBlock<T, Allocator>& block, std::int64_t required)
{
    if (required <= block.size())
        return;
    HeapBlock<T, Allocator> fresh(required);
    if (fresh.data() == nullptr)
        throw std::bad_alloc();
    // The old block is replaced only after the allocation has succeeded, and its contents are not
    // carried over.
    block = std::move(fresh);
}

template <typename T, typename Allocator>
void OverlapAddBuffer<T, Allocator>::resize(int32_t newFrameLength, int32_t newHop, int32_t newZeroPadding)
{
    newFrameLength = std::max<int32_t>(newFrameLength, 1);
    newHop = std::clamp<int32_t>(newHop, 1, newFrameLength);
    newZeroPadding = std::max<int32_t>(newZeroPadding, 1);
    grow(historyBlock, newFrameLength);
    // Widened before multiplying, so a large frame times its padding cannot overflow 32 bits.
    grow(frameOutputBlock, static_cast<std::int64_t>(newFrameLength) * newZeroPadding);
    grow(accumulatorBlock, newFrameLength - newHop);
    // Stored after all growth, so a throw leaves the old geometry with arrays still large enough
    // for it.
    frameLength = newFrameLength;
    hop = newHop;
    zeroPadding = newZeroPadding;
}

template <typename T, typename Allocator>
void OverlapAddBuffer<T, Allocator>::clear() noexcept
{
    std::fill(historyBlock.data(), historyBlock.data() + historyBlock.size(), T(0));
    std::fill(frameOutputBlock.data(), frameOutputBlock.data() + frameOutputBlock.size(), T(0));
    std::fill(accumulatorBlock.data(), accumulatorBlock.data() + accumulatorBlock.size(), T(0));
}

template <typename T, typename Allocator>
void OverlapAddBuffer<T, Allocator>::pushHistory(const T* chunk) noexcept
{
    T* samples = historyBlock.data();
    // The ranges may overlap; a forward copy is valid because the destination starts before the
    // source.
    std::copy(samples + hop, samples + frameLength, samples);
    std::copy(chunk, chunk + hop, samples + frameLength - hop);
}

template <typename T, typename Allocator>
void OverlapAddBuffer<T, Allocator>::overlapAdd(T* chunk) noexcept
{
    const T* frame = frameOutputBlock.data();
    T* tails = accumulatorBlock.data();
    const int32_t tailLength = frameLength - hop;
    // With less than two hops per frame the accumulator is shorter than a hop; only its length carries over.
    const int32_t carried = std::min(hop, tailLength);
    for (int32_t k = 0; k < hop; ++k)
        chunk[k] = frame[k] + (k < carried ? tails[k] : T(0));
    if (tailLength > hop)
        std::copy(tails + hop, tails + tailLength, tails);
    // Clears the slots no earlier frame reaches. With frame 8 and hop 3, five tails shift to two
    // and slots 2 to 4 become zero; with hop 6 both tails are spent and cleared.
    std::fill(tails + std::max<int32_t>(0, tailLength - hop), tails + tailLength, T(0));
    // Reads up to frame[frameLength - 1], so zero-padded samples beyond that never reach the
    // output.
    for (int32_t j = 0; j < tailLength; ++j)
        tails[j] += frame[hop + j];
}

template class OverlapAddBuffer<double, StandardAllocator>;

} // namespace Vantor
