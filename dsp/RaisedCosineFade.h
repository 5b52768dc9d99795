#pragma once

#include <algorithm>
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

/** A switch between two paths that both run during a fade: from sample 0 of a block of n, in chunks of up to 64
    samples, `runBoth(start, count, left)` writes the path left into `left` and the path taken into out + start
    (the path left must read its input first where the input is out), and the chunk is crossfaded from one to the
    other at `position` of a fade `length` samples long. Stops when the fade is over (position advanced to length or
    beyond) or the block is; returns the samples done, so that the path taken alone runs the rest. Audio thread; no
    allocation. */
template <typename T, typename RunBoth>
inline std::int32_t crossfadeTwoPaths(T* out, std::int32_t n, std::int32_t& position, std::int32_t length,
                                      RunBoth&& runBoth) noexcept
{
    constexpr std::int32_t chunk = 64;
    std::int32_t start = 0;
    while (position < length && start < n) {
        const std::int32_t count = std::min(chunk, n - start);
        T left[chunk];
        runBoth(start, count, left);
        crossfadeRaisedCosine(left, out + start, count, position, length);
        position += count;
        start += count;
    }
    return start;
}

} // namespace Vantor
