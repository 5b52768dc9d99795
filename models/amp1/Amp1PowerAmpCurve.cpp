#include "models/amp1/Amp1PowerAmpCurve.h"

#include "models/amp1/Amp1PowerAmpCurveData.h"

namespace Vantor {

namespace {

using Table = Amp1PowerAmpCurve::Table;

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

} // namespace

constinit const Amp1PowerAmpCurve::Table Amp1PowerAmpCurve::table = makeTable();

const Amp1PowerAmpCurve::Segment& Amp1PowerAmpCurve::segment(int k) noexcept
{
    return table[static_cast<std::size_t>(k)];
}

} // namespace Vantor
