#pragma once

#include <cstdint>

namespace Vantor {

/** Two 16-byte-aligned arrays of one length, the real and imaginary halves of a split spectrum.

    Instantiated for float and double. Memory is owned; the pair can be moved but not copied. Nothing here is meant
    for the audio thread except reading and writing the arrays.
*/
template <typename T>
class AlignedBufferPair
{
public:
    /** An empty pair (length 0, null arrays). */
    AlignedBufferPair() noexcept = default;

    /** A pair of zero-filled arrays of the given length. Allocates. */
    explicit AlignedBufferPair(std::int64_t length);

    ~AlignedBufferPair();

    AlignedBufferPair(AlignedBufferPair&& other) noexcept;
    AlignedBufferPair& operator=(AlignedBufferPair&& other) noexcept;
    AlignedBufferPair(const AlignedBufferPair&) = delete;
    AlignedBufferPair& operator=(const AlignedBufferPair&) = delete;

    /** Replaces both arrays by new 16-byte-aligned ones of newLength entries (byte size rounded up to a multiple of
        16), keeping the first min(old, new) entries and zero-filling the rest. A length of 0 or below releases.
        Allocates; call it while not processing. */
    void resize(std::int64_t newLength);

    /** Frees both arrays; the length becomes 0. */
    void release() noexcept;

    /** The real array (null when empty). */
    T* real() noexcept { return realData; }
    const T* real() const noexcept { return realData; }

    /** The imaginary array (null when empty). */
    T* imaginary() noexcept { return imaginaryData; }
    const T* imaginary() const noexcept { return imaginaryData; }

    /** Entries in each array. */
    std::int64_t getLength() const noexcept { return length; }

private:
    T* realData = nullptr;
    T* imaginaryData = nullptr;
    std::int64_t length = 0;
};

} // namespace Vantor
