#pragma once

#include <cmath>
#include <cstdint>

namespace Vantor {

/** The share of the new signal at sample k of a fade `length` samples long: a raised cosine rising from 0 to 1,
    whose slope is zero at both ends so that neither end is heard as a corner; 1 from k = length on. `length` must
    be above 0. Any thread; no allocation. */
[[gnu::always_inline]] inline double raisedCosineRise(std::int32_t k, std::int32_t length) noexcept
{
    return k >= length ? 1.0 : 0.5 - 0.5 * std::cos(3.14159265358979323846 * k / length);
}

/** Crossfades `count` samples from `from` into `to`, in place in `to`: to[i] = from[i] + g (to[i] - from[i]) with
    g the rise at position + i of a fade `length` samples long. Audio thread; no allocation. */
template <typename T>
inline void crossfadeRaisedCosine(const T* from, T* to, std::int32_t count, std::int32_t position,
                                  std::int32_t length) noexcept
{
    for (std::int32_t i = 0; i < count; ++i) {
        const double g = raisedCosineRise(position + i, length);
        to[i] = from[i] + g * (to[i] - from[i]);
    }
}

} // namespace Vantor
