#pragma once

#include <array>

namespace Vantor {

/** The static transfer curve of Amp 1's power-amp input stage (volts in, volts out): a natural cubic spline on the
    knots -4.1 + 0.1 k V (k = 0 .. 3301), held at its cut-off value at and below -4.100000000000001 V and continued by
    a straight line at and above 326.0000000000056 V. It is inverting, with its minimum 39.447628648516904 V at
    40.3 V; 0 V gives 272.18717367338684 V.

    The table is constant data built at compile time; evaluation is pure, allocation-free and safe from any thread.
    No input reads outside the table; a NaN gives NaN.
*/
class Amp1PowerAmpCurve
{
public:
    static constexpr int segmentCount = 3301;
    static constexpr double lowerBound = -4.100000000000001;
    static constexpr double upperBound = 326.0000000000056;
    static constexpr double cutOffValue = 304.2186179154202;
    static constexpr double upperSlope = 0.6754007736931441;
    static constexpr double upperOffset = 5.852947988458743;

    /** c0..c3 of one segment's cubic in its parameter t (0 at its knot, 1 at the next). */
    using Segment = std::array<double, 4>;

    /** The curve's output for v (V). */
    static double evaluate(double v) noexcept;

    /** trunc((v + 4.1) 10) limited to 0 .. 3300; 0 for a NaN. */
    static int segmentIndex(double v) noexcept;

    /** Knot k's input, the decimal tenth -4.1 + 0.1 k as the nearest double. */
    static constexpr double knot(int k) noexcept { return static_cast<double>(-41 + k) / 10.0; }

    /** Coefficients of segment k (0 .. 3300). */
    static const Segment& segment(int k) noexcept;

    using Table = std::array<Segment, segmentCount>;

private:
    // Constant data built at compile time; here so that evaluate inlines into the callers' sample loops.
    static const Table table;
};

inline int Amp1PowerAmpCurve::segmentIndex(double v) noexcept
{
    const double position = (v + 4.1) * 10.0;
    // Written so that a NaN fails both tests and lands on 0.
    if (!(position > 0.0))
        return 0;
    if (!(position < static_cast<double>(segmentCount - 1)))
        return segmentCount - 1;
    return static_cast<int>(position);
}

inline double Amp1PowerAmpCurve::evaluate(double v) noexcept
{
    // The cut-off is a constant, so even an input of minus infinity gives it.
    if (v <= lowerBound)
        return cutOffValue;
    if (v >= upperBound)
        return upperSlope * v + upperOffset;
    const int k = segmentIndex(v);
    const Segment& c = table[static_cast<std::size_t>(k)];
    const double t = (v - knot(k)) * 10.0;
    return ((c[3] * t + c[2]) * t + c[1]) * t + c[0];
}

} // namespace Vantor
