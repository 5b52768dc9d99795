#include "models/pedals_effects/FrequencySpectrumProcessor.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Vantor::FrequencySpectrumProcessor;
using Vantor::SplitSpectrum;
using Vantor::WindowType;

// Passes every spectrum through unchanged (or silences it), so the stream is the input delayed by the framing.
class PassThroughFrames : public FrequencySpectrumProcessor<double>
{
public:
    explicit PassThroughFrames(float rate, bool silent = false, int32_t frameLength = 1024, int32_t hop = 64,
                               int32_t zeroPadding = 4)
        : FrequencySpectrumProcessor<double>(frameLength, hop, zeroPadding, rate), silence(silent)
    {}

    int framingChanges = 0;
    int frames = 0;

protected:
    void processSpectrum(const SplitSpectrum<double>& input, SplitSpectrum<double>& output,
                         int32_t numBins) noexcept override
    {
        ++frames;
        for (int32_t k = 0; k < numBins; ++k) {
            output.real[static_cast<std::size_t>(k)] = silence ? 0.0 : input.real[static_cast<std::size_t>(k)];
            output.imaginary[static_cast<std::size_t>(k)] =
                silence ? 0.0 : input.imaginary[static_cast<std::size_t>(k)];
        }
    }
    void onFramingChanged(int32_t, int32_t, int32_t) override { ++framingChanges; }

private:
    bool silence;
};

std::vector<double> noise(std::size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::vector<double> signal(count);
    for (double& x : signal)
        x = unit(random);
    return signal;
}

// Runs the whole signal through in blocks of the given sizes (cycled), in place, as hosts do.
std::vector<double> run(FrequencySpectrumProcessor<double>& processor, const std::vector<double>& input,
                        const std::vector<int32_t>& blockSizes)
{
    std::vector<double> output = input;
    std::size_t position = 0;
    for (std::size_t b = 0; position < output.size(); ++b) {
        const auto n = static_cast<int32_t>(std::min<std::size_t>(
            static_cast<std::size_t>(blockSizes[b % blockSizes.size()]), output.size() - position));
        processor.processBlock(output.data() + position, output.data() + position, n);
        position += static_cast<std::size_t>(n);
    }
    return output;
}

// The largest difference between output[t] and input[t − delay] over [from, to).
double delayedError(const std::vector<double>& input, const std::vector<double>& output, int32_t delay, int32_t from,
                    int32_t to)
{
    double worst = 0.0;
    for (int32_t t = from; t < to; ++t)
        worst =
            std::max(worst, std::abs(output[static_cast<std::size_t>(t)] - input[static_cast<std::size_t>(t - delay)]));
    return worst;
}

struct StreamRow
{
    const char* name;
    WindowType window;
    int32_t blockSize;
    int32_t delay;        // frames plus chunker
    int32_t silentBlocks; // blocks at the start that must be exactly 0
};

void PrintTo(const StreamRow& row, std::ostream* os)
{
    *os << row.name;
}

class IdentityStreamTest : public ::testing::TestWithParam<StreamRow>
{};

// 960 = N − H at 44.1 kHz; divisors of H add H − n after H / n − 1 silent blocks; other sizes add H.
constexpr WindowType hann = WindowType::Hann;
constexpr WindowType lanczos = WindowType::Lanczos;
const StreamRow streamRows[] = {
    {"Hann64", hann, 64, 960, 0},
    {"Hann128", hann, 128, 960, 0},
    {"Hann512", hann, 512, 960, 0},
    {"Lanczos64", lanczos, 64, 960, 0},
    {"Lanczos128", lanczos, 128, 960, 0},
    {"Lanczos512", lanczos, 512, 960, 0},
    {"Divisor32", hann, 32, 960 + 32, 1},
    {"Divisor16", lanczos, 16, 960 + 48, 3},
    {"Divisor1", hann, 1, 960 + 63, 63},
    {"Other100", lanczos, 100, 960 + 64, 0},
    {"Other500", lanczos, 500, 960 + 64, 0},
    {"Other96", hann, 96, 960 + 64, 0},
};

TEST_P(IdentityStreamTest, ReturnsTheInputDelayedByTheFramingAndTheChunker)
{
    const StreamRow& row = GetParam();
    PassThroughFrames frames(44100.0f);
    ASSERT_TRUE(frames.setAnalysisWindow(static_cast<int32_t>(row.window), 1.0));
    ASSERT_TRUE(frames.setSynthesisWindow(static_cast<int32_t>(row.window), 1.0));
    frames.setMaximumBlockSize(row.blockSize);
    // Whole blocks only: a short last block would break the pattern.
    const std::size_t length = static_cast<std::size_t>((6000 / row.blockSize + 1) * row.blockSize);
    const std::vector<double> input = noise(length, 7);
    const std::vector<double> output = run(frames, input, {row.blockSize});

    for (int32_t t = 0; t < row.silentBlocks * row.blockSize; ++t)
        ASSERT_EQ(output[static_cast<std::size_t>(t)], 0.0) << t;
    // Once a whole frame of input has passed, every sample is the delayed input: no gaps, no repeats.
    EXPECT_LT(delayedError(input, output, row.delay, row.delay + 1024, static_cast<int32_t>(input.size())), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(BlockSizes, IdentityStreamTest, ::testing::ValuesIn(streamRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrequencySpectrumProcessorTest, ASilentSpectrumGivesASilentStream)
{
    PassThroughFrames frames(44100.0f, true);
    frames.setMaximumBlockSize(128);
    const std::vector<double> output = run(frames, noise(4096, 3), {128});
    EXPECT_EQ(*std::max_element(output.begin(), output.end()), 0.0);
    EXPECT_EQ(*std::min_element(output.begin(), output.end()), 0.0);
    EXPECT_EQ(frames.frames, 4096 / 64);
}

struct SwitchRow
{
    const char* name;
    int32_t prepared;
    int32_t blocksBefore; // prepared-size blocks before the odd one
    int32_t oddSize;
    int32_t zeroStart; // where the silence that lengthens the delay begins
    int32_t delayBefore;
    int32_t delayAfter;
};

void PrintTo(const SwitchRow& row, std::ostream* os)
{
    *os << row.name;
}

class PatternBreakTest : public ::testing::TestWithParam<SwitchRow>
{};

TEST_P(PatternBreakTest, AnOddBlockDelaysTheStreamOnceWithoutGaps)
{
    const SwitchRow& row = GetParam();
    PassThroughFrames frames(44100.0f);
    frames.setMaximumBlockSize(row.prepared);
    const std::vector<double> input = noise(8192, 11);
    // The odd block, prepared blocks again, and later another odd one, which changes nothing.
    std::vector<int32_t> sizes(static_cast<std::size_t>(row.blocksBefore), row.prepared);
    sizes.push_back(row.oddSize);
    sizes.insert(sizes.end(), 10, row.prepared);
    sizes.push_back(37);
    sizes.insert(sizes.end(), 8192 / row.prepared, row.prepared);
    const std::vector<double> output = run(frames, input, sizes);

    const int32_t zeroLength = row.delayAfter - row.delayBefore;
    EXPECT_LT(delayedError(input, output, row.delayBefore, 1024 + row.delayBefore, row.zeroStart), 1e-9);
    for (int32_t t = row.zeroStart; t < row.zeroStart + zeroLength; ++t)
        ASSERT_EQ(output[static_cast<std::size_t>(t)], 0.0) << t;
    EXPECT_LT(
        delayedError(input, output, row.delayAfter, row.zeroStart + zeroLength, static_cast<int32_t>(input.size())),
        1e-9);
    EXPECT_EQ(frames.getChunkerDelay(), 64);
}

// With blocks of 32 the chunker alternates between half a hop of input waiting and half a hop of output waiting.
// The silence goes in at the start of the first block that would run dry, in front of any output still waiting:
// after an even count of 32s the odd block of 20 is still filled, and the next block switches.
const SwitchRow switchRows[] = {
    {"MultipleThenShorter", 128, 24, 100, 24 * 128, 960, 1024},
    {"MultipleThenShorterThanAHop", 128, 24, 20, 24 * 128, 960, 1024},
    {"DivisorWithInputWaiting", 32, 65, 20, 65 * 32, 992, 1024},
    {"DivisorWithOutputWaiting", 32, 64, 20, 64 * 32 + 20, 992, 1024},
};

INSTANTIATE_TEST_SUITE_P(Patterns, PatternBreakTest, ::testing::ValuesIn(switchRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrequencySpectrumProcessorTest, ABlockLongerThanPreparedRunsInPreparedPieces)
{
    PassThroughFrames whole(44100.0f);
    PassThroughFrames pieces(44100.0f);
    whole.setMaximumBlockSize(128);
    pieces.setMaximumBlockSize(128);
    const std::vector<double> input = noise(4096, 5);
    const std::vector<double> expected = run(pieces, input, {128});
    std::vector<double> output = input;
    Vantor::testing::ScopedAllocationCounter counter;
    for (std::size_t position = 0; position < output.size(); position += 512)
        whole.processBlock(output.data() + position, output.data() + position, 512);
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_EQ(output, expected);
}

TEST(FrequencySpectrumProcessorTest, ResetReturnsTheStreamToSilenceAndItsPreparedPattern)
{
    PassThroughFrames frames(44100.0f);
    frames.setMaximumBlockSize(128);
    const std::vector<double> input = noise(6144, 13);
    run(frames, noise(1000, 1), {128, 100});
    ASSERT_EQ(frames.getChunkerDelay(), 64);
    frames.reset();
    EXPECT_EQ(frames.getChunkerDelay(), 0);
    const std::vector<double> output = run(frames, input, {128});
    // The history is silent again: nothing of the earlier stream in the first 960 samples, then the input follows.
    for (int32_t t = 0; t < 960; ++t)
        ASSERT_LT(std::abs(output[static_cast<std::size_t>(t)]), 1e-12) << t;
    EXPECT_LT(delayedError(input, output, 960, 960, 6144), 1e-9);
}

TEST(FrequencySpectrumProcessorTest, ProcessingAllocatesNothing)
{
    PassThroughFrames frames(44100.0f);
    frames.setMaximumBlockSize(100);
    std::vector<double> block = noise(100, 2);
    Vantor::testing::ScopedAllocationCounter counter;
    for (int i = 0; i < 50; ++i)
        frames.processBlock(block.data(), block.data(), 100);
    frames.reset();
    frames.processBlock(block.data(), block.data(), 37);
    EXPECT_EQ(counter.count(), 0u);
}

struct RateRow
{
    const char* name;
    float rate;
    int32_t scale;
    bool restarts; // the framing is rebuilt and the stream restarts from silence
};

void PrintTo(const RateRow& row, std::ostream* os)
{
    *os << row.name;
}

class RateChangeTest : public ::testing::TestWithParam<RateRow>
{};

// Planning the larger transforms takes seconds, so the rebuild runs at one rate per scale; the scale rule itself is
// checked for every rate below.
const RateRow rateRows[] = {
    {"To48k", 48000.0f, 1, false},
    {"To22k05", 22050.0f, 1, false},
    {"To96k", 96000.0f, 2, true},
    {"To192k", 192000.0f, 4, true},
};

TEST_P(RateChangeTest, ScalesTheFramingOnlyWhenTheScaleChanges)
{
    const RateRow& row = GetParam();
    PassThroughFrames frames(44100.0f);
    PassThroughFrames untouched(44100.0f);
    frames.setMaximumBlockSize(128);
    untouched.setMaximumBlockSize(128);
    const std::vector<double> input = noise(4096, 17);
    run(frames, input, {128});
    run(untouched, input, {128});
    const double* windowBefore = frames.getAnalysisWindow().data();

    frames.setSampleRate(row.rate);
    const int32_t d = row.scale;
    EXPECT_EQ(frames.getScale(), d);
    EXPECT_EQ(frames.getFrameLength(), 1024 * d);
    EXPECT_EQ(frames.getHop(), 64 * d);
    EXPECT_EQ(frames.getZeroPadding(), 4 * d);
    EXPECT_EQ(frames.getOverlap(), 16);
    EXPECT_EQ(frames.getNumBins(), 2048 * d * d + 1);
    EXPECT_EQ(frames.framingChanges, row.restarts ? 1 : 0);

    const std::vector<double> next = noise(2048, 19);
    const std::vector<double> output = run(frames, next, {128 * d});
    if (row.restarts) {
        // A fresh, silent history: nothing of the earlier stream comes out.
        for (int32_t t = 0; t < 960 * d && t < 2048; ++t)
            ASSERT_LT(std::abs(output[static_cast<std::size_t>(t)]), 1e-12) << t;
    } else {
        EXPECT_EQ(frames.getAnalysisWindow().data(), windowBefore);
        EXPECT_EQ(output, run(untouched, next, {128}));
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, RateChangeTest, ::testing::ValuesIn(rateRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrequencySpectrumProcessorTest, TheRateScaleIsAPowerOfTwo)
{
    struct Row
    {
        float rate;
        int32_t scale;
    };
    const Row rows[] = {{22050.0f, 1},
                        {44100.0f, 1},
                        {48000.0f, 1},
                        {88199.0f, 1},
                        {88200.0f, 2},
                        {96000.0f, 2},
                        {132300.0f, 4},
                        {176400.0f, 4},
                        {192000.0f, 4},
                        {264600.0f, 8},
                        {384000.0f, 8},
                        {0.0f, 1},
                        {-1.0f, 1},
                        {std::nanf(""), 1},
                        {705600.0f, 16},
                        {1.0e9f, 16},
                        {std::numeric_limits<float>::infinity(), 16}};
    for (const Row& row : rows)
        EXPECT_EQ(Vantor::spectralRateScale(row.rate), row.scale) << row.rate;
}

TEST(FrequencySpectrumProcessorTest, BuildsPowerOfTwoTransformsAtEveryRateFromTheStart)
{
    // trunc(132300 / 44100) = 3 would give a 36864-point transform; the scale is the next power of two instead.
    PassThroughFrames frames(132300.0f);
    EXPECT_EQ(frames.getScale(), 4);
    EXPECT_EQ(frames.getNumBins(), 32769);
    frames.setMaximumBlockSize(256);
    const std::vector<double> input = noise(8192, 23);
    const std::vector<double> output = run(frames, input, {256});
    EXPECT_LT(delayedError(input, output, 3840, 4096 + 3840, 8192), 1e-9);
}

TEST(FrequencySpectrumProcessorTest, RefusesInvalidWindowsAndFraming)
{
    PassThroughFrames frames(44100.0f);
    EXPECT_FALSE(frames.setAnalysisWindow(16, 1.0));
    EXPECT_FALSE(frames.setAnalysisWindow(-1, 1.0));
    EXPECT_FALSE(frames.setSynthesisWindow(10, 0.0));
    EXPECT_FALSE(frames.setSynthesisWindow(10, std::nan("")));
    EXPECT_TRUE(frames.setSynthesisWindow(12, 0.75));
    EXPECT_THROW(PassThroughFrames(44100.0f, false, 1000, 64, 4), std::invalid_argument);
    EXPECT_THROW(PassThroughFrames(44100.0f, false, 1024, 64, 3), std::invalid_argument);
    EXPECT_THROW(PassThroughFrames(44100.0f, false, 1024, 0, 4), std::invalid_argument);
}

} // namespace
