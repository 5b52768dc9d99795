#pragma once

#include <cstdint>
#include <memory>

namespace Vantor {

/** The analysis window of the tuner: a fixed number of samples, oldest first. Writing n samples drops the n
    oldest and appends the new ones, so the buffer always reads as one contiguous window ending with the newest
    sample.

    Stored as a ring held twice over (every sample at its slot and at slot + size), so a write costs its own length
    instead of moving the whole window, and data() is still one contiguous run starting at the oldest sample.

    Zero-filled at construction. The storage is allocated by the constructor only; write, push and clear allocate
    nothing. One thread at a time.
*/
template <typename T>
class CircularBuffer
{
public:
    /** A buffer of size zeros (none for a size of 0 or less). Allocates. */
    explicit CircularBuffer(int32_t size);

    virtual ~CircularBuffer();

    CircularBuffer(const CircularBuffer&) = delete;
    CircularBuffer& operator=(const CircularBuffer&) = delete;

    /** Drops the n oldest samples and appends the n values; with n at or above the size only the last size values
        are kept. n of 0 or less changes nothing. data() may point elsewhere afterwards. */
    void write(const T* values, int32_t n) noexcept;

    /** write of one value. */
    void push(T value) noexcept;

    /** Every sample to 0. */
    void clear() noexcept;

    /** The samples, oldest first, contiguous; valid until the next write, push or clear. */
    const T* data() const noexcept { return samples.get() + head; }

    /** The number of samples. */
    int32_t getSize() const noexcept { return size; }

private:
    std::unique_ptr<T[]> samples; // 2 x size: slot i mirrored at i + size
    int32_t size;
    int32_t head = 0; // slot of the oldest sample, in [0, size)
};

extern template class CircularBuffer<double>;

} // namespace Vantor
