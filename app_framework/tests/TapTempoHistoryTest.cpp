#include "app_framework/TapTempoHistory.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace Vantor {
namespace {

struct TapCase
{
    const char* name;
    std::vector<int64_t> tapsMs;
    float minMs;
    float maxMs;
    /** The answer to the last tap. */
    std::optional<float> expected;
};

class TapTempoHistoryTest : public ::testing::TestWithParam<TapCase>
{};

TEST_P(TapTempoHistoryTest, LastTapGivesExpectedValue)
{
    const TapCase& c = GetParam();
    TapTempoHistory history;
    std::optional<float> answer;
    for (int64_t time : c.tapsMs)
        answer = history.tap(time, c.minMs, c.maxMs);
    ASSERT_EQ(answer.has_value(), c.expected.has_value());
    if (c.expected) {
        EXPECT_NEAR(*answer, *c.expected, 1e-6f);
    }
}

// Clock origins far from 0, as a monotonic clock has, so the zeros the history starts with are far in the past.
constexpr int64_t t0 = 7'000'000;

INSTANTIATE_TEST_SUITE_P(
    Cases, TapTempoHistoryTest,
    ::testing::Values(
        TapCase{"EvenTaps", {t0, t0 + 500, t0 + 1000}, 100.0f, 2000.0f, (500.0f - 100.0f) / 1900.0f},
        TapCase{"FirstTapsAfterLongSilence", {t0, t0 + 500}, 100.0f, 2000.0f, std::nullopt},
        TapCase{"AverageOfTwoIntervals", {t0, t0 + 400, t0 + 1000}, 100.0f, 2000.0f, (500.0f - 100.0f) / 1900.0f},
        TapCase{"SlowerThanMaxGivesOne", {t0, t0 + 2500, t0 + 5000}, 100.0f, 2000.0f, 1.0f},
        TapCase{"FasterThanMinGivesZero", {t0, t0 + 50, t0 + 100}, 100.0f, 2000.0f, 0.0f},
        TapCase{"IntervalJustAboveLimit", {t0, t0 + 3001, t0 + 3500}, 100.0f, 5000.0f, std::nullopt},
        TapCase{"IntervalAtLimitCounts", {t0, t0 + 3000, t0 + 6000}, 100.0f, 5000.0f, (3000.0f - 100.0f) / 4900.0f},
        TapCase{"PauseThenTwoTapsGiveNothing",
                {t0, t0 + 500, t0 + 1000, t0 + 9000, t0 + 9500},
                100.0f,
                2000.0f,
                std::nullopt},
        TapCase{"PauseThenThirdTapCountsAgain",
                {t0, t0 + 500, t0 + 1000, t0 + 9000, t0 + 9500, t0 + 10000},
                100.0f,
                2000.0f,
                (500.0f - 100.0f) / 1900.0f},
        TapCase{"EmptyRangeGivesZeroNotNaN", {t0, t0 + 500, t0 + 1000}, 500.0f, 500.0f, 0.0f}),
    [](const ::testing::TestParamInfo<TapCase>& info) { return std::string(info.param.name); });

TEST(TapTempoHistoryKeepsTimes, NewestFirstAndKeptWhenTooFarApart)
{
    TapTempoHistory history;
    history.tap(t0, 100.0f, 2000.0f);
    history.tap(t0 + 10'000, 100.0f, 2000.0f);
    EXPECT_EQ(history.getTimes()[0], t0 + 10'000);
    EXPECT_EQ(history.getTimes()[1], t0);
    EXPECT_EQ(history.getTimes()[2], 0);
}

} // namespace
} // namespace Vantor
