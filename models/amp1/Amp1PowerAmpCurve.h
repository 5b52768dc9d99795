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
};

} // namespace Vantor
