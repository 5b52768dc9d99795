/*
 * Compares the partitioned convolver, and the late reverb built on it, with a plain time-domain
 * convolution of the same velvet noise. The tests first check how a response is cut into a head, a
 * first tail and a remaining tail, then that the stages together give the direct result for even
 * and uneven call lengths. The reverb tests add the dry and wet mix and changes of rate and block
 * size. A response must be set before processing, and processing itself may not allocate.
 */
#include "cabinet/FFTConvolverDualBlock.h"
#include "cabinet/AbstractVelvetNoiseConvolver.h"
#include "cabinet/VelvetNoiseReverbProcessor.h"

#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using DualBlock = Vantor::FFTConvolverDualBlock<float, 1>;
using Split = DualBlock::Split;

// The tests call this again to get their reference, so equal arguments must give equal samples.
// The length follows the rate: 17640 samples at 44100 and 38400 at 96000, 0.4 seconds either way.
std::vector<float> velvetNoise(float rate = 44100.0f)
{
    return Vantor::AbstractVelvetNoiseConvolver<float>::makeResponse(rate, 16000, 400.0f, 0.23f, 1);
}

std::vector<float> noise(int length, unsigned seed)
{
    // The fixed seed repeats the same input on every run, so a failure can be reproduced.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> samples(static_cast<size_t>(length));
    for (float& x : samples)
        x = uniform(random);
    return samples;
}

// Direct convolution over the non-zero taps only (velvet noise is sparse), in double precision.
std::vector<double> directConvolution(const std::vector<float>& input, const std::vector<float>& response)
{
    std::vector<double> out(input.size(), 0.0);
    for (size_t k = 0; k < response.size(); ++k) {
        const double tap = response[k];
        if (tap == 0.0)
            continue;
        // Starts at k because the input before sample 0 counts as silence. The output is as long
        // as the input, so whatever would ring on after it is dropped.
        for (size_t n = k; n < input.size(); ++n)
            out[n] += tap * input[n - k];
    }
    return out;
}

// Largest difference between a result and the reference, relative to the reference's peak.
double relativeError(const std::vector<float>& result, const std::vector<double>& reference)
{
    double peak = 0.0, error = 0.0;
    for (size_t n = 0; n < reference.size(); ++n) {
        peak = std::max(peak, std::abs(reference[n]));
        error = std::max(error, std::abs(result[n] - reference[n]));
    }
    // The reference needs at least one non-zero sample, or this divides by zero, and the result
    // must be at least as long as the reference.
    return error / peak;
}

struct SplitCase
{
    const char* name;
    int32_t headBlock;
    int32_t tailBlock;
    int32_t length;
    // The three lengths add up to the response length. For Block512 that is 2048 + 2048 + 13544 =
    // 17640; for FirstTailOnly it is 2048 + 952 + 0 = 3000.
    Split expected;
};

class DualBlockSplitTest : public ::testing::TestWithParam<SplitCase>
{};

TEST_P(DualBlockSplitTest, CutsTheResponseIntoStages)
{
    const SplitCase& c = GetParam();
    DualBlock convolver;
    // A long response first, so a short one must also give up the tail buffers it had.
    const std::vector<float> longResponse = velvetNoise();
    convolver.setResponse(c.headBlock, c.tailBlock, longResponse.data(), static_cast<int32_t>(longResponse.size()));
    // A prefix of the long response, so a case's length may not exceed 17640.
    const std::vector<float> response(longResponse.begin(), longResponse.begin() + c.length);
    convolver.setResponse(c.headBlock, c.tailBlock, response.data(), c.length);
    const Split s = convolver.getSplit();
    EXPECT_EQ(s.headBlockSize, c.expected.headBlockSize);
    EXPECT_EQ(s.tailBlockSize, c.expected.tailBlockSize);
    EXPECT_EQ(s.headLength, c.expected.headLength);
    EXPECT_EQ(s.firstTailLength, c.expected.firstTailLength);
    EXPECT_EQ(s.tailLength, c.expected.tailLength);
    EXPECT_EQ(s.tailBufferLength, c.expected.tailBufferLength);

    std::vector<float> joined(static_cast<size_t>(convolver.getResponseLength()));
    // Joining the stages again must give every sample back in order, which catches a gap or
    // overlap at a cut that the lengths alone would not show.
    convolver.copyResponse(joined.data());
    EXPECT_EQ(joined, response);
}

// Head blocks round up to a power of two, 500 becoming 512. A requested head of 4096 raises the
// tail block from 2048 to 4096 and leaves the head at 2048. The head holds up to one tail block of
// samples, so 2048 samples need no tail stage and no tail buffer, while 3000 leave 952 for the
// first tail.
INSTANTIATE_TEST_SUITE_P(
    Blocks, DualBlockSplitTest,
    ::testing::Values(SplitCase{"Block512", 512, 2048, 17640, {512, 2048, 2048, 2048, 13544, 2048}},
                      SplitCase{"Block4096GrowsTheTail", 4096, 2048, 17640, {2048, 4096, 4096, 4096, 9448, 4096}},
                      SplitCase{"ExactlyOneTailBlockIsHeadOnly", 128, 2048, 2048, {128, 2048, 2048, 0, 0, 0}},
                      SplitCase{"ShortIsHeadOnly", 500, 2048, 1000, {512, 2048, 1000, 0, 0, 0}},
                      SplitCase{"FirstTailOnly", 64, 2048, 3000, {64, 2048, 2048, 952, 0, 2048}},
                      SplitCase{"NoSamples", 128, 2048, 0, {128, 2048, 0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

struct CallCase
{
    const char* name;
    int32_t headBlock;
    std::vector<int32_t> calls; ///< call lengths, repeated; none exceeds headBlock
    int32_t responseLength;
};

class DualBlockConvolutionTest : public ::testing::TestWithParam<CallCase>
{};

TEST_P(DualBlockConvolutionTest, MatchesDirectConvolution)
{
    const CallCase& c = GetParam();
    std::vector<float> response = velvetNoise();
    // Only shortens the response; a length above 17640 would pad it with zeros.
    response.resize(static_cast<size_t>(c.responseLength));
    DualBlock convolver;
    convolver.setResponse(c.headBlock, 2048, response.data(), c.responseLength);

    // Long enough for several blocks of the largest tail stage, so every stage is heard.
    const std::vector<float> input = noise(14000, 11u);
    std::vector<float> output(input.size());
    size_t done = 0;
    for (size_t call = 0; done < input.size(); ++call) {
        // Cuts the last call to what is left: with calls of 32, 437 full ones cover 13984 samples
        // and the last has 16.
        const auto count = std::min<size_t>(static_cast<size_t>(c.calls[call % c.calls.size()]), input.size() - done);
        // In place, as the processors call it.
        std::copy(input.begin() + done, input.begin() + done + count, output.begin() + done);
        convolver.process(output.data() + done, output.data() + done, static_cast<int32_t>(count));
        done += count;
    }
    // The convolver works in single precision and the reference in double, so the match is within
    // a tolerance relative to the peak and not exact.
    EXPECT_LT(relativeError(output, directConvolution(input, response)), 1e-4);
}

// The uneven calls straddle block boundaries. On 128 the first three end at samples 1, 38 and 166,
// so the third crosses the boundary at 128 and has to be split inside the convolver.
INSTANTIATE_TEST_SUITE_P(
    Blocks, DualBlockConvolutionTest,
    ::testing::Values(CallCase{"Block32", 32, {32}, 17640}, CallCase{"Block128", 128, {128}, 17640},
                      CallCase{"Block500", 500, {500}, 17640}, CallCase{"Block2048", 2048, {2048}, 17640},
                      CallCase{"Block4096", 4096, {4096}, 17640},
                      CallCase{"UnevenCallsOn128", 128, {1, 37, 128, 90, 64, 3}, 17640},
                      CallCase{"UnevenCallsOn500", 500, {499, 7, 250, 500}, 17640},
                      CallCase{"FirstTailOnly", 128, {100, 128}, 3000}, CallCase{"HeadOnly", 128, {128, 77}, 1500}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DualBlockTest, ResetForgetsEveryPastInputAndProcessingAllocatesNothing)
{
    const std::vector<float> response = velvetNoise();
    // The second convolver gets no input before the comparison, so it shows what a reset one must
    // sound like.
    DualBlock used, fresh;
    used.setResponse(128, 2048, response.data(), static_cast<int32_t>(response.size()));
    fresh.setResponse(128, 2048, response.data(), static_cast<int32_t>(response.size()));
    std::vector<float> block = noise(128, 3u);
    std::vector<float> a(128), b(128);
    std::vector<float> impulse(128, 0.0f);
    impulse[0] = 1.0f;
    // Counting starts after the responses are set and the buffers exist, so only process() and
    // reset() are measured.
    Vantor::testing::ScopedAllocationCounter counter;
    // Stop in the middle of a tail block with every stage holding input.
    for (int i = 0; i < 37; ++i)
        used.process(block.data(), a.data(), 128);
    // 37 calls are 4736 samples, two tail blocks of 2048 and 640 samples into the third.
    used.reset();
    // 160 blocks are 20480 samples, more than the 17640 of the response, so input left over in any
    // stage would show up before the loop ends.
    for (int i = 0; i < 160; ++i) {
        used.process(impulse.data(), a.data(), 128);
        fresh.process(impulse.data(), b.data(), 128);
        for (int k = 0; k < 128; ++k)
            ASSERT_NEAR(a[static_cast<size_t>(k)], b[static_cast<size_t>(k)], 1e-6f) << "block " << i;
        // Only the first block carries the impulse; the later ones are silent and let the response
        // ring out.
        impulse[0] = 0.0f;
    }
    EXPECT_EQ(counter.count(), 0u);
}

struct LevelCase
{
    const char* name;
    float status;
    float dry;
    float wet;
    bool convolved; ///< whether the wet part is heard
};

class LateReflectionLevelTest : public ::testing::TestWithParam<LevelCase>
{};

TEST_P(LateReflectionLevelTest, MixesDryAndWetByTheirLevels)
{
    const LevelCase& c = GetParam();
    Vantor::VelvetNoiseReverbProcessor<float> late(Vantor::String("Late"), 44100.0f);
    // The block size is set before the counter starts, as partitioning may allocate. The input is
    // 40 whole blocks, so the loop below needs no short last call.
    late.setBlockSize(128);
    late.setParameterValue(0, c.status);
    late.setParameterValue(1, c.dry);
    late.setParameterValue(2, c.wet);

    const std::vector<float> input = noise(128 * 40, 5u);
    std::vector<float> output(input.size());
    Vantor::testing::ScopedAllocationCounter counter;
    for (size_t at = 0; at < input.size(); at += 128)
        late.processMonoFloat(input.data() + at, output.data() + at, 128);
    EXPECT_EQ(counter.count(), 0u);

    if (!c.convolved) {
        // A status below 0.5 passes the input at unity gain and ignores the dry level:
        // StatusOffBypasses has a dry level of 0.25 but expects the input unchanged. With the
        // status on and no wet part, the dry level alone scales it.
        const float dry = c.status >= 0.5f ? c.dry : 1.0f;
        // Compared exactly, so even a tiny residue of the wet path fails here.
        for (size_t n = 0; n < input.size(); ++n)
            ASSERT_EQ(output[n], dry * input[n]) << n;
        return;
    }
    const std::vector<double> wet = directConvolution(input, velvetNoise());
    std::vector<double> expected(input.size());
    // Wet and dry are summed without any delay between them: sample n of the input meets sample n
    // of the convolution.
    for (size_t n = 0; n < input.size(); ++n)
        expected[n] = c.wet * wet[n] + c.dry * input[n];
    EXPECT_LT(relativeError(output, expected), 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Levels, LateReflectionLevelTest,
                         ::testing::Values(LevelCase{"WetZeroIsTheDrySignal", 1.0f, 1.0f, 0.0f, false},
                                           LevelCase{"WetZeroScalesTheDrySignal", 1.0f, 0.25f, 0.0f, false},
                                           LevelCase{"StatusOffBypasses", 0.2f, 0.25f, 0.5f, false},
                                           LevelCase{"Defaults", 1.0f, 1.0f, 0.5f, true},
                                           LevelCase{"WetOnly", 1.0f, 0.0f, 0.3f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A new rate changes the samples of the response, while a new block size only cuts the same
// samples differently. The final comparison covers both, since it reads the response back after
// the two changes.
TEST(LateReflectionTest, NewRateGeneratesTheResponseAgainAndBlockSizeRepartitions)
{
    Vantor::VelvetNoiseReverbProcessor<float> late(Vantor::String("Late"), 44100.0f);
    EXPECT_EQ(late.getGenerator().getConvolver().getResponseLength(), 17640);
    EXPECT_EQ(late.getDryGain(), 1.0f);
    EXPECT_EQ(late.getWetGain(), 0.5f);
    late.setSampleRate(96000.0f);
    EXPECT_EQ(late.getGenerator().getConvolver().getResponseLength(), 38400);
    late.setBlockSize(4096);
    const Split s = late.getGenerator().getConvolver().getSplit();
    EXPECT_EQ(s.headBlockSize, 2048);
    EXPECT_EQ(s.tailBlockSize, 4096);
    std::vector<float> joined(38400);
    late.getGenerator().getConvolver().copyResponse(joined.data());
    EXPECT_EQ(joined, velvetNoise(96000.0f));
}

} // namespace
