#include "models/amp1/Amp1PreampCurve.h"

#include "models/amp1/Amp1PreampCurveData.h"

#include <cmath>

namespace Vantor {

namespace {

using Table = Amp1PreampCurve::Table;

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

} // namespace

constinit const Amp1PreampCurve::Table Amp1PreampCurve::table = makeTable();

const Amp1PreampCurve::Segment& Amp1PreampCurve::segment(int k) noexcept
{
    return table[static_cast<std::size_t>(k)];
}

} // namespace Vantor
