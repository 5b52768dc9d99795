#pragma once

#include <array>
#include <cstddef>

namespace Vantor {

/** Which breakpoints a taper lookup tests for an exact match before it searches: the breakpoint firstMatchOffset
    places after the first and the one lastMatchOffset places before the last. Every amplifier uses offsets 0, so
    the two ends of a table return their stored values exactly. */
struct TaperDescriptor
{
    int firstMatchOffset = 0;
    int lastMatchOffset = 0;
};

/** The amplifiers' shared potentiometer taper: a piecewise-linear table over ascending single-precision breakpoints.

    The lookup returns the stored value exactly at the two matched breakpoints; elsewhere it bisects for the segment
    whose start is the last breakpoint at or below the value and interpolates in single precision, so stored control
    positions land on the same resistances on every platform. Values outside the breakpoints are extrapolated along
    the first or last segment; a NaN gives NaN. Immutable once built; lookups are noexcept, allocate nothing and may
    run on any thread.
*/
template <std::size_t N>
struct TaperTable
{
    static_assert(N >= 2, "a taper needs at least one segment");

    const TaperDescriptor* descriptor = nullptr;
    std::array<float, N> breakpoints{};
    std::array<float, N> values{};

    /** The taper value at the normalised position v. */
    float lookup(float v) const noexcept
    {
        const std::size_t first = static_cast<std::size_t>(descriptor->firstMatchOffset);
        const std::size_t last = N - 1 - static_cast<std::size_t>(descriptor->lastMatchOffset);
        if (v == breakpoints[first])
            return values[first];
        if (v == breakpoints[last])
            return values[last];
        std::size_t lo = 0;
        std::size_t hi = N - 1;
        while (hi - lo > 1) {
            const std::size_t mid = (lo + hi) / 2;
            if (breakpoints[mid] <= v)
                lo = mid;
            else
                hi = mid;
        }
        return values[lo] +
               (values[lo + 1] - values[lo]) * (v - breakpoints[lo]) / (breakpoints[lo + 1] - breakpoints[lo]);
    }
};

} // namespace Vantor
