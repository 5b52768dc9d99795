#pragma once

#include <cstdint>

namespace Vantor {

/** N scratch buffers of T with a common size, for composite processors that need a few working channels.

    The buffers are plain heap memory from the standard allocation functions (not aligned). The owner reads size and
    buffers[0..N-1] directly. The holder is never copied.
*/
template <typename T, int N>
class TemporaryBufferHolder
{
public:
    /** N zero-filled buffers of initialCapacity elements; size and capacity both initialCapacity (negative counts as
        0). Allocates; throws std::bad_alloc when memory runs out. */
    explicit TemporaryBufferHolder(int32_t initialCapacity);

    /** Releases the N buffers. */
    ~TemporaryBufferHolder();

    TemporaryBufferHolder(const TemporaryBufferHolder&) = delete;
    TemporaryBufferHolder& operator=(const TemporaryBufferHolder&) = delete;

    /** Sets size to count (negative counts as 0). When count exceeds the capacity, every buffer is reallocated to
        count elements, keeping its contents up to the old capacity and leaving the rest uncleared; buffers never
        shrink. Allocates only when growing (throws std::bad_alloc, buffers unchanged, when memory runs out); call
        it where block sizes are set, never while processing. */
    void resize(int32_t count);

    int32_t size = 0;
    int32_t capacity = 0;
    T* buffers[N] = {};
};

extern template class TemporaryBufferHolder<float, 1>;
extern template class TemporaryBufferHolder<float, 2>;
extern template class TemporaryBufferHolder<float, 4>;
extern template class TemporaryBufferHolder<double, 1>;
extern template class TemporaryBufferHolder<double, 3>;

} // namespace Vantor
