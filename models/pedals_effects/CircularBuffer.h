#pragma once

#include <cstdint>
#include <memory>

namespace Vantor {

/** The analysis window of the tuner: a shift buffer of a fixed number of samples, oldest first. Writing n samples
    moves the contents n places towards the start and puts the new samples at the end, so the buffer always reads
    as one contiguous window ending with the newest sample.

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

    /** Shifts the contents n places towards the start and copies the n values to the end; with n at or above the
        size only the last size values are kept. n of 0 or less changes nothing. */
    void write(const T* values, int32_t n) noexcept;

    /** write of one value. */
    void push(T value) noexcept;

    /** Every sample to 0. */
    void clear() noexcept;

    /** The samples, oldest first. */
    const T* data() const noexcept { return samples.get(); }

    /** The number of samples. */
    int32_t getSize() const noexcept { return size; }

private:
    std::unique_ptr<T[]> samples;
    int32_t size;
};

extern template class CircularBuffer<double>;

} // namespace Vantor
