/*
 * Keeps the newest samples in a ring stored twice, so that a reader gets one contiguous run from
 * head without the window being moved. push goes through write, which updates both copies
 * together; they must stay equal for the run to be right at any head.
 */
#include "models/pedals_effects/CircularBuffer.h"

#include <algorithm>
#include <cstring>

namespace Vantor {

template <typename T>
CircularBuffer<T>::CircularBuffer(int32_t n) : size(std::max<int32_t>(n, 0))
{
    samples = std::make_unique<T[]>(2 * static_cast<std::size_t>(size));
}

template <typename T>
CircularBuffer<T>::~CircularBuffer() = default;

template <typename T>
void CircularBuffer<T>::write(const T* values, int32_t n) noexcept
{
    if (n <= 0 || size == 0)
        return;
    if (n > size) {
        values += n - size;
        n = size;
    }
    T* data = samples.get();
    // The new samples overwrite the n oldest, which start at head; each goes to its slot and the slot's mirror.
    const int32_t first = std::min(n, size - head);
    // With size 4, head 3 and n 2, the first value goes to slots 3 and 7, the second to 0 and 4,
    // and head becomes 1.
    std::memcpy(data + head, values, static_cast<std::size_t>(first) * sizeof(T));
    std::memcpy(data + head + size, values, static_cast<std::size_t>(first) * sizeof(T));
    const int32_t rest = n - first;
    if (rest > 0) {
        std::memcpy(data, values + first, static_cast<std::size_t>(rest) * sizeof(T));
        std::memcpy(data + size, values + first, static_cast<std::size_t>(rest) * sizeof(T));
    }
    head += n;
    // head was below size and n is at most size, so one subtraction brings it back into range.
    if (head >= size)
        head -= size;
}

template <typename T>
void CircularBuffer<T>::push(T value) noexcept
{
    write(&value, 1);
}

template <typename T>
void CircularBuffer<T>::clear() noexcept
{
    std::fill_n(samples.get(), 2 * static_cast<std::size_t>(size), T(0));
    head = 0;
}

template class CircularBuffer<double>;

} // namespace Vantor
