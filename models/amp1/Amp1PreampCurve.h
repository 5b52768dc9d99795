#pragma once

#include <array>

namespace Vantor {

/** The static transfer curve of Amp 1's preamp output stage (volts in, volts out): a natural cubic spline on the
    knots -326 + 0.1 k V (k = 0 .. 6520), continued by a straight line below -326.0000000000056 V and above
    326.0000000000056 V. It rises monotonically; 0 V gives 4.079101373538549 V.

    The table is constant data built at compile time; evaluation is pure, allocation-free and safe from any thread.
    No input reads outside the table: infinities follow the end lines and a NaN gives NaN.
*/
class Amp1PreampCurve
{
public:
    static constexpr int segmentCount = 6520;
    static constexpr double lowerBound = -326.0000000000056;
    static constexpr double upperBound = 326.0000000000056;
    static constexpr double lowerSlope = 0.03172387435182056;
    static constexpr double lowerOffset = 2.642706988307818;
    static constexpr double upperSlope = 0.7376037315632998;
    static constexpr double upperOffset = 61.66078875844013;
    /** Slightly below 10 so that the segment index stays at or below 6519 up to the upper bound. */
    static constexpr double indexFactor = 9.999999999998;

    /** c0..c3 of one segment's cubic in its parameter t (0 at its knot, 1 at the next). */
    using Segment = std::array<double, 4>;

    /** The curve's output for v (V). */
    static double evaluate(double v) noexcept;

    /** The segment a finite v inside the bounds uses, clamped to 0 .. 6519 for any other input (NaN included). */
    static int segmentIndex(double v) noexcept;

    /** Knot k's input, the decimal tenth -326.0 + 0.1 k as the nearest double. */
    static constexpr double knot(int k) noexcept { return static_cast<double>(-3260 + k) / 10.0; }

    /** Coefficients of segment k (0 .. 6519). */
    static const Segment& segment(int k) noexcept;
};

} // namespace Vantor
