/*
 * Checks the octave pedal from outside by running whole signals through it block by block and
 * comparing the output with a hand-built voice, with other runs of the pedal or with a measured
 * pitch. Most tests build the pedal with makeOctaver and feed it through process, which keeps the
 * voices' state from one call to the next. Exact comparisons are used where both sides do the same
 * arithmetic, and tolerances where sums or spectral bins are involved.
 */
#include "models/pedals_effects/Bioctaver.h"
#include "dsp/OouraFFTProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Vantor::Bioctaver;

const Vantor::String modelName("Sovrelle");

// Values for the three level parameters, filled by position in the tests: up, down, dry.
struct Gains
{
    float up;
    float down;
    float dry;
};

// Constructs at 44100 Hz and sets the rate afterwards, so a test at another rate also exercises
// the rate change. Status is not touched and keeps its default of 1, which is active.
std::unique_ptr<Bioctaver> makeOctaver(Gains gains, int32_t blockSize, float rate = 44100.0f)
{
    auto octaver = std::make_unique<Bioctaver>(modelName, 44100.0f);
    octaver->setSampleRate(rate);
    octaver->setBlockSize(blockSize);
    octaver->setParameterValue(Bioctaver::octaveUp, gains.up);
    octaver->setParameterValue(Bioctaver::octaveDown, gains.down);
    octaver->setParameterValue(Bioctaver::dry, gains.dry);
    return octaver;
}

std::vector<double> guitarLike(std::size_t count, double rate = 44100.0)
{
    // The fixed seed makes each call return the same noise, so a failure can be repeated.
    std::mt19937 random(5);
    std::normal_distribution<double> noise(0.0, 0.01);
    std::vector<double> signal(count);
    for (std::size_t t = 0; t < count; ++t) {
        const double s = static_cast<double>(t) / rate;
        signal[t] = 0.4 * std::sin(2.0 * M_PI * 196.0 * s) + 0.2 * std::sin(2.0 * M_PI * 587.3 * s) + noise(random);
    }
    return signal;
}

// The last block is cut to what is left: 16384 samples in blocks of 100 give 163 full blocks and
// one of 84. The pedal is not reset, so a second call continues where the first ended.
std::vector<double> process(Bioctaver& octaver, const std::vector<double>& input, int32_t blockSize)
{
    std::vector<double> output(input.size());
    for (std::size_t t = 0; t < input.size(); t += static_cast<std::size_t>(blockSize)) {
        const auto n =
            static_cast<int32_t>(std::min<std::size_t>(static_cast<std::size_t>(blockSize), input.size() - t));
        octaver.processMonoDouble(input.data() + t, output.data() + t, n);
    }
    return output;
}

TEST(BioctaverTest, DeclaresItsParametersWithTheirDefaults)
{
    Bioctaver octaver(modelName, 44100.0f);
    ASSERT_EQ(octaver.getNumParameters(), 4);
    EXPECT_EQ(octaver.getNumInputs(), 1);
    EXPECT_EQ(octaver.getNumOutputs(), 1);
    const char* names[] = {"Status", "Octave 1 Up", "Octave 1 Down", "Dry"};
    const float defaults[] = {1.0f, 0.5f, 0.5f, 0.5f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(octaver.getParameter(i).name.toStdString(), names[i]);
        EXPECT_EQ(octaver.getParameterDefaultValue(i), defaults[i]) << names[i];
        EXPECT_EQ(octaver.getParameterRange(i).min, 0.0f) << names[i];
        EXPECT_EQ(octaver.getParameterRange(i).max, 1.0f) << names[i];
    }
    EXPECT_EQ(octaver.getProcessingMode(), static_cast<int32_t>(Vantor::ProcessingMode::Active));
    EXPECT_EQ(octaver.getLatency(), 0.0f);
    octaver.setParameterValue(Bioctaver::status, 0.49f);
    EXPECT_EQ(octaver.getProcessingMode(), static_cast<int32_t>(Vantor::ProcessingMode::Bypassed));
}

class DryOnlyTest : public ::testing::TestWithParam<float>
{};

// Exact equality is intended: with both voices at zero nothing may be added to the dry product,
// not even a rounding error, and no sample may be shifted.
TEST_P(DryOnlyTest, BothVoicesAtZeroGiveTheScaledInputWithoutDelay)
{
    const float dry = GetParam();
    auto octaver = makeOctaver({0.0f, 0.0f, dry}, 128);
    const std::vector<double> input = guitarLike(4096);
    const std::vector<double> output = process(*octaver, input, 128);
    for (std::size_t t = 0; t < input.size(); ++t)
        ASSERT_EQ(output[t], static_cast<double>(dry) * input[t]) << t;
}

INSTANTIATE_TEST_SUITE_P(DryGains, DryOnlyTest, ::testing::Values(0.0f, 0.25f, 0.5f, 1.0f));

TEST(BioctaverTest, ASingleVoiceAtFullGainIsThatVoiceAlone)
{
    // The same voice built by hand: ratio 2, 1024 / 64 / 4 framing, Lanczos windows, 250 merged bands.
    Vantor::PhaseLockedVocoder<double> reference(1024, 64, 4, 44100.0f);
    reference.setMaxRegions(250);
    reference.setAnalysisWindow(static_cast<int32_t>(Vantor::WindowType::Lanczos), 1.0);
    reference.setSynthesisWindow(static_cast<int32_t>(Vantor::WindowType::Lanczos), 1.0);
    reference.setRatio(2.0);
    // Block size and input chunks match those of the pedal, so both sides see the same sequence of
    // calls.
    reference.setMaximumBlockSize(128);

    auto octaver = makeOctaver({1.0f, 0.0f, 0.0f}, 128);
    const std::vector<double> input = guitarLike(8192);
    const std::vector<double> output = process(*octaver, input, 128);
    std::vector<double> expected(input.size());
    // No short last block is needed, as 8192 is exactly 64 x 128.
    for (std::size_t t = 0; t < input.size(); t += 128)
        reference.processBlock(input.data() + t, expected.data() + t, 128);
    EXPECT_EQ(output, expected);
    EXPECT_EQ(octaver->getUpVoice().getChunkerDelay(), 0);
    EXPECT_EQ(octaver->getUpVoice().getFrameLength() - octaver->getUpVoice().getHop(), 960);
}

// Records each voice alone at full gain, then expects the mixed run to equal the weighted sum. The
// three runs use the same block size, so the voices work on the same blocks.
TEST(BioctaverTest, MixesTheDrySignalAndBothVoicesLinearly)
{
    const std::vector<double> input = guitarLike(6000);
    const std::vector<double> up = process(*makeOctaver({1.0f, 0.0f, 0.0f}, 100), input, 100);
    const std::vector<double> down = process(*makeOctaver({0.0f, 1.0f, 0.0f}, 100), input, 100);
    const std::vector<double> mixed = process(*makeOctaver({0.7f, 0.2f, 0.3f}, 100), input, 100);
    double worst = 0.0;
    double loudest = 0.0;
    for (std::size_t t = 0; t < input.size(); ++t) {
        // The gains are widened from float, as the parameters hold floats: 0.7f differs from 0.7
        // by about 1e-8, far more than the tolerance of 1e-12.
        const double expected = double(0.3f) * input[t] + double(0.7f) * up[t] + double(0.2f) * down[t];
        worst = std::max(worst, std::abs(mixed[t] - expected));
        loudest = std::max({loudest, std::abs(up[t]), std::abs(down[t])});
    }
    EXPECT_LT(worst, 1e-12);
    // With two silent voices the sum above would hold trivially, so at least one of them has to
    // exceed 0.05.
    EXPECT_GT(loudest, 0.05) << "the voices produced nothing";
}

// The frequency (Hz) of the strongest component of the last 4096 samples, and the analysis bin width.
double strongestFrequency(const std::vector<double>& signal, double rate)
{
    // The signal needs at least this many samples; with fewer, the unsigned subtraction for start
    // would wrap around.
    constexpr std::size_t size = 4096;
    std::vector<double> frame(size);
    const std::size_t start = signal.size() - size;
    // A Hann window tapers both ends of the frame, so a tone between two bins leaks less into
    // distant ones.
    for (std::size_t k = 0; k < size; ++k)
        frame[k] = signal[start + k] * 0.5 * (1.0 - std::cos(2.0 * M_PI * static_cast<double>(k) / size));
    std::vector<double> re(size / 2 + 1), im(size / 2 + 1);
    Vantor::OouraFFTProcessor fft(size);
    fft.forwardSplit(frame.data(), re.data(), im.data());
    // The search starts at bin 1, which keeps a constant offset from winning.
    std::size_t best = 1;
    for (std::size_t k = 1; k < re.size(); ++k)
        if (std::hypot(re[k], im[k]) > std::hypot(re[best], im[best]))
            best = k;
    // The result is a multiple of the bin width: 440 Hz at 44100 Hz lies at bin 40.9, so bin 41 is
    // reported as about 441.4 Hz.
    return static_cast<double>(best) * rate / static_cast<double>(size);
}

struct PitchRow
{
    const char* name;
    Gains gains;
    float rate;
    int32_t blockSize;
    double expectedHz;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name instead of
// its raw bytes.
void PrintTo(const PitchRow& row, std::ostream* os)
{
    *os << row.name;
}

class OctavePitchTest : public ::testing::TestWithParam<PitchRow>
{};

// Only the last 4096 of the 16384 samples are measured, so the voice's start-up does not affect
// the result. The tolerance is one bin, about 10.8 Hz at 44100 Hz and 11.7 Hz at 48000 Hz.
TEST_P(OctavePitchTest, TheVoiceOfA220HzSineLiesAnOctaveAway)
{
    const PitchRow& row = GetParam();
    auto octaver = makeOctaver(row.gains, row.blockSize, row.rate);
    std::vector<double> input(16384);
    for (std::size_t t = 0; t < input.size(); ++t)
        input[t] = 0.5 * std::sin(2.0 * M_PI * 220.0 * static_cast<double>(t) / row.rate);
    const std::vector<double> output = process(*octaver, input, row.blockSize);
    // One bin of the voices' own transform at this rate.
    const double binHz = row.rate / 4096.0;
    EXPECT_NEAR(strongestFrequency(output, row.rate), row.expectedHz, binHz);
}

// The rows at 48000 Hz use blocks of 100, which is no multiple of the 64-sample hop, so block and
// hop boundaries drift against each other.
const PitchRow pitchRows[] = {
    {"Up", {1.0f, 0.0f, 0.0f}, 44100.0f, 128, 440.0},
    {"Down", {0.0f, 1.0f, 0.0f}, 44100.0f, 128, 110.0},
    {"UpAt48kInOddBlocks", {1.0f, 0.0f, 0.0f}, 48000.0f, 100, 440.0},
    {"DownAt48kInOddBlocks", {0.0f, 1.0f, 0.0f}, 48000.0f, 100, 110.0},
};

INSTANTIATE_TEST_SUITE_P(Voices, OctavePitchTest, ::testing::ValuesIn(pitchRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A paused voice must neither advance nor take in samples: after the pause it has to match a voice
// that never received blocks 10 to 19.
TEST(BioctaverTest, AVoiceAtZeroGainIsFrozenAndResumesWhereItStopped)
{
    constexpr int32_t block = 100;
    const std::vector<double> input = guitarLike(40 * block);
    // Copies the blocks first to last - 1, so blocks(0, 10) holds samples 0 to 999.
    const auto blocks = [&](int32_t first, int32_t last) {
        return std::vector<double>(input.begin() + first * block, input.begin() + last * block);
    };
    // Blocks 0..9 and 20..39 reach the voice; 10..19 arrive while its gain is 0.
    auto frozen = makeOctaver({1.0f, 0.0f, 0.0f}, block);
    const std::vector<double> before = process(*frozen, blocks(0, 10), block);
    frozen->setParameterValue(Bioctaver::octaveUp, 0.0f);
    const std::vector<double> during = process(*frozen, blocks(10, 20), block);
    frozen->setParameterValue(Bioctaver::octaveUp, 1.0f);
    const std::vector<double> after = process(*frozen, blocks(20, 40), block);

    // The order of the two process calls on this instance matters: the first brings it to the
    // state the other voice was frozen in, the second continues from there.
    auto uninterrupted = makeOctaver({1.0f, 0.0f, 0.0f}, block);
    EXPECT_EQ(process(*uninterrupted, blocks(0, 10), block), before);
    EXPECT_EQ(during, std::vector<double>(during.size(), 0.0));
    EXPECT_EQ(process(*uninterrupted, blocks(20, 40), block), after);
}

TEST(BioctaverTest, ARateChangeScalesBothVoices)
{
    auto octaver = makeOctaver({0.5f, 0.5f, 0.5f}, 256, 96000.0f);
    EXPECT_EQ(octaver->getUpVoice().getScale(), 2);
    EXPECT_EQ(octaver->getDownVoice().getScale(), 2);
    // 8193 is the bin count of a real transform of 16384 points, 16384 / 2 + 1.
    EXPECT_EQ(octaver->getUpVoice().getNumBins(), 8193);
    EXPECT_EQ(octaver->getDownVoice().getMaximumBlockSize(), 256);
    EXPECT_DOUBLE_EQ(octaver->getUpVoice().getRatio(), 2.0);
    EXPECT_DOUBLE_EQ(octaver->getDownVoice().getRatio(), 0.5);
}

} // namespace
