#include "dsp/TransferTable.h"

#include <utility>

namespace Vantor {

namespace {

// Slope and intercept of the line through (xa, ya) and (xb, yb), both from one common denominator.
void lineThrough(double xa, double ya, double xb, double yb, double& slope, double& intercept) noexcept
{
    slope = (ya - yb) / (xa - xb);
    intercept = (yb * xa - xb * ya) / (xa - xb);
}

} // namespace

TransferTable::TransferTable(std::vector<double>&& xs, std::vector<double>&& ys)
    : interpolator(std::move(xs), std::move(ys))
{
    const std::vector<double>& x = interpolator.getX();
    const std::vector<double>& y = interpolator.getY();
    const std::size_t n = x.size();
    lineThrough(x[0], y[0], x[1], y[1], lowSlope, lowIntercept);
    lineThrough(x[n - 2], y[n - 2], x[n - 1], y[n - 1], highSlope, highIntercept);
}

} // namespace Vantor
