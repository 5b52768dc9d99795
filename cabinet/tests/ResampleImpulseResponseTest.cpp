/*
 * Drives the impulse-response rate converter with signals whose converted form is known in
 * advance, and with arguments it has to refuse. The valid cases go through one helper, which calls
 * the converter, requires success and watches for writes behind the requested length before
 * handing the samples back. Parameterized cases repeat the timing, level and sine checks over four
 * rate pairs, so a change to the filter is measured for down-conversion, up-conversion and equal
 * rates alike. The refusal cases call the converter directly, because there the result must be a
 * failure and the output must still be overwritten with zeros.
 */
#include "cabinet/ResampleImpulseResponse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double pi = 3.14159265358979323846;
// Lies outside the range of the test signals, which stay within -1 to 1, so a sample that was
// never written can be told from a converted one.
constexpr float sentinel = 7.0f;

// Computes in double and truncates before adding one, so the length covers the last fractional
// sample: 1000 samples from 48000 to 44100 Hz give 918.75, cut to 918, plus 1 is 919. At equal
// rates it is one more than the input length.
int callersLength(int inputLength, float inputRate, float outputRate)
{
    return static_cast<int>(static_cast<double>(inputLength) * outputRate / inputRate) + 1;
}

// The converted signal, with sentinels behind the requested length to catch writes past it.
std::vector<float> resample(const std::vector<float>& input, int outputLength, float inputRate, float outputRate)
{
    std::vector<float> output(static_cast<size_t>(outputLength) + 8, sentinel);
    const Vantor::Result result = Vantor::resampleImpulseResponse(input.data(), static_cast<int>(input.size()),
                                                                  output.data(), outputLength, inputRate, outputRate);
    EXPECT_TRUE(result.wasOk()) << result.getMessage().toStdString();
    for (int i = outputLength; i < outputLength + 8; ++i)
        EXPECT_EQ(output[static_cast<size_t>(i)], sentinel) << "written past the requested length at " << i;
    // The guard samples are dropped only after they were checked, so that size() is the requested
    // length for the callers.
    output.resize(static_cast<size_t>(outputLength));
    return output;
}

TEST(ResampleImpulseResponseTest, FillsExactlyTheRequestedLength)
{
    const std::vector<float> input(1000, 0.25f);
    const int length = callersLength(1000, 48000.0f, 44100.0f);
    ASSERT_EQ(length, 919);
    const std::vector<float> output = resample(input, length, 48000.0f, 44100.0f);
    // Sample 500 of 919 is far from both ends, where the jump from silence to 0.25 makes the
    // filter ring.
    EXPECT_NEAR(output[500], 0.25f, 1e-4f);

    // Longer than the converted signal: the end is padded with zeros. Shorter: it is cut.
    const std::vector<float> padded = resample(input, 1100, 48000.0f, 44100.0f);
    // The converted signal ends near sample 918.75. Starting at 1000 leaves about 81 samples for
    // the filter's tail before exact zeros are demanded.
    for (int i = 1000; i < 1100; ++i)
        ASSERT_EQ(padded[static_cast<size_t>(i)], 0.0f);
    const std::vector<float> cut = resample(input, 300, 48000.0f, 44100.0f);
    // Compared without a tolerance: the requested length may only decide where the output stops,
    // not change the samples before it.
    EXPECT_TRUE(std::equal(cut.begin(), cut.end(), output.begin()));
}

struct RateCase
{
    const char* name;
    float inputRate, outputRate;
};

class ResampleRatesTest : public ::testing::TestWithParam<RateCase>
{};

TEST_P(ResampleRatesTest, AnImpulseLandsAtTheSameTime)
{
    const RateCase& c = GetParam();
    std::vector<float> input(1000, 0.0f);
    // A single sample at index 100 should land at 100 times the rate ratio: 91.875 from 48000 to
    // 44100 Hz, 50 from 96000 to 48000 Hz.
    input[100] = 1.0f;
    const std::vector<float> output =
        resample(input, callersLength(1000, c.inputRate, c.outputRate), c.inputRate, c.outputRate);
    const auto peak = std::max_element(output.begin(), output.end());
    const int i = static_cast<int>(peak - output.begin());
    // The parabola below reads both neighbours of the peak, so a peak on the first or last sample
    // has to stop the test here.
    ASSERT_GT(i, 0);
    ASSERT_LT(i + 1, static_cast<int>(output.size()));
    // The peak between samples, from the parabola through the largest sample and its neighbours.
    const double left = output[static_cast<size_t>(i - 1)], mid = *peak, right = output[static_cast<size_t>(i + 1)];
    // The correction moves the peak towards the larger neighbour. With left 0.5, mid 1.0 and right
    // 0.7 it is 0.5 * -0.2 / -0.8 = 0.125 samples to the right.
    const double position = i + 0.5 * (left - right) / (left - 2.0 * mid + right);
    EXPECT_NEAR(position, 100.0 * c.outputRate / c.inputRate, 1.0);
}

TEST_P(ResampleRatesTest, AConstantKeepsItsLevelAwayFromTheEnds)
{
    const RateCase& c = GetParam();
    const std::vector<float> input(3000, 0.5f);
    const int length = callersLength(3000, c.inputRate, c.outputRate);
    const std::vector<float> output = resample(input, length, c.inputRate, c.outputRate);
    // The steep filter rings at the two steps where the constant starts and ends; 300 samples on, that has decayed.
    const int margin = 300;
    for (int i = margin; i < length - margin; ++i)
        ASSERT_NEAR(output[static_cast<size_t>(i)], 0.5f, 0.5f * 1e-4f) << "sample " << i;
}

TEST_P(ResampleRatesTest, ASineAtEightTenthsOfTheLowerNyquistKeepsItsAmplitude)
{
    const RateCase& c = GetParam();
    // The lower of the two rates limits what survives the conversion, so the tone is placed under
    // that Nyquist: 17640 Hz for 48000 and 44100, in both directions.
    const double frequency = 0.8 * 0.5 * std::min(c.inputRate, c.outputRate);
    const int inputLength = 4000;
    std::vector<float> input(static_cast<size_t>(inputLength));
    for (int n = 0; n < inputLength; ++n)
        input[static_cast<size_t>(n)] = static_cast<float>(std::sin(2.0 * pi * frequency * n / c.inputRate));
    const int length = callersLength(inputLength, c.inputRate, c.outputRate);
    const std::vector<float> output = resample(input, length, c.inputRate, c.outputRate);
    // Least-squares amplitude at the known frequency over the middle, away from the ends' transients.
    double ss = 0.0, sc = 0.0, cc = 0.0, ys = 0.0, yc = 0.0;
    // Leaves out a fifth at each end. For 3676 output samples that keeps 735 up to, but not
    // including, 2941.
    for (int n = length / 5; n < length - length / 5; ++n) {
        const double s = std::sin(2.0 * pi * frequency * n / c.outputRate);
        const double co = std::cos(2.0 * pi * frequency * n / c.outputRate);
        const double y = output[static_cast<size_t>(n)];
        ss += s * s;
        sc += s * co;
        cc += co * co;
        ys += y * s;
        yc += y * co;
    }
    // Solves the two normal equations for y = a * sin + b * cos. The cross term sc is kept because
    // the window need not hold a whole number of periods, so sine and cosine are not exactly
    // orthogonal over it.
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    EXPECT_NEAR(20.0 * std::log10(std::hypot(a, b)), 0.0, 0.05);
    // In phase: no delay was added.
    EXPECT_NEAR(std::atan2(b, a), 0.0, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Rates, ResampleRatesTest,
                         ::testing::Values(RateCase{"Down48000To44100", 48000.0f, 44100.0f},
                                           RateCase{"Up44100To48000", 44100.0f, 48000.0f},
                                           RateCase{"Down96000To48000", 96000.0f, 48000.0f},
                                           RateCase{"EqualRates", 48000.0f, 48000.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadCase
{
    const char* name;
    // The length told to the converter, independent of the 100 samples the test really holds.
    int inputLength;
    bool nullInput;
    float inputRate, outputRate;
};

class ResampleBadInputTest : public ::testing::TestWithParam<BadCase>
{};

TEST_P(ResampleBadInputTest, FailsAndLeavesSilence)
{
    const BadCase& c = GetParam();
    const std::vector<float> input(100, 1.0f);
    // Filled with the sentinel beforehand, so the zeros expected below prove that the failing call
    // cleared the output itself.
    std::vector<float> output(50, sentinel);
    const Vantor::Result result = Vantor::resampleImpulseResponse(c.nullInput ? nullptr : input.data(), c.inputLength,
                                                                  output.data(), 50, c.inputRate, c.outputRate);
    EXPECT_TRUE(result.failed());
    for (float y : output)
        ASSERT_EQ(y, 0.0f);
}

// One argument is bad per row, except the last: there both rates are positive and finite, and only
// their ratio of 1e9 must be refused. The names are plain letters and digits because GoogleTest
// builds test names from them.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ResampleBadInputTest,
    ::testing::Values(BadCase{"ZeroInputRate", 100, false, 0.0f, 48000.0f},
                      BadCase{"NegativeOutputRate", 100, false, 48000.0f, -44100.0f},
                      BadCase{"NaNRate", 100, false, std::numeric_limits<float>::quiet_NaN(), 48000.0f},
                      BadCase{"InfiniteRate", 100, false, 48000.0f, std::numeric_limits<float>::infinity()},
                      BadCase{"NegativeLength", -1, false, 48000.0f, 44100.0f},
                      BadCase{"NullInput", 100, true, 48000.0f, 44100.0f},
                      BadCase{"AbsurdRatio", 100, false, 1.0f, 1e9f}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
