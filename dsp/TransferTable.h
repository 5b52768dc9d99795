#pragma once

#include "dsp/CubicInterpolator.h"

#include <vector>

namespace Vantor {

/** A curve y(x) tabulated at equally spaced x: a natural cubic spline between the first and the last point and the
    straight lines through the two first and the two last points beyond them.

    Built off the audio thread (allocates); getValue is allocation-free, noexcept and safe on the audio thread.
*/
class TransferTable
{
public:
    /** Takes over at least two points, x strictly increasing at a uniform step. */
    TransferTable(std::vector<double>&& xs, std::vector<double>&& ys);

    /** The low line at or below the first x, the high line at or above the last x, the spline in between; a
        non-finite x gives a non-finite result. */
    double getValue(double x) const noexcept
    {
        const double* xs = interpolator.getX().data();
        const int n = interpolator.getCount();
        if (x <= xs[0])
            return lowSlope * x + lowIntercept;
        if (x >= xs[n - 1])
            return highSlope * x + highIntercept;
        const double inverseStep = interpolator.getInverseStep();
        const double position = (x - xs[0]) * inverseStep;
        int k = position == position ? static_cast<int>(position) : 0;
        if (k > n - 2)
            k = n - 2;
        const double t = (x - xs[k]) * inverseStep;
        const double* c = interpolator.getCoefficients() + 4 * k;
        return ((c[3] * t + c[2]) * t + c[1]) * t + c[0];
    }

    /** The spline over the points. */
    const CubicInterpolator<double, 2>& getInterpolator() const noexcept { return interpolator; }

    double getLowSlope() const noexcept { return lowSlope; }
    double getLowIntercept() const noexcept { return lowIntercept; }
    double getHighSlope() const noexcept { return highSlope; }
    double getHighIntercept() const noexcept { return highIntercept; }

private:
    double lowSlope = 0.0;
    double lowIntercept = 0.0;
    double highSlope = 0.0;
    double highIntercept = 0.0;
    CubicInterpolator<double, 2> interpolator;
};

} // namespace Vantor
