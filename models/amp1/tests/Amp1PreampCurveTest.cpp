/*
 * Checks a second spline curve, split into 6520 segments of 0.1 V from -326 V to 326 V, with a
 * straight line continuing it at each end. Fixed values, the natural-spline equations, the joins
 * to the lines, a fine sweep for rising output and extreme inputs each get a test. All functions
 * used are static and the tests are independent. A final test reruns the Python generator and
 * compares the result with the stored table.
 */
#include "models/amp1/Amp1PreampCurve.h"

#include "models/amp1/Amp1PreampCurveData.h"

#include "testing/GeneratorCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace {

using Vantor::Amp1PreampCurve;

TEST(Amp1PreampCurveTest, MeetsEveryTellingValue)
{
    struct Row
    {
        double v, expected, tolerance;
    };
    // The rows at -326 V and 0 V have full-precision values and are allowed about 1e-9 of their
    // size. The others are rounded, so their tolerance is half a unit of the last decimal given.
    const Row rows[] = {
        {-326, -7.699276050387142, 7.7e-9},
        {-100, -0.52968, 5e-6},
        {-2.5, 2.56340, 5e-6},
        {-2, 2.57926, 5e-6},
        {-1.5, 2.71752, 5e-6},
        {-1, 3.16145, 5e-6},
        {0, 4.079101373538549, 4.1e-9},
        {1, 5.01046, 5e-6},
        {5, 8.78617, 5e-6},
        {10, 13.55402, 5e-6},
        {50, 52.18328, 5e-6},
        {100, 100.84474, 5e-6},
        {150, 149.48433, 5e-6},
        {200, 195.60336, 5e-6},
        {250, 239.57992, 5e-6},
        {300, 281.69823, 5e-6},
        {326, 302.1196, 5e-5},
    };
    for (const auto& row : rows)
        EXPECT_NEAR(Amp1PreampCurve::evaluate(row.v), row.expected, row.tolerance) << "v = " << row.v;
}

TEST(Amp1PreampCurveTest, ZeroVoltSegmentHasItsFixedCoefficients)
{
    // Segment 3260 starts at 0 V, since 326 / 0.1 = 3260. As the coefficients count in segments,
    // 0.0926 per 0.1 V means a slope of about 0.926 per volt.
    const auto& c = Amp1PreampCurve::segment(3260);
    const double expected[4] = {4.079101373538549, 0.09263946986263837, 6.166226775524e-05, -1.50468797812e-06};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(c[static_cast<std::size_t>(i)], expected[i], 1e-9 * std::abs(expected[i])) << "c" << i;
    // The index factor just below 10 puts 0 V itself at the end of the segment before.
    EXPECT_EQ(Amp1PreampCurve::segmentIndex(0.0), 3259);
    // Halfway into the segment, position 3260.5, the small shortfall of the index factor no longer
    // matters.
    EXPECT_EQ(Amp1PreampCurve::segmentIndex(0.05), 3260);
}

TEST(Amp1PreampCurveTest, StoredDataIsANaturalSpline)
{
    const auto& y = Vantor::Amp1PreampCurveData::values;
    const auto& m = Vantor::Amp1PreampCurveData::secondDerivatives;
    // Zero second derivatives at both ends are what make the spline natural, and they let it run
    // into straight lines without a jump in curvature.
    EXPECT_EQ(m.front(), 0.0);
    EXPECT_EQ(m.back(), 0.0);
    double worst = 0.0;
    // Holds at each inner knot for unit spacing, so the stored second derivatives are per segment
    // squared. The end knots have no neighbour on one side and are covered by the two checks
    // above.
    for (std::size_t k = 1; k + 1 < y.size(); ++k)
        worst = std::max(worst, std::abs(m[k - 1] + 4.0 * m[k] + m[k + 1] - 6.0 * (y[k + 1] - 2.0 * y[k] + y[k - 1])));
    EXPECT_LT(worst, 1e-11);
}

TEST(Amp1PreampCurveTest, EndLinesBeyondTheBoundsAndEndSegmentsAtThem)
{
    const double below[] = {-326.0000000000056, -326.1, -400.0, -1e6};
    for (double v : below)
        EXPECT_EQ(Amp1PreampCurve::evaluate(v), 0.03172387435182056 * v + 2.642706988307818) << v;
    const double above[] = {326.0000000000056, 326.1, 500.0, 1e6};
    for (double v : above)
        EXPECT_EQ(Amp1PreampCurve::evaluate(v), 0.7376037315632998 * v + 61.66078875844013) << v;
    EXPECT_EQ(Amp1PreampCurve::segmentIndex(-326.0), 0);
    // 326 V is 6520 steps above the lower end, but the last segment is 6519. The upper bound
    // therefore has to be evaluated at the far end of that segment and not at the start of one
    // that does not exist.
    EXPECT_EQ(Amp1PreampCurve::segmentIndex(326.0), 6519);
    EXPECT_EQ(Amp1PreampCurve::segmentIndex(326.0000000000055), 6519);
    // Value and slope continue smoothly into the lines.
    const double h = 1e-4;
    EXPECT_NEAR(Amp1PreampCurve::evaluate(-326.0), 0.03172387435182056 * -326.0 + 2.642706988307818, 1e-9);
    EXPECT_NEAR(Amp1PreampCurve::evaluate(326.0), 0.7376037315632998 * 326.0 + 61.66078875844013, 1e-9);
    // Forward difference at the lower end and backward at the upper one, so that both points lie
    // on the spline and the result is compared with the slope of the line.
    EXPECT_NEAR((Amp1PreampCurve::evaluate(-326.0 + h) - Amp1PreampCurve::evaluate(-326.0)) / h, 0.0317238743, 1e-6);
    EXPECT_NEAR((Amp1PreampCurve::evaluate(326.0) - Amp1PreampCurve::evaluate(326.0 - h)) / h, 0.7376037315, 1e-5);
}

TEST(Amp1PreampCurveTest, RisesMonotonicallyOverTheWholeRange)
{
    double previous = Amp1PreampCurve::evaluate(-330.0);
    for (int i = 1; i <= 660000; ++i) {
        // Computed from i each time so that rounding does not add up over 660000 steps. The range
        // reaches 4 V beyond both ends and so covers the joins. Even on the flat lower line a step
        // of 0.001 V adds about 3.2e-5, far more than rounding, so a strict rise can be demanded.
        const double v = -330.0 + 0.001 * i;
        const double out = Amp1PreampCurve::evaluate(v);
        ASSERT_GT(out, previous) << "v = " << v;
        previous = out;
    }
}

TEST(Amp1PreampCurveTest, LookupStaysInsideTheTableForAnyInput)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The finite values near 326 sit right at the bounds, where rounding in the index could step
    // past the last segment; the others test that huge, infinite and NaN inputs still give a valid
    // index.
    const double inputs[] = {-inf,
                             inf,
                             nan,
                             -nan,
                             std::numeric_limits<double>::max(),
                             -1e300,
                             -326.0000000000055,
                             326.0000000000055,
                             std::nextafter(326.0000000000056, 0.0)};
    for (double v : inputs) {
        const int k = Amp1PreampCurve::segmentIndex(v);
        EXPECT_GE(k, 0) << v;
        EXPECT_LE(k, 6519) << v;
    }
    // Both end lines have a positive slope, so infinity keeps its sign on either side; NaN must
    // pass through and not turn into an ordinary voltage.
    EXPECT_EQ(Amp1PreampCurve::evaluate(-inf), -inf);
    EXPECT_EQ(Amp1PreampCurve::evaluate(inf), inf);
    EXPECT_TRUE(std::isnan(Amp1PreampCurve::evaluate(nan)));
    EXPECT_TRUE(std::isfinite(Amp1PreampCurve::evaluate(326.0000000000055)));
}

TEST(Amp1PreampCurveTest, CheckedInDataEqualsGeneratorOutput)
{
    // Every number to 1e-12 of its size: the generator's own accuracy, with room for another machine's last digit.
    const std::string root = VANTOR_SOURCE_DIR;
    Vantor::testing::expectGeneratorOutputMatches("/usr/bin/python3 '" + root +
                                                      "/tools/curves/amp1_preamp_curve.py' --stdout",
                                                  root + "/models/amp1/Amp1PreampCurveData.h", 1e-12);
}

} // namespace
