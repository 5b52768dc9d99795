#include "dsp/TaperTable.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The post-gain taper of the first amplifier: flat to the middle, then a steep fall and a long tail.
constexpr Vantor::TaperTable<6> masterTaper{{0.0f, 0.35f, 0.5f, 0.7f, 0.8f, 1.0f},
                                            {1.0f, 1.0f, 1.0f, 0.05f, 0.02f, 0.01f}};

TEST(TaperTableTest, InterpolatesInSinglePrecisionOnTheBisectedSegment)
{
    struct Row
    {
        float p;
        double expected;
    };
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
        EXPECT_EQ(static_cast<double>(masterTaper.evaluate(row.p)), row.expected) << "p = " << row.p;
}

TEST(TaperTableTest, HoldsItsEndValuesOutsideTheTable)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Row
    {
        float p;
        float expected;
    };
    const Row rows[] = {{-0.5f, 1.0f}, {-inf, 1.0f}, {nan, 1.0f}, {1.5f, 0.01f}, {inf, 0.01f}};
    for (const auto& row : rows)
        EXPECT_EQ(masterTaper.evaluate(row.p), row.expected) << "p = " << row.p;
}

TEST(TaperTableTest, TwoPointTableIsAStraightLine)
{
    constexpr Vantor::TaperTable<2> line{{0.0f, 1.0f}, {2.0f, 4.0f}};
    static_assert(line.evaluate(0.5f) == 3.0f);
    EXPECT_EQ(line.evaluate(0.25f), 2.5f);
    EXPECT_EQ(line.evaluate(1.0f), 4.0f);
}

} // namespace
