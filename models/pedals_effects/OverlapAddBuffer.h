#pragma once

#include "core/HeapBlock.h"

#include <cstdint>

namespace Vantor {

/** The sample memory of a short-time Fourier frame: the history of the last frameLength input samples (newest at the
    end), the frameLength · zeroPadding output samples of the current frame, and the overlap-add accumulator of the
    frameLength − hop tails of the earlier frames.

    resize allocates; pushHistory, overlapAdd and clear are audio-thread safe and never allocate.
*/
template <typename T, typename Allocator = StandardAllocator>
class OverlapAddBuffer
{
public:
    /** Frame 1024, hop 512, zero padding 1, all zero. Allocates. */
    OverlapAddBuffer();
    virtual ~OverlapAddBuffer() = default;

    OverlapAddBuffer(const OverlapAddBuffer&) = delete;
    OverlapAddBuffer& operator=(const OverlapAddBuffer&) = delete;

    /** Stores the geometry (1 ≤ hop ≤ frameLength, zeroPadding ≥ 1) and reallocates, zeroed, each array that must
        grow; arrays that are large enough keep their memory and contents. Allocates; not while processing; throws
        std::bad_alloc when memory runs out. */
    void resize(int32_t frameLength, int32_t hop, int32_t zeroPadding);

    /** Zeroes the history, the frame output and the accumulator. */
    void clear() noexcept;

    /** Moves the history hop samples towards its start and appends the hop samples of chunk at its end. */
    void pushHistory(const T* chunk) noexcept;

    /** Writes the output hop (frame output plus accumulator) to chunk, then advances the accumulator by a hop and
        adds the rest of the frame output into it. The frame output must already carry its synthesis window. */
    void overlapAdd(T* chunk) noexcept;

    /** The last frameLength input samples. */
    const T* history() const noexcept { return historyBlock.data(); }
    /** The frameLength · zeroPadding samples of the current frame's inverse transform. */
    T* frameOutput() noexcept { return frameOutputBlock.data(); }

    int32_t getFrameLength() const noexcept { return frameLength; }
    int32_t getHop() const noexcept { return hop; }
    int32_t getZeroPadding() const noexcept { return zeroPadding; }

private:
    static void grow(HeapBlock<T, Allocator>& block, std::int64_t required);

    int32_t frameLength = 0;
    int32_t hop = 0;
    int32_t zeroPadding = 0;
    HeapBlock<T, Allocator> historyBlock;
    HeapBlock<T, Allocator> frameOutputBlock;
    HeapBlock<T, Allocator> accumulatorBlock;
};

extern template class OverlapAddBuffer<double, StandardAllocator>;

} // namespace Vantor
