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

    using Table = std::array<Segment, segmentCount>;

private:
    // Constant data built at compile time; here so that evaluate inlines into the callers' sample loops.
    static const Table table;
};

inline int Amp1PreampCurve::segmentIndex(double v) noexcept
{
    const double position = (v + 326.000000000006) * indexFactor;
    // Written so that a NaN fails both tests and lands on 0.
    if (!(position > 0.0))
        return 0;
    if (!(position < static_cast<double>(segmentCount - 1)))
        return segmentCount - 1;
    return static_cast<int>(position);
}

inline double Amp1PreampCurve::evaluate(double v) noexcept
{
    if (v <= lowerBound)
        return lowerSlope * v + lowerOffset;
    if (v >= upperBound)
        return upperSlope * v + upperOffset;
    const int k = segmentIndex(v);
    const Segment& c = table[static_cast<std::size_t>(k)];
    // A NaN input reaches this line and gives NaN through t.
    const double t = (v - knot(k)) * indexFactor;
    return ((c[3] * t + c[2]) * t + c[1]) * t + c[0];
}

} // namespace Vantor
