/*
 * Looks up values in small piecewise-linear tables and compares them with results worked out by
 * hand. Inputs at a breakpoint must return its stored value, those between are interpolated, and
 * those outside continue the nearest end segment. The descriptor decides which value wins where a
 * breakpoint is repeated.
 */
#include "dsp/TaperTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Vantor::TaperDescriptor;
using Vantor::TaperTable;

const TaperDescriptor ends{0, 0};
const TaperTable<5> fivePoint{&ends, {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}, {0.0f, 0.01f, 0.15f, 0.5f, 1.0f}};
const TaperTable<6> sixPoint{&ends, {0.0f, 0.35f, 0.5f, 0.7f, 0.8f, 1.0f}, {1.0f, 0.8f, 0.1f, 0.05f, 0.02f, 0.01f}};

TEST(TaperTableTest, FivePointTableInterpolatesItsSegments)
{
    struct Row
    {
        float v, expected, tolerance;
    };
    // Zero tolerance marks the breakpoints. 0.6 lies 0.4 of the way from 0.5 to 0.75, giving 0.15
    // + 0.4 x 0.35 = 0.29. 1.25 continues the last slope of 2 to 1.5.
    const Row rows[] = {
        {0.0f, 0.0f, 0.0f},      {1.0f, 1.0f, 0.0f},     {0.5f, 0.15f, 0.0f},  {0.6f, 0.29f, 1e-6f},
        {0.125f, 0.005f, 1e-7f}, {0.875f, 0.75f, 1e-6f}, {0.25f, 0.01f, 0.0f}, {0.75f, 0.5f, 0.0f},
        {-0.25f, -0.01f, 1e-7f}, {1.25f, 1.5f, 1e-6f},
    };
    for (const Row& row : rows)
        EXPECT_NEAR(fivePoint.lookup(row.v), row.expected, row.tolerance) << "v = " << row.v;
}

TEST(TaperTableTest, EveryBreakpointOfTheSixPointTableReturnsItsValueExactly)
{
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(sixPoint.lookup(sixPoint.breakpoints[i]), sixPoint.values[i]) << "breakpoint " << i;
    // Just below a breakpoint the lookup is still on the previous segment, so the values meet continuously.
    EXPECT_NEAR(sixPoint.lookup(std::nextafter(0.8f, 0.0f)), 0.02f, 1e-6f);
    EXPECT_NEAR(sixPoint.lookup(0.25f), 0.8571428656578064f, 1e-7f);
}

TEST(TaperTableTest, SingleSegmentTableAndNaNTerminate)
{
    const TaperTable<2> linear{&ends, {0.0f, 1.0f}, {2.0f, 4.0f}};
    EXPECT_EQ(linear.lookup(0.5f), 3.0f);
    EXPECT_EQ(linear.lookup(2.0f), 6.0f);
    // Comparisons with NaN are false, so the search must still end, and the result must be NaN
    // rather than some table value.
    EXPECT_TRUE(std::isnan(fivePoint.lookup(std::numeric_limits<float>::quiet_NaN())));
}

TEST(TaperTableTest, ExactMatchOffsetsMoveTheMatchedBreakpoints)
{
    // A repeated breakpoint (a step): bisection lands on the later segment, the matched inner breakpoint on the
    // earlier value.
    const TaperDescriptor inner{1, 1};
    // Both tables hold the same points, so the descriptor alone explains why 0.5 gives 0.25 here
    // and 0.75 below.
    const TaperTable<4> matchedInner{&inner, {0.0f, 0.5f, 0.5f, 1.0f}, {0.0f, 0.25f, 0.75f, 1.0f}};
    const TaperTable<4> matchedEnds{&ends, {0.0f, 0.5f, 0.5f, 1.0f}, {0.0f, 0.25f, 0.75f, 1.0f}};
    EXPECT_EQ(matchedInner.lookup(0.5f), 0.25f);
    EXPECT_EQ(matchedEnds.lookup(0.5f), 0.75f);
}

} // namespace
