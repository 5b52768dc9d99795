/*
 * Feeds a tap tempo counter with made-up timestamps and checks, tap by tap, whether it accepts the
 * tap and which average interval it reports, then the resulting tempo. A tap is accepted when no
 * interval in the stored history exceeds the limit. Other tests cover the zero-filled initial
 * history, the real clock and histories too short to hold an interval.
 */
#include "dsp/TapTempo.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

struct Tap
{
    std::int64_t timeMs;
    bool accepted;
    // A rejected tap leaves the last accepted average in place, and -1 means that none has been
    // measured yet.
    double averageAfter;
};

struct TapSequence
{
    const char* name;
    std::vector<Tap> taps;
    // 60000 divided by the average, held within 2 and 960: 500 ms gives 120, while 40 ms would
    // give 1500 and is cut to 960.
    double bpmAfter;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TapSequence.
void PrintTo(const TapSequence& sequence, std::ostream* os)
{
    *os << sequence.name;
}

class TapTempoSequenceTest : public ::testing::TestWithParam<TapSequence>
{};

TEST_P(TapTempoSequenceTest, AcceptsOnlyFullHistoriesOfShortIntervals)
{
    Vantor::TapTempo tempo(3, 3000, 2.0, 960.0);
    for (const Tap& tap : GetParam().taps) {
        EXPECT_EQ(tempo.tapAt(tap.timeMs), tap.accepted) << "tap at " << tap.timeMs;
        EXPECT_DOUBLE_EQ(tempo.getAverageInterval(), tap.averageAfter) << "tap at " << tap.timeMs;
    }
    EXPECT_DOUBLE_EQ(tempo.getBpm(), GetParam().bpmAfter);
}

// The first tap at 10000 fails since the history still holds zeros, a gap of 10000 ms. After the
// gap from 11000 to 15000, two more taps are needed to push 11000 out. Only the span counts: 5000,
// 5400, 6000 average (6000 - 5000) / 2 = 500.
INSTANTIATE_TEST_SUITE_P(
    Sequences, TapTempoSequenceTest,
    ::testing::Values(
        TapSequence{"SteadyHalfSeconds", {{10000, false, -1}, {10500, false, -1}, {11000, true, 500}}, 120},
        TapSequence{"LongGapFailsUntilRefilled",
                    {{10000, false, -1},
                     {10500, false, -1},
                     {11000, true, 500},
                     {15000, false, 500},
                     {15500, false, 500},
                     {16000, true, 500}},
                    120},
        TapSequence{"GapAfterFirstTapsOnly",
                    {{10000, false, -1}, {14000, false, -1}, {14500, false, -1}, {15000, true, 500}},
                    120},
        TapSequence{"IntervalAtTheLimitCounts", {{0, true, 0}, {3000, true, 1500}, {6000, true, 3000}}, 20},
        TapSequence{"FastTapsAreLimited", {{10000, false, -1}, {10040, false, -1}, {10080, true, 40}}, 960},
        TapSequence{"UnevenTapsAverageTheSpan", {{5000, false, -1}, {5400, false, -1}, {6000, true, 500}}, 120},
        TapSequence{"NoMeasurementGivesLowerBound", {{7000, false, -1}}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TapTempoTest, ZeroFilledHistoryCountsAsTapsAtTimeZero)
{
    Vantor::TapTempo tempo(3, 3000, 2.0, 960.0);
    EXPECT_TRUE(tempo.tapAt(1000));
    EXPECT_DOUBLE_EQ(tempo.getAverageInterval(), 500.0);
}

TEST(TapTempoTest, SlowTempoFallsToLowerBound)
{
    // The limit is raised to 100000 ms so that taps 40 s apart count; they give 1.5 beats per
    // minute, below the bound of 2.
    Vantor::TapTempo tempo(3, 100000, 2.0, 960.0);
    tempo.tapAt(0);
    tempo.tapAt(40000);
    ASSERT_TRUE(tempo.tapAt(80000));
    EXPECT_DOUBLE_EQ(tempo.getAverageInterval(), 40000.0);
    EXPECT_DOUBLE_EQ(tempo.getBpm(), 2.0);
}

TEST(TapTempoTest, ClockTapsMeasureElapsedTime)
{
    Vantor::TapTempo tempo(2, 3000, 2.0, 960.0);
    const std::int64_t before = Vantor::TapTempo::getCurrentTimeMs();
    tempo.tapAt(before - 250);
    ASSERT_TRUE(tempo.tap());
    // The clock only moves forward, so the interval is at least the 250 ms given.
    EXPECT_GE(tempo.getAverageInterval(), 250.0);
    EXPECT_LT(tempo.getAverageInterval(), 3000.0);
}

TEST(TapTempoTest, TinyHistoriesNeverMeasure)
{
    Vantor::TapTempo single(1, 3000, 2.0, 960.0);
    EXPECT_TRUE(single.tapAt(100));
    EXPECT_DOUBLE_EQ(single.getBpm(), 2.0);
    Vantor::TapTempo none(0, 3000, 2.0, 960.0);
    EXPECT_TRUE(none.tapAt(100));
    EXPECT_DOUBLE_EQ(none.getBpm(), 2.0);
}

} // namespace
