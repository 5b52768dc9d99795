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

    /** getValue's arithmetic with every field of the table copied into locals, for block loops: there the stores
        to an output array could alias the table's fields and would otherwise make each sample reload them. The
        table must outlive the reader and stay unchanged. */
    class Reader
    {
    public:
        explicit Reader(const TransferTable& table) noexcept
            : xs(table.interpolator.getX().data()), coefficients(table.interpolator.getCoefficients()), first(xs[0]),
              last(xs[table.interpolator.getCount() - 1]), inverseStep(table.interpolator.getInverseStep()),
              lowSlope(table.lowSlope), lowIntercept(table.lowIntercept), highSlope(table.highSlope),
              highIntercept(table.highIntercept), lastPiece(table.interpolator.getCount() - 2)
        {}

        /** getValue(x), to the bit. */
        [[gnu::always_inline]] double getValue(double x) const noexcept
        {
            if (x <= first)
                return lowSlope * x + lowIntercept;
            if (x >= last)
                return highSlope * x + highIntercept;
            const double position = (x - first) * inverseStep;
            int k = position == position ? static_cast<int>(position) : 0;
            if (k > lastPiece)
                k = lastPiece;
            const double t = (x - xs[k]) * inverseStep;
            const double* c = coefficients + 4 * k;
            return ((c[3] * t + c[2]) * t + c[1]) * t + c[0];
        }

    private:
        const double* xs;
        const double* coefficients;
        double first, last, inverseStep;
        double lowSlope, lowIntercept, highSlope, highIntercept;
        int lastPiece;
    };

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
