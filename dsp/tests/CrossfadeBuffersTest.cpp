/*
 * Checks the crossfade gain curves, selected by number, and the routine that blends a source
 * buffer into a destination along them. Single points pin each curve's shape, a sweep looks for
 * jumps, and the blend is checked with the linear curve, where expected samples can be worked out
 * by hand.
 */
#include "dsp/CrossfadeBuffers.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace Vantor {
namespace {

struct CurvePoint
{
    int32_t curve;
    double p;
    double gain;
};

class CrossfadeCurveTest : public ::testing::TestWithParam<CurvePoint>
{};

TEST_P(CrossfadeCurveTest, GainMatchesTheCurveInBothPrecisions)
{
    const CurvePoint& c = GetParam();
    EXPECT_NEAR(crossfadeGain(static_cast<float>(c.p), c.curve), c.gain, 2e-6);
    EXPECT_NEAR(crossfadeGain(c.p, c.curve), c.gain, 2e-7);
}

// Curve 99 gives the same 0.3 as curve 0, so an unknown number falls back to the linear curve.
// Curves 3 and 4 are checked on both sides of their midpoint.
INSTANTIATE_TEST_SUITE_P(Curves, CrossfadeCurveTest,
                         ::testing::Values(CurvePoint{0, 0.3, 0.3}, CurvePoint{99, 0.3, 0.3},
                                           CurvePoint{1, 0.5, 0.5 / 5.0}, CurvePoint{2, 0.5, 4.5 / 5.0},
                                           CurvePoint{3, 0.25, 0.5 * 0.5 / 5.0}, CurvePoint{3, 0.75, 0.5 * (1 + 0.9)},
                                           CurvePoint{4, 0.25, 0.5 * 0.9}, CurvePoint{4, 0.75, 0.5 * (1 + 0.1)},
                                           CurvePoint{5, 0.5, 0.1}, CurvePoint{5, 0.75, 0.55}, CurvePoint{6, 0.1, 0.5},
                                           CurvePoint{6, 0.05, 0.25}, CurvePoint{6, 0.55, 0.75},
                                           CurvePoint{7, 0.0, 0.5 / 9}, CurvePoint{7, 0.5, 4.5 / 9},
                                           CurvePoint{7, 1.0, 8.5 / 9}));

TEST(CrossfadeBuffersTest, EveryCurveRunsFromZeroToOneAndIsContinuousAtItsBreaks)
{
    // Curve 7 is left out: it starts at 0.5 / 9 instead of 0 and moves in steps, so neither check
    // applies to it.
    for (int32_t curve = 0; curve <= 6; ++curve) {
        EXPECT_NEAR(crossfadeGain(0.0, curve), 0.0, 1e-12) << curve;
        EXPECT_NEAR(crossfadeGain(1.0, curve), 1.0, 1e-7) << curve;
        EXPECT_NEAR(crossfadeGain(2.0, curve), 1.0, 1e-7) << "limited position, curve " << curve;
        // Curve 6 climbs to 0.5 within the first tenth, which is 0.005 per step here, so the limit
        // of 0.02 leaves room for steep stretches but not for a break.
        for (double p = 0.0; p < 1.0; p += 0.001)
            ASSERT_LT(std::abs(crossfadeGain(p + 0.001, curve) - crossfadeGain(p, curve)), 0.02) << curve << " " << p;
    }
}

TEST(CrossfadeBuffersTest, StepCurveHoldsNineLevelsForANinthEach)
{
    std::set<float> levels;
    const int n = 900;
    for (int i = 0; i < n; ++i) {
        const float g = crossfadeGain(static_cast<float>(i) / n, 7);
        levels.insert(g);
        // The integer division picks the level: i = 250 gives 2, hence 2.5 / 9.
        EXPECT_NEAR(g, (i / 100 + 0.5f) / 9.0f, 1e-6f) << i;
    }
    EXPECT_EQ(levels.size(), 9u);
}

TEST(CrossfadeBuffersTest, BlendsFromDestinationToSourceAlongThePosition)
{
    std::vector<double> destination{1, 1, 1, 1, 1, 1};
    const std::vector<double> source{3, 3, 3, 3, 3, 3};
    // The fourth argument is the step per sample and the last one the starting position. The first
    // sample is 0.75 x 1 + 0.25 x 3 = 1.5.
    crossfadeBuffers(destination.data(), source.data(), 6, 0.25, 0, 0.25);
    // positions 0.25, 0.5, 0.75, 1, then limited to 1
    const double expected[] = {1.5, 2.0, 2.5, 3.0, 3.0, 3.0};
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(destination[i], expected[i]) << i;

    std::vector<float> d{0, 0, 0, 0};
    const std::vector<float> s{1, 1, 1, 1};
    crossfadeBuffers(d.data(), s.data(), 4, 0.25f, 0, 0.0f);
    EXPECT_EQ(d, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f}));
}

} // namespace
} // namespace Vantor
