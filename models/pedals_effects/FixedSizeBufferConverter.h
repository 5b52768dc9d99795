#pragma once

#include "core/HeapBlock.h"

#include <cstdint>

namespace Vantor {

/** Cuts a stream of blocks of any size into chunks of a fixed size and hands the processed chunks back in stream
    order.

    The owner appends input with write until a chunk is complete, takes it with takeChunk, processes it in place and
    copies its samples out with deliver; the rest of a chunk that did not fit into the current block is delivered at
    the start of the next. The ring holds two chunks, so a chunk never wraps and the one being delivered is never
    overwritten by the one being filled.

    Delay: the stream is ahead of the delivered output by the input waiting in the ring plus the processed samples
    waiting for delivery. Block sizes that are multiples of the chunk size keep that at 0; divisors of it at
    chunk − block (after chunk / block − 1 silent blocks). Any other pattern would leave gaps, so the owner calls
    delayByOneChunk, which pads the waiting output with silence until the delay is one chunk; from then on every
    block of any size is filled completely.

    Allocation happens only in setChunkSize; the rest is audio-thread safe and never allocates.
*/
template <typename T, typename Allocator = StandardAllocator>
class FixedSizeBufferConverter
{
public:
    /** A converter for chunks of 64 samples (ring of 128), cleared. Allocates. */
    FixedSizeBufferConverter();
    virtual ~FixedSizeBufferConverter() = default;

    FixedSizeBufferConverter(const FixedSizeBufferConverter&) = delete;
    FixedSizeBufferConverter& operator=(const FixedSizeBufferConverter&) = delete;

    /** Reallocates the ring for chunks of size samples (at least 1) and clears it. Allocates; not while processing;
        throws std::bad_alloc when memory runs out. */
    void setChunkSize(int32_t size);

    /** Zeroes the ring, puts both positions at 0 and drops the waiting output. Audio-thread safe. */
    void clear() noexcept;

    /** Appends up to count input samples, stopping when a chunk is complete; returns how many were taken. */
    int32_t write(const T* input, int32_t count) noexcept;

    /** The complete chunk at the read position (chunkSize samples, to be processed in place), which becomes the
        waiting output; null when no chunk is complete. */
    T* takeChunk() noexcept;

    /** Copies up to space waiting output samples to output; returns how many. */
    int32_t deliver(T* output, int32_t space) noexcept;

    /** Whether a block of count samples will be filled completely by what is waiting and the chunks it completes. */
    bool fillsBlock(int32_t count) const noexcept;

    /** Pads the waiting output with silence so that the delay becomes one chunk; nothing when it is one already. */
    void delayByOneChunk() noexcept;

    /** Input samples waiting in the ring plus processed samples waiting for delivery. */
    int32_t getDelay() const noexcept { return waitingInput() + waitingOutput(); }

    /** Whether a chunk has been taken since the last clear. */
    bool hasStarted() const noexcept { return started; }

    int32_t getChunkSize() const noexcept { return chunkSize; }

    /** Whether other is in the same state for the input side: the same chunk size, positions, waiting output and
        start, and the same input samples (bit for bit) waiting in the ring. Two converters in step that receive the
        same calls with the same input stay in step and complete their chunks together. */
    bool inStepWith(const FixedSizeBufferConverter& other) const noexcept;

private:
    int32_t waitingInput() const noexcept { return writePosition - readPosition; }
    int32_t waitingOutput() const noexcept { return pendingLength - pendingRead; }

    HeapBlock<T, Allocator> ring;
    int32_t capacity = 0;
    int32_t chunkSize = 0;
    int32_t readPosition = 0;
    int32_t writePosition = 0;
    int32_t pendingChunk = 0;
    int32_t pendingLength = 0;
    int32_t pendingRead = 0;
    bool started = false;
};

extern template class FixedSizeBufferConverter<double, StandardAllocator>;

} // namespace Vantor
