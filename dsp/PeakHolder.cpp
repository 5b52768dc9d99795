#include "dsp/PeakHolder.h"

#include <cmath>

namespace Vantor {

template <typename T>
void PeakHolder<T>::measure(const T* input, std::int32_t n) noexcept
{
    // Only the owner writes, so a local maximum stored once per block is as good as a store per sample.
    T largest = peak.load(std::memory_order_relaxed);
    for (std::int32_t i = 0; i < n; ++i) {
        const T magnitude = std::abs(input[i]);
        if (magnitude > largest)
            largest = magnitude;
    }
    peak.store(largest, std::memory_order_relaxed);
}

template <typename T>
void PeakHolder<T>::measureSample(T x) noexcept
{
    const T magnitude = std::abs(x);
    if (magnitude > peak.load(std::memory_order_relaxed))
        peak.store(magnitude, std::memory_order_relaxed);
}

template class PeakHolder<float>;
template class PeakHolder<double>;

} // namespace Vantor
