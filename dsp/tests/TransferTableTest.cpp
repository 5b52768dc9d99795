/*
 * Builds cubic tables from evenly spaced samples and checks the coefficients for straight lines,
 * then the values for a sine. Inside the grid the table must follow the curve, and outside it the
 * line through the two nearest end points.
 */
#include "dsp/TransferTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using namespace Vantor;

std::vector<double> grid(double x0, double step, int n)
{
    std::vector<double> x(static_cast<std::size_t>(n));
    // Multiplying by i instead of adding step repeatedly keeps rounding errors from building up
    // along the grid.
    for (int i = 0; i < n; ++i)
        x[static_cast<std::size_t>(i)] = x0 + step * i;
    return x;
}

TEST(CubicInterpolatorTest, StraightLinesAreReproducedWithZeroCurvature)
{
    for (int n : {2, 3, 7}) {
        std::vector<double> x = grid(-1.0, 0.5, n), y;
        for (double v : x)
            y.push_back(3.0 * v - 2.0);
        CubicInterpolator<double, 2> spline(std::move(x), std::move(y));
        EXPECT_TRUE(x.empty());
        const double* c = spline.getCoefficients();
        // Each interval owns four coefficients in rising powers of the position within it, which
        // runs from 0 to 1. The last point has a block too, and it must be all zero.
        for (int k = 0; k < n - 1; ++k) {
            EXPECT_NEAR(c[4 * k + 2], 0.0, 1e-12) << n;
            EXPECT_NEAR(c[4 * k + 3], 0.0, 1e-12) << n;
            EXPECT_NEAR(c[4 * k + 1], 1.5, 1e-12) << n; // slope 3 times the step 0.5
        }
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(c[4 * (n - 1) + k], 0.0);
        EXPECT_DOUBLE_EQ(spline.getInverseStep(), 2.0);
    }
}

TEST(TransferTableTest, FollowsTheCurveInsideAndStraightLinesOutside)
{
    std::vector<double> x = grid(0.0, 0.1, 64), y;
    for (double v : x)
        y.push_back(std::sin(v));
    // These must be read before the vectors are moved into the table.
    const double x0 = x.front(), x1 = x[1], xl = x.back(), xm = x[62];
    const double y0 = y.front(), y1 = y[1], yl = y.back(), ym = y[62];
    TransferTable table(std::move(x), std::move(y));

    for (double v = 0.05; v < 6.2; v += 0.013)
        ASSERT_NEAR(table.getValue(v), std::sin(v), 2e-4) << v;
    // The tiny offset keeps the lookup from rounding into the interval before point k.
    for (int k = 0; k < 63; ++k)
        ASSERT_NEAR(table.getValue(0.1 * k + 1e-12), std::sin(0.1 * k), 1e-9) << k;

    EXPECT_NEAR(table.getValue(x0), y0, 1e-15);
    EXPECT_NEAR(table.getValue(xl), yl, 1e-12);
    const double lowSlope = (y1 - y0) / (x1 - x0);
    EXPECT_NEAR(table.getValue(-2.0), y0 - 2.0 * lowSlope, 1e-12);
    const double highSlope = (yl - ym) / (xl - xm);
    EXPECT_NEAR(table.getValue(xl + 3.0), yl + 3.0 * highSlope, 1e-9);
    EXPECT_TRUE(std::isnan(table.getValue(std::numeric_limits<double>::quiet_NaN())));
}

} // namespace
