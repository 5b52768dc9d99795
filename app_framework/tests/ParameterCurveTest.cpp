/*
 * Checks the curves that bend a normalised value, and the ranges that combine such a curve with a
 * minimum and maximum. One table of golden points serves both directions: map must lead from input
 * to mapped, and inverse back again. Steps is tested apart, because its inverse gives the centre
 * of a step and cannot restore the input. The curve and range conversions run in float and in
 * double, with the points stored as double and narrowed for each run.
 */
#include "app_framework/ParameterCurve.h"
#include "app_framework/ParameterRange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace Vantor;

// One point on a curve. For a knee, shape is the position of the bend and skew sets its height:
// with 0.5 and 0.1 the curve runs from 0 to (0.1, 0.5) and on to (1, 1). Input 0.55 is halfway
// along the second segment and gives 0.75. A skew of 2.0 bends at the same height as 0.5.
struct CurveCase
{
    int32_t type;
    double skew;
    double shape;
    double input;
    double mapped;
};

// Golden points of every curve, including the knees' segment ends and the degenerate knees that fall back to the
// identity.
const CurveCase curveCases[] = {
    {ParameterCurve::Linear, 9.0, 0.0, 0.3, 0.3},
    {ParameterCurve::Skewed, 9.0, 0.0, 0.5, 0.9},
    {ParameterCurve::Skewed, 9.0, 0.0, 0.0, 0.0},
    {ParameterCurve::Skewed, 9.0, 0.0, 1.0, 1.0},
    {ParameterCurve::Skewed, 1.0, 0.0, 0.3, 0.3},
    {ParameterCurve::SkewedInverse, 9.0, 0.0, 0.5, 0.1},
    {ParameterCurve::SCurve, 9.0, 0.0, 0.25, 0.45},
    {ParameterCurve::SCurve, 9.0, 0.0, 0.5, 0.5},
    {ParameterCurve::SCurve, 9.0, 0.0, 0.75, 0.55},
    {ParameterCurve::SCurveInverse, 9.0, 0.0, 0.25, 0.05},
    {ParameterCurve::SCurveInverse, 9.0, 0.0, 0.75, 0.95},
    {ParameterCurve::Knee, 0.5, 0.1, 0.1, 0.5},
    {ParameterCurve::Knee, 0.5, 0.1, 0.05, 0.25},
    {ParameterCurve::Knee, 0.5, 0.1, 0.55, 0.75},
    {ParameterCurve::Knee, 0.5, 0.1, 1.0, 1.0},
    {ParameterCurve::Knee, 2.0, 0.1, 0.1, 0.5},
    {ParameterCurve::Knee, 0.25, 0.5, 0.5, 0.25},
    {ParameterCurve::Knee, 0.5, 0.0, 0.3, 0.3},
    {ParameterCurve::Knee, 0.0, 0.1, 0.3, 0.3},
    {ParameterCurve::Knee, 0.5, 1.0, 0.3, 0.3},
    {ParameterCurve::KneeInverse, 0.5, 0.1, 0.5, 0.1},
    {ParameterCurve::KneeInverse, 0.5, 0.1, 0.25, 0.05},
    {ParameterCurve::KneeInverse, 0.5, 0.1, 0.75, 0.55},
    {ParameterCurve::Steps, 4.0, 0.0, 0.3, 0.3},
    {42, 9.0, 0.0, 0.3, 0.3},
    {-1, 9.0, 0.0, 0.7, 0.7},
};

template <typename T>
class ParameterCurveTest : public ::testing::Test
{};
using Precisions = ::testing::Types<float, double>;
TYPED_TEST_SUITE(ParameterCurveTest, Precisions);

TYPED_TEST(ParameterCurveTest, MapsGoldenPoints)
{
    using T = TypeParam;
    // The float tolerance allows for rounding of the golden points as well as of the calculation.
    const T tolerance = std::is_same_v<T, float> ? T(2e-6) : T(1e-12);
    for (const CurveCase& c : curveCases) {
        const T mapped = ParameterCurve::map<T>(T(c.input), c.type, T(c.skew), T(c.shape));
        EXPECT_NEAR(mapped, T(c.mapped), tolerance) << "type " << c.type << " skew " << c.skew << " x " << c.input;
    }
}

TYPED_TEST(ParameterCurveTest, InverseUndoesMapForContinuousTypes)
{
    using T = TypeParam;
    const T tolerance = std::is_same_v<T, float> ? T(2e-6) : T(1e-12);
    for (const CurveCase& c : curveCases) {
        // map leaves 0.3 unchanged for Steps, but inverse turns it into 0.375 with four steps, so
        // there is no round trip to check.
        if (c.type == ParameterCurve::Steps)
            continue;
        const T back = ParameterCurve::inverse<T>(T(c.mapped), c.type, T(c.skew), T(c.shape));
        EXPECT_NEAR(back, T(c.input), tolerance) << "type " << c.type << " skew " << c.skew << " y " << c.mapped;
    }
}

TYPED_TEST(ParameterCurveTest, InverseOfEachTypeIsTheMapOfItsPartner)
{
    using T = TypeParam;
    const int32_t partners[][2] = {{1, 2}, {2, 1}, {3, 4}, {4, 3}, {5, 6}, {6, 5}};
    for (const auto& pair : partners) {
        for (int i = 0; i <= 20; ++i) {
            const T y = T(i) / T(20);
            // Types 5 and 6 take a skew below 1, which together with the shape of 0.7 avoids the
            // cases that fall back to the identity.
            const T skew = pair[0] >= 5 ? T(0.3) : T(5);
            const T shape = T(0.7);
            // Compared exactly, so the inverse of a type must give the very value its partner's
            // map gives, not just a close one.
            EXPECT_EQ(ParameterCurve::inverse<T>(y, pair[0], skew, shape),
                      ParameterCurve::map<T>(y, pair[1], skew, shape))
                << "type " << pair[0] << " y " << y;
        }
    }
}

struct StepCase
{
    float skew;
    double input;
    double centre;
};

const StepCase stepCases[] = {
    {4.0f, 0.0, 0.125}, {4.0f, 0.3, 0.375}, {4.0f, 0.25, 0.375}, {4.0f, 0.999, 0.875}, {4.0f, 1.0, 0.875},
    {3.6f, 0.3, 0.375}, {2.5f, 0.6, 0.75},  {3.5f, 0.6, 0.625},  {1.0f, 0.7, 0.5},     {4.0f, -0.1, 0.125},
};

TYPED_TEST(ParameterCurveTest, StepsInverseGivesCentreOfTheStepInSinglePrecision)
{
    using T = TypeParam;
    for (const StepCase& c : stepCases) {
        const T centre = ParameterCurve::inverse<T>(T(c.input), ParameterCurve::Steps, T(c.skew), T(0));
        // The expected centres are exact binary fractions, so equality holds in both precisions.
        EXPECT_EQ(centre, T(static_cast<float>(c.centre))) << "skew " << c.skew << " y " << c.input;
    }
}

TYPED_TEST(ParameterCurveTest, StepsWithoutAStepLeaveTheValueAlone)
{
    using T = TypeParam;
    // 0.4 rounds to no step at all, and a negative or NaN skew gives no usable count either; the
    // value then passes through unchanged.
    for (const float skew : {0.0f, 0.4f, -3.0f, std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_EQ(ParameterCurve::inverse<T>(T(0.3), ParameterCurve::Steps, T(skew), T(0)), T(0.3)) << skew;
    }
}

struct PlainCase
{
    double plain;
    double normalised;
};

TYPED_TEST(ParameterCurveTest, RangeConvertsPlainValuesWithEndsTestedFirst)
{
    using T = TypeParam;
    ParameterRange<T> range;
    range.min = T(20);
    range.max = T(20000);
    // Values at or beyond an end give exactly 0 or 1. The middle is 20 + 0.5 * 19980 = 10010.
    const PlainCase cases[] = {{20000, 1}, {30000, 1}, {20, 0}, {5, 0}, {10010, 0.5}};
    for (const PlainCase& c : cases)
        EXPECT_EQ(range.toNormalised(T(c.plain)), T(c.normalised)) << c.plain;
    EXPECT_EQ(range.toPlain(T(0.5)), T(10010));
    // 20 + 1.5 * 19980 = 29990, so only the conversion to normalised values limits its result.
    EXPECT_EQ(range.toPlain(T(1.5)), T(29990)) << "normalised values beyond 1 are not clamped";
}

TYPED_TEST(ParameterCurveTest, RangeUsesItsCurveBothWays)
{
    using T = TypeParam;
    ParameterRange<T> range;
    range.min = T(-10);
    range.max = T(10);
    range.curveType = ParameterCurve::Skewed;
    range.skew = 9.0f;
    // 0 is the middle of -10 to 10, so it scales to 0.5 first, and the curve then lifts that to
    // 0.9. toPlain undoes the curve before scaling.
    EXPECT_NEAR(range.toNormalised(T(0)), T(0.9), T(1e-6));
    EXPECT_NEAR(range.toPlain(T(0.9)), T(0), T(1e-5));
}

TEST(ParameterRangeTest, DefaultIsUnitLinearWithBothEnds)
{
    const ParameterRange<float> range;
    EXPECT_EQ(range.min, 0.0f);
    EXPECT_EQ(range.max, 1.0f);
    EXPECT_EQ(range.curveType, 0);
    EXPECT_EQ(range.skew, 0.0f);
    EXPECT_EQ(range.shape, 0.0f);
    EXPECT_TRUE(range.includesMin);
    EXPECT_TRUE(range.includesMax);
    ParameterRange<float> other = range;
    EXPECT_EQ(other, range);
    // Changing a single end flag is enough to make two ranges unequal.
    other.includesMax = false;
    EXPECT_FALSE(other == range);
}

} // namespace
