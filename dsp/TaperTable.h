#pragma once

#include <array>
#include <cstddef>

namespace Vantor {

/** A control taper: piecewise-linear interpolation through N points (x ascending), evaluated in single precision.

    The segment is found by bisection over the whole table (lo = 0, hi = N - 1; hi = mid while x[mid] > p, else
    lo = mid; until hi - lo <= 1). An input equal to the first or the last x gives that point's y exactly; inputs
    below the first x, above the last x or not a number give the first or the last y (a NaN the first), so a stray
    control never extrapolates. Pure, allocation-free and safe from any thread.
*/
template <std::size_t N>
struct TaperTable
{
    static_assert(N >= 2, "a taper needs at least two points");

    std::array<float, N> x;
    std::array<float, N> y;

    /** The taper's value at p. */
    constexpr float evaluate(float p) const noexcept
    {
        if (!(p > x[0]))
            return y[0];
        if (!(p < x[N - 1]))
            return y[N - 1];
        std::size_t lo = 0;
        std::size_t hi = N - 1;
        while (hi - lo > 1) {
            const std::size_t mid = (lo + hi) / 2;
            if (x[mid] > p)
                hi = mid;
            else
                lo = mid;
        }
        return y[lo] + (y[lo + 1] - y[lo]) * (p - x[lo]) / (x[lo + 1] - x[lo]);
    }
};

} // namespace Vantor
