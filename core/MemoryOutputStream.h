#pragma once

#include "core/HeapBlock.h"
#include "core/OutputStream.h"

#include <cstdint>

namespace Vantor {

/** Writes into a caller's byte block, which grows to hold what is written; the stream neither owns nor frees the
    block and must not outlive it. The block keeps its contents and size at construction and the position starts at
    0, so writes overwrite from the start. Writes allocate when the block grows; used by one thread at a time.
*/
class MemoryOutputStream : public OutputStream
{
public:
    /** A stream over `destination`, position 0. */
    explicit MemoryOutputStream(HeapBlock<unsigned char>& destination) noexcept;

    ~MemoryOutputStream() override;

    /** Copies the bytes to the block at the position, first enlarging the block to position + numBytes when it is
        smaller (bytes of a gap left by setPosition beyond the end are zero); false only when the block cannot grow. */
    bool write(const void* data, int64_t numBytes) override;

    /** Nothing waits, so nothing happens; true. */
    bool flush() override;

    /** Where the next write goes. */
    int64_t getPosition() override;

    /** Refuses a negative position; any other, also beyond the block's end, is taken. */
    bool setPosition(int64_t newPosition) override;

private:
    int64_t position = 0;
    HeapBlock<unsigned char>* block;
};

} // namespace Vantor
