#include "models/amp1/Amp1PreampCurve.h"

#include "models/amp1/Amp1PreampCurveData.h"

#include <cmath>

namespace Vantor {

namespace {

using Table = std::array<Amp1PreampCurve::Segment, Amp1PreampCurve::segmentCount>;

// The stored data holds the knot values and the spline's second derivatives (per unit of t), so every segment
// follows in closed form; building it at compile time leaves nothing to initialise at run time.
constexpr Table makeTable() noexcept
{
    Table table{};
    const auto& y = Amp1PreampCurveData::values;
    const auto& m = Amp1PreampCurveData::secondDerivatives;
    for (std::size_t k = 0; k < table.size(); ++k)
        table[k] = {y[k], (y[k + 1] - y[k]) - (2.0 * m[k] + m[k + 1]) / 6.0, m[k] / 2.0, (m[k + 1] - m[k]) / 6.0};
    return table;
}

constexpr Table table = makeTable();

} // namespace

int Amp1PreampCurve::segmentIndex(double v) noexcept
{
    const double position = (v + 326.000000000006) * indexFactor;
    // Written so that a NaN fails both tests and lands on 0.
    if (!(position > 0.0))
        return 0;
    if (!(position < static_cast<double>(segmentCount - 1)))
        return segmentCount - 1;
    return static_cast<int>(position);
}

double Amp1PreampCurve::evaluate(double v) noexcept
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

const Amp1PreampCurve::Segment& Amp1PreampCurve::segment(int k) noexcept
{
    return table[static_cast<std::size_t>(k)];
}

} // namespace Vantor
