#include "models/pedals_effects/CircularBuffer.h"

#include <algorithm>
#include <cstring>

namespace Vantor {

template <typename T>
CircularBuffer<T>::CircularBuffer(int32_t n) : size(std::max<int32_t>(n, 0))
{
    samples = std::make_unique<T[]>(static_cast<std::size_t>(size));
}

template <typename T>
CircularBuffer<T>::~CircularBuffer() = default;

template <typename T>
void CircularBuffer<T>::write(const T* values, int32_t n) noexcept
{
    if (n <= 0 || size == 0)
        return;
    T* data = samples.get();
    if (n >= size) {
        std::memcpy(data, values + (n - size), static_cast<std::size_t>(size) * sizeof(T));
        return;
    }
    std::memmove(data, data + n, static_cast<std::size_t>(size - n) * sizeof(T));
    std::memcpy(data + (size - n), values, static_cast<std::size_t>(n) * sizeof(T));
}

template <typename T>
void CircularBuffer<T>::push(T value) noexcept
{
    write(&value, 1);
}

template <typename T>
void CircularBuffer<T>::clear() noexcept
{
    std::fill_n(samples.get(), size, T(0));
}

template class CircularBuffer<double>;

} // namespace Vantor
