#include "models/amp1/Amp1PowerAmpCurve.h"

#include "models/amp1/Amp1PowerAmpCurveData.h"

namespace Vantor {

namespace {

using Table = std::array<Amp1PowerAmpCurve::Segment, Amp1PowerAmpCurve::segmentCount>;

// The stored data holds the knot values and the spline's second derivatives (per unit of t), so every segment
// follows in closed form at compile time.
constexpr Table makeTable() noexcept
{
    Table table{};
    const auto& y = Amp1PowerAmpCurveData::values;
    const auto& m = Amp1PowerAmpCurveData::secondDerivatives;
    for (std::size_t k = 0; k < table.size(); ++k)
        table[k] = {y[k], (y[k + 1] - y[k]) - (2.0 * m[k] + m[k + 1]) / 6.0, m[k] / 2.0, (m[k + 1] - m[k]) / 6.0};
    return table;
}

constexpr Table table = makeTable();

} // namespace

int Amp1PowerAmpCurve::segmentIndex(double v) noexcept
{
    const double position = (v + 4.1) * 10.0;
    // Written so that a NaN fails both tests and lands on 0.
    if (!(position > 0.0))
        return 0;
    if (!(position < static_cast<double>(segmentCount - 1)))
        return segmentCount - 1;
    return static_cast<int>(position);
}

double Amp1PowerAmpCurve::evaluate(double v) noexcept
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

const Amp1PowerAmpCurve::Segment& Amp1PowerAmpCurve::segment(int k) noexcept
{
    return table[static_cast<std::size_t>(k)];
}

} // namespace Vantor
