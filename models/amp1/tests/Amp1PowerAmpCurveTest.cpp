/*
 * Checks a tabulated cubic-spline curve against fixed values, its overall shape, its stored data
 * and its behaviour at and past both ends. segmentIndex picks a piece 0.1 V wide and segment gives
 * that piece's four coefficients; below about -4.1 V a constant takes over from the spline, and
 * above 326 V a straight line does. The tests share no state, so their order is free. The last one
 * runs the Python generator and compares its output with the checked-in header, so table and
 * script have to change together.
 */
#include "models/amp1/Amp1PowerAmpCurve.h"

#include "models/amp1/Amp1PowerAmpCurveData.h"

#include "testing/GeneratorCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace {

using Vantor::Amp1PowerAmpCurve;

TEST(Amp1PowerAmpCurveTest, MeetsEveryTellingValue)
{
    struct Row
    {
        double v, expected, tolerance;
    };
    // The tolerance follows the precision of the expected number: five decimals get half a unit of
    // the fifth, 5e-6, and 326 V with four decimals gets 5e-5. A tolerance of 0.0 makes
    // EXPECT_NEAR demand the exact double.
    const Row rows[] = {
        {-4.1, 304.21861791541846, 0.0},
        {-4.05, 304.25199, 5e-6},
        {-3, 297.48969, 5e-6},
        {-1, 280.91600, 5e-6},
        {0, 272.18717367338684, 0.0},
        {1, 263.28927, 5e-6},
        {5, 226.62709, 5e-6},
        {10, 179.37727, 5e-6},
        {15, 136.77976, 5e-6},
        {20, 103.59366, 5e-6},
        {30, 54.36476, 5e-6},
        {40.3, 39.447628648516904, 1e-12},
        {50, 42.61943, 5e-6},
        {100, 73.88638, 5e-6},
        {200, 140.98306, 5e-6},
        {300, 208.47434, 5e-6},
        {326, 226.0336, 5e-5},
    };
    for (const auto& row : rows)
        EXPECT_NEAR(Amp1PowerAmpCurve::evaluate(row.v), row.expected, row.tolerance) << "v = " << row.v;
}

TEST(Amp1PowerAmpCurveTest, ZeroVoltSegmentHasItsFixedCoefficients)
{
    // 0 V is 4.1 / 0.1 = 41 steps above the lower end, so it opens segment 41 and the constant
    // coefficient is the curve's value at 0 V.
    EXPECT_EQ(Amp1PowerAmpCurve::segmentIndex(0.0), 41);
    const auto& c = Amp1PowerAmpCurve::segment(41);
    // Lowest power first, in units of one segment rather than one volt: the linear term -0.882 per
    // 0.1 V is the slope of -8.82 per volt that the next test expects.
    const double expected[4] = {272.18717367338684, -0.8821811685144457, -0.00083368812815905, 8.03811985648e-06};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(c[static_cast<std::size_t>(i)], expected[i], 1e-9 * std::abs(expected[i])) << "c" << i;
}

TEST(Amp1PowerAmpCurveTest, SlopesAndTheMinimumHaveTheCircuitShape)
{
    const double h = 1e-5;
    auto slope = [h](double v) {
        return (Amp1PowerAmpCurve::evaluate(v + h) - Amp1PowerAmpCurve::evaluate(v - h)) / (2 * h);
    };
    EXPECT_NEAR(slope(0.0), -8.82, 0.005);
    EXPECT_NEAR(slope(10.0), -9.55, 1e-4);
    EXPECT_NEAR(slope(40.3), 0.0, 1e-6);
    // The minimum at 40.3 V is the lowest value anywhere, and the rise near -4.05 V is the highest.
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -lowest;
    // The sweep covers -10 V to 390 V. The upper end matters: the end line gives about 269 at 390
    // V but would pass 304.25 near 442 V, and a longer sweep would then fail the check of the
    // highest value.
    for (int i = 0; i <= 400000; ++i) {
        const double out = Amp1PowerAmpCurve::evaluate(-10.0 + 0.001 * i);
        lowest = std::min(lowest, out);
        highest = std::max(highest, out);
    }
    EXPECT_NEAR(lowest, 39.447628648516904, 1e-9);
    EXPECT_NEAR(highest, 304.25199, 1e-4);
}

TEST(Amp1PowerAmpCurveTest, StoredDataIsANaturalSpline)
{
    const auto& y = Vantor::Amp1PowerAmpCurveData::values;
    const auto& m = Vantor::Amp1PowerAmpCurveData::secondDerivatives;
    EXPECT_EQ(m.front(), 0.0);
    EXPECT_EQ(m.back(), 0.0);
    double worst = 0.0;
    // For knots one unit apart a cubic spline meets m[k-1] + 4 m[k] + m[k+1] = 6 times the second
    // difference of y, so m is stored per segment squared, not per volt squared. Writing the limit
    // as k + 1 < size avoids unsigned wrap-around on a short table.
    for (std::size_t k = 1; k + 1 < y.size(); ++k)
        worst = std::max(worst, std::abs(m[k - 1] + 4.0 * m[k] + m[k + 1] - 6.0 * (y[k + 1] - 2.0 * y[k] + y[k - 1])));
    EXPECT_LT(worst, 1e-9);
}

TEST(Amp1PowerAmpCurveTest, CutOffBelowAndLineAboveJoinTheSpline)
{
    // The first entry is just past the bound: -4.1 itself still lies on the spline, whose value
    // there differs from the constant in the last digits.
    const double below[] = {-4.100000000000001, -4.2, -100.0, -1e6};
    for (double v : below)
        EXPECT_EQ(Amp1PowerAmpCurve::evaluate(v), 304.2186179154202) << v;
    const double above[] = {326.0000000000056, 326.1, 500.0, 1e6};
    for (double v : above)
        EXPECT_EQ(Amp1PowerAmpCurve::evaluate(v), 0.6754007736931441 * v + 5.852947988458743) << v;
    // Inputs from 326 V up to the bound stay on the last segment, continuous in value and slope with the line.
    EXPECT_EQ(Amp1PowerAmpCurve::segmentIndex(326.0), 3300);
    EXPECT_EQ(Amp1PowerAmpCurve::segmentIndex(326.0000000000055), 3300);
    const double top = Amp1PowerAmpCurve::upperBound;
    EXPECT_NEAR(Amp1PowerAmpCurve::evaluate(std::nextafter(top, 0.0)), 0.6754007736931441 * top + 5.852947988458743,
                1e-9);
    // The difference is taken backwards from 326 V because a step upwards would leave the spline
    // and compare the line with itself.
    const double h = 1e-4;
    EXPECT_NEAR((Amp1PowerAmpCurve::evaluate(326.0) - Amp1PowerAmpCurve::evaluate(326.0 - h)) / h, 0.6754007736931441,
                1e-5);
    EXPECT_NEAR(Amp1PowerAmpCurve::evaluate(std::nextafter(-4.100000000000001, 0.0)), 304.2186179154202, 1e-9);
}

TEST(Amp1PowerAmpCurveTest, LookupStaysInsideTheTableForAnyInput)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Converting NaN or a huge double to int is undefined in C++, so an index in range for these
    // inputs depends on bounding before the conversion.
    const double inputs[] = {-inf,
                             inf,
                             nan,
                             -nan,
                             std::numeric_limits<double>::max(),
                             -1e300,
                             -4.1000000000000005,
                             std::nextafter(326.0000000000056, 0.0)};
    for (double v : inputs) {
        const int k = Amp1PowerAmpCurve::segmentIndex(v);
        EXPECT_GE(k, 0) << v;
        EXPECT_LE(k, 3300) << v;
    }
    EXPECT_EQ(Amp1PowerAmpCurve::evaluate(-inf), 304.2186179154202);
    EXPECT_EQ(Amp1PowerAmpCurve::evaluate(inf), inf);
    EXPECT_TRUE(std::isnan(Amp1PowerAmpCurve::evaluate(nan)));
}

TEST(Amp1PowerAmpCurveTest, CheckedInDataEqualsGeneratorOutput)
{
    // Every number to 1e-12 of its size: the generator's own accuracy, with room for another machine's last digit.
    const std::string root = VANTOR_SOURCE_DIR;
    Vantor::testing::expectGeneratorOutputMatches("/usr/bin/python3 '" + root +
                                                      "/tools/curves/amp1_power_amp_curve.py' --stdout",
                                                  root + "/models/amp1/Amp1PowerAmpCurveData.h", 1e-12);
}

} // namespace
