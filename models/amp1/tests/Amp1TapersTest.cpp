/*
 * Pins the tapers of the two gain potentiometers and of the master scale to exact values, and
 * checks that the gain tapers rise without a jump at the middle. Taper and resistances are
 * compared separately, so a failure tells whether the curve or the conversion to ohms has changed.
 */
#include "models/amp1/Amp1Tapers.h"

#include <gtest/gtest.h>

namespace {

namespace Tapers = Vantor::Amp1Tapers;

TEST(Amp1TapersTest, GainPotentiometersGiveTheirExactResistances)
{
    struct Row
    {
        bool lead;
        float v;
        double taper, upper, lower;
    };
    // The lead's upper leg has 1e6 in parallel: taper 0.125 leaves 0.875 * 1e6 + 1 = 875001, and
    // with 1e6 across it about 466667 remains. The rhythm rows have no such parallel part.
    const double leadMiddleUpper = 875001.0 * 1e6 / (875001.0 + 1e6);
    const Row rows[] = {
        {false, 0.0f, 0.0, 1000001.0, 1.0},
        {false, 0.5f, 0.05000000074505806, 950000.9992549419, 50001.00074505806},
        {false, 1.0f, 1.0, 1.0, 1000001.0},
        {true, 0.0f, 0.0, 500000.249999875, 1.0},
        {true, 0.5f, 0.125, leadMiddleUpper, 125001.0},
        {true, 1.0f, 1.0, 0.999999000001, 1000001.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << (row.lead ? "lead " : "rhythm ") << row.v);
        const double taper = row.lead ? Tapers::leadGainTaper(row.v) : Tapers::rhythmGainTaper(row.v);
        EXPECT_EQ(taper, row.taper);
        const auto pot = row.lead ? Tapers::leadGain(row.v) : Tapers::rhythmGain(row.v);
        EXPECT_DOUBLE_EQ(pot.upper, row.upper);
        EXPECT_DOUBLE_EQ(pot.lower, row.lower);
    }
}

TEST(Amp1TapersTest, GainTapersJoinAtTheMiddleAndRise)
{
    // Starting below 0 lets the first step, whose taper is 0, pass the strict comparison.
    float previousRhythm = -1.0f;
    float previousLead = -1.0f;
    for (int i = 0; i <= 1000; ++i) {
        const float v = static_cast<float>(i) / 1000.0f;
        const float r = Tapers::rhythmGainTaper(v);
        const float l = Tapers::leadGainTaper(v);
        ASSERT_GT(r, previousRhythm) << v;
        ASSERT_GT(l, previousLead) << v;
        previousRhythm = r;
        previousLead = l;
    }
    EXPECT_NEAR(Tapers::rhythmGainTaper(0.5001f), 0.05f, 1e-3f);
    EXPECT_NEAR(Tapers::leadGainTaper(0.5001f), 0.125f, 1e-3f);
}

TEST(Amp1TapersTest, MasterScaleFollowsThePostGain)
{
    struct Row
    {
        float p;
        double expected;
    };
    // The expected numbers are floats widened to double, so they compare exactly. 0.6 lies halfway
    // between 0.5 and 0.7, and its 0.525 is the mean of 1.0 and 0.05.
    const Row rows[] = {
        {0.0f, 1.0},
        {0.25f, 1.0},
        {0.35f, 1.0},
        {0.5f, 1.0},
        {0.6f, 0.5249998569488525},
        {0.7f, 0.05000000074505806},
        {0.75f, 0.03500000014901161},
        {0.8f, 0.019999999552965164},
        {1.0f, 0.009999999776482582},
    };
    for (const auto& row : rows)
        EXPECT_EQ(static_cast<double>(Tapers::masterScaleTaper(row.p)), row.expected) << "p = " << row.p;
}

} // namespace
