/*
 * Fills one half of a two-chunk ring with input while the other half holds the processed chunk
 * being delivered. A caller loops over write, takeChunk and deliver; takeChunk turns the filled
 * half into the waiting output and replaces the previous one, so that should have been delivered
 * by then. Before a block, fillsBlock predicts whether the output will suffice, and
 * delayByOneChunk adds the silence needed if it will not.
 */
#include "models/pedals_effects/FixedSizeBufferConverter.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Vantor {

template <typename T, typename Allocator>
FixedSizeBufferConverter<T, Allocator>::FixedSizeBufferConverter()
{
    setChunkSize(64);
}

template <typename T, typename Allocator>
void FixedSizeBufferConverter<T, Allocator>::setChunkSize(int32_t size)
{
    size = std::max<int32_t>(size, 1);
    // The new ring is checked before it replaces the old one, so a failed allocation leaves the
    // converter as it was.
    HeapBlock<T, Allocator> fresh(2 * static_cast<std::int64_t>(size));
    if (fresh.data() == nullptr)
        throw std::bad_alloc();
    ring = std::move(fresh);
    chunkSize = size;
    capacity = 2 * size;
    clear();
}

template <typename T, typename Allocator>
void FixedSizeBufferConverter<T, Allocator>::clear() noexcept
{
    std::fill(ring.data(), ring.data() + capacity, T(0));
    readPosition = 0;
    writePosition = 0;
    pendingChunk = 0;
    pendingLength = 0;
    pendingRead = 0;
    started = false;
}

template <typename T, typename Allocator>
int32_t FixedSizeBufferConverter<T, Allocator>::write(const T* input, int32_t count) noexcept
{
    // Stops at the chunk boundary: with chunks of 64 and 50 samples waiting, a count of 30 takes
    // 14. A negative count takes none.
    const int32_t taken = std::max<int32_t>(0, std::min(count, chunkSize - waitingInput()));
    std::copy(input, input + taken, ring.data() + writePosition);
    writePosition += taken;
    return taken;
}

template <typename T, typename Allocator>
T* FixedSizeBufferConverter<T, Allocator>::takeChunk() noexcept
{
    if (waitingInput() < chunkSize)
        return nullptr;
    pendingChunk = readPosition;
    pendingLength = chunkSize;
    pendingRead = 0;
    readPosition += chunkSize;
    // write stops at the chunk's end, so both positions are equal here and can return to 0
    // together without losing input.
    if (readPosition == capacity) {
        readPosition = 0;
        writePosition = 0;
    }
    started = true;
    return ring.data() + pendingChunk;
}

template <typename T, typename Allocator>
int32_t FixedSizeBufferConverter<T, Allocator>::deliver(T* output, int32_t space) noexcept
{
    const int32_t count = std::max<int32_t>(0, std::min(space, waitingOutput()));
    const T* source = ring.data() + pendingChunk + pendingRead;
    std::copy(source, source + count, output);
    pendingRead += count;
    return count;
}

template <typename T, typename Allocator>
bool FixedSizeBufferConverter<T, Allocator>::fillsBlock(int32_t count) const noexcept
{
    // With chunks of 64 and nothing waiting, a block of 100 completes 64 samples, too few to fill
    // it.
    const int64_t completed = (static_cast<int64_t>(waitingInput()) + count) / chunkSize * chunkSize;
    return waitingOutput() + completed >= count;
}

template <typename T, typename Allocator>
void FixedSizeBufferConverter<T, Allocator>::delayByOneChunk() noexcept
{
    const int32_t filled = waitingInput();
    const int32_t waiting = waitingOutput();
    if (filled + waiting >= chunkSize)
        return;
    // The waiting output always lies in the half of the ring that is not being filled, at its end; silence in
    // front of it in that same half makes a full chunk of output stand behind the input.
    const int32_t otherHalf = readPosition == 0 ? chunkSize : 0;
    // With chunks of 64, 10 input and 20 output samples waiting, zeros go to 10 up to 43 and
    // reading starts at 10. That leaves 54 waiting, and 54 + 10 is one chunk.
    T* chunk = ring.data() + otherHalf;
    std::fill(chunk + filled, chunk + chunkSize - waiting, T(0));
    pendingChunk = otherHalf;
    pendingLength = chunkSize;
    pendingRead = filled;
}

template <typename T, typename Allocator>
bool FixedSizeBufferConverter<T, Allocator>::inStepWith(const FixedSizeBufferConverter& other) const noexcept
{
    if (chunkSize != other.chunkSize || capacity != other.capacity || readPosition != other.readPosition ||
        writePosition != other.writePosition || pendingChunk != other.pendingChunk ||
        pendingLength != other.pendingLength || pendingRead != other.pendingRead || started != other.started)
        return false;
    // The waiting output's samples are not compared, as two converters may process the same input
    // differently.
    const auto bytes = static_cast<std::size_t>(waitingInput()) * sizeof(T);
    return std::memcmp(ring.data() + readPosition, other.ring.data() + readPosition, bytes) == 0;
}

template class FixedSizeBufferConverter<double, StandardAllocator>;

} // namespace Vantor
