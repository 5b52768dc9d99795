#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Vantor {

/** A circular delay buffer of T samples (float or double) with one integer read position and one write position.

    A sample written at writeIndex is read at readIndex delaySamples samples later; both positions wrap at size. The
    line knows nothing of milliseconds beyond one conversion read: its owner sets the delay in samples, keeps
    delaySamples and delayMs equal to what it set, and grows the line (ensureCapacity) before asking for a longer
    delay. The owner reads and writes the fields directly.

    Threads: reads, writes and setDelay run on the audio thread; ensureCapacity replaces the storage and must never
    run while the audio thread is inside the line. Only the constructor and ensureCapacity allocate.
*/
template <typename T>
class DelayLine
{
public:
    /** A line for a delay of delay samples at sampleRate (Hz): size 2 x delay (at least 1, so that every position
        operation has a sample to work on), zero-filled, readIndex 0, writeIndex delay, delayMs the duration of delay
        samples in single precision (0 for a rate that is not positive). A negative delay counts as 0. Allocates. */
    DelayLine(float sampleRate, int32_t delay);

    virtual ~DelayLine();

    DelayLine(const DelayLine&) = delete;
    DelayLine& operator=(const DelayLine&) = delete;

    /** processSample for each of count samples; input and output may be the same buffer. Audio thread. */
    virtual void processBlock(const T* input, T* output, int32_t count) noexcept;

    /** Stores x at writeIndex, reads the sample at readIndex, advances both positions by one modulo size and returns
        the sample read. With a delay of 0 the read sees x itself. Audio thread; allocates nothing. */
    virtual T processSample(T x) noexcept;

    /** The sample written n samples before the next write (0 <= n < size). */
    virtual T readAt(int32_t n) const noexcept;

    /** The sample at readIndex. */
    virtual T readCurrent() const noexcept;

    /** Linear interpolation at a fractional delay d (0 <= d < size - 1) in samples before the next write: the sample
        at the whole part blended with the one written a sample earlier by the fraction. */
    virtual T readInterpolated(double d) const noexcept;

    /** readInterpolated at a delay given in milliseconds at sampleRate. */
    virtual T readInterpolatedMs(double ms) const noexcept;

    /** The same as readCurrent. */
    virtual T peek() const noexcept;

    /** Zeroes the whole buffer and restarts the positions: readIndex 0, writeIndex delaySamples. Pages of the
        buffer that hold only zeros are read, not written, so a line whose delays used a small part of it stays
        that small in memory. */
    virtual void clear() noexcept;

    /** Copies the other line's samples into this buffer (both lines are meant to have the same size; only the
        common part is copied otherwise) and, with withPositions, both positions too. */
    virtual void copyFrom(const DelayLine& other, bool withPositions) noexcept;

    /** When size <= n: doubles size until it exceeds n, replaces the buffer by a zero-filled one (the old contents
        are lost), readIndex 0, writeIndex delaySamples. Smaller n change nothing. Requests of 2^30 samples or more
        are refused (the size would overflow), leaving the line unchanged. Allocates when growing; never while the
        audio thread is inside the line. */
    virtual void ensureCapacity(int32_t n);

    /** Puts readIndex n samples behind writeIndex (0 <= n < size), wrapping; delaySamples is the owner's to keep. */
    virtual void setDelay(int32_t n) noexcept;

    /** Largest request ensureCapacity accepts, exclusive. */
    static constexpr int32_t capacityLimit = 1 << 30;

    /** Releases the storage: a mapping of mappedBytes when that is not 0, else memory from calloc. */
    struct FreeStorage
    {
        std::size_t mappedBytes = 0;
        void operator()(T* samples) const noexcept;
    };
    /** The samples: zero-filled when allocated, in memory that the system provides only as it is written. */
    using Storage = std::unique_ptr<T[], FreeStorage>;

    float sampleRate;
    Storage buffer;
    int32_t size = 0;
    int32_t readIndex = 0;
    int32_t writeIndex = 0;
    int32_t delaySamples = 0;
    double delayMs = 0.0;
};

extern template class DelayLine<float>;
extern template class DelayLine<double>;

} // namespace Vantor
