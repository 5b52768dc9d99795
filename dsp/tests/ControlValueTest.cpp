/*
 * Pins how a raw float becomes a control setting: a value limited to 0 to 1, an on/off switch, or
 * an index among n positions. The tables concentrate on NaN, infinities, signed zero and the
 * floats next to each threshold, where a different rounding would move a control to another
 * position.
 */
#include "dsp/ControlValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Vantor {
namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();
// The closest floats below each threshold, so that a comparison off by a single rounding step is
// noticed.
const float belowThird = std::nextafter(1.0f / 3.0f, 0.0f);
const float third = 1.0f / 3.0f;
const float twoThirds = 2.0f / 3.0f;
const float belowOne = std::nextafter(1.0f, 0.0f);
const float belowHalf = std::nextafter(0.5f, 0.0f);

TEST(ControlValueTest, ClampKeepsTheTravelAndMapsEverythingElseOntoItsEnds)
{
    struct Row
    {
        float in, out;
    };
    const Row rows[] = {{nan, 0.0f},  {-nan, 0.0f},       {inf, 1.0f},      {-inf, 0.0f},   {-0.0f, 0.0f},
                        {0.0f, 0.0f}, {-1e-30f, 0.0f},    {1e-45f, 1e-45f}, {0.25f, 0.25f}, {belowOne, belowOne},
                        {1.0f, 1.0f}, {1.0000001f, 1.0f}, {3.5f, 1.0f},     {-7.0f, 0.0f}};
    for (const Row& row : rows) {
        const float v = ControlValue::clampNormalised(row.in);
        EXPECT_EQ(v, row.out) << "in " << row.in;
        // Negative zero compares equal to zero, so the comparison above cannot tell them apart and
        // the sign bit is checked separately.
        EXPECT_FALSE(std::signbit(v)) << "in " << row.in << ": no negative zero reaches a control";
    }
}

TEST(ControlValueTest, SwitchIsOnFromOneHalfAndNaNReadsAsOff)
{
    struct Row
    {
        float in;
        bool on;
    };
    const Row rows[] = {{nan, false},       {-nan, false}, {-inf, false}, {-0.0f, false}, {0.0f, false},
                        {belowHalf, false}, {0.5f, true},  {0.75f, true}, {1.0f, true},   {inf, true}};
    for (const Row& row : rows)
        EXPECT_EQ(ControlValue::isSwitchOn(row.in), row.on) << "in " << row.in;
}

TEST(ControlValueTest, SelectorTruncatesInSinglePrecisionAndFoldsTheTopOntoTheLastPosition)
{
    struct Row
    {
        float in;
        int positions;
        int index;
    };
    // Three positions: 0.7 gives 2.1 and index 2, while 1.0 gives 3 and is folded back to 2. Zero
    // positions still yield index 0.
    const Row rows[] = {
        {nan, 3, 0},   {-nan, 3, 0},       {inf, 3, 2},   {-inf, 3, 0},  {-0.0f, 3, 0},
        {0.0f, 3, 0},  {belowThird, 3, 0}, {third, 3, 1}, {0.5f, 3, 1},  {twoThirds, 3, 2},
        {0.7f, 3, 2},  {belowOne, 3, 2},   {1.0f, 3, 2},  {2.0f, 3, 2},  {-0.5f, 3, 0},
        {0.49f, 2, 0}, {belowHalf, 2, 0},  {0.5f, 2, 1},  {1.0f, 2, 1},  {nan, 2, 0},
        {0.99f, 1, 0}, {1.0f, 1, 0},       {0.5f, 0, 0},  {0.3f, 10, 3}, {1.0f, 10, 9},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ControlValue::steppedSelector(row.in, row.positions), row.index)
            << "in " << row.in << " with " << row.positions << " positions";
}

TEST(ControlValueTest, SelectorAgreesWithTheSinglePrecisionProductAtEveryStepBoundary)
{
    // Just below, at and just above each k / n: the result is exactly trunc(n * v) as a float product, so a stored
    // program that sat on a boundary keeps its position.
    for (int n = 2; n <= 7; ++n) {
        for (int k = 1; k < n; ++k) {
            const float boundary = static_cast<float>(k) / static_cast<float>(n);
            for (float v : {std::nextafter(boundary, 0.0f), boundary, std::nextafter(boundary, 1.0f)}) {
                // The product must be a float. For n = 6 and k = 5 the stored quotient lies
                // slightly below 5 / 6; the float product rounds to 5.0, whereas the exact product
                // would truncate to 4.
                const float product = static_cast<float>(n) * v;
                EXPECT_EQ(ControlValue::steppedSelector(v, n), static_cast<int>(std::trunc(product)))
                    << "n " << n << " v " << v;
            }
        }
    }
}

} // namespace
} // namespace Vantor
