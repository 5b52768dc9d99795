/*
 * Exercises a cascade of 2x stages that raises a block to the chosen factor, hands it to a
 * caller-supplied inner process and brings the result back to the base rate. The tests share one
 * set of three stage designs and pass lambdas or a recorder as the inner process. A buffer size
 * has to be prepared before audio can pass, while the factor may be chosen before or after that.
 * Stage states carry over between calls until reset or a change of factor clears them, and several
 * tests compare against a newly built instance for that reason.
 */
#include "dsp/PolyphaseIIROversampler.h"

#include "dsp/tests/SineAnalysis.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Vantor::testing::twoPi;

// Ordered from the stage next to the base rate outwards, with 8, 4 and 2 sections. stageLatencySum
// lists its latencies in the same order, so the two must change together.
std::vector<Vantor::PolyphaseIIRPrototype<double>> productPrototypes()
{
    std::vector<Vantor::PolyphaseIIRPrototype<double>> prototypes(3);
    prototypes[0].transitionBandwidth = 0.02006229;
    prototypes[0].numCoefficients = 8;
    prototypes[1].transitionBandwidth = 0.01809978;
    prototypes[1].numCoefficients = 4;
    prototypes[2].transitionBandwidth = 0.05;
    prototypes[2].numCoefficients = 2;
    return prototypes;
}

// Copies the high-rate signal through and records what the cascade handed over.
template <typename T>
struct RecordingInner
{
    int calls = 0;
    std::int32_t lastCount = 0;
    int channelMask = 0;
    // Kept only to compare addresses, which reveals whether the caller's buffer was passed on
    // directly.
    const T* lastInput = nullptr;
    void operator()(int channel, const T* input, T* output, std::int32_t n) noexcept
    {
        ++calls;
        lastCount = n;
        lastInput = input;
        // One bit per channel: channel 0 alone leaves 1, and channel 1 would add 2.
        channelMask |= 1 << channel;
        std::copy(input, input + n, output);
    }
};

// Stage i runs at (2 << i) times the base rate and is passed twice, up and down, so its share in
// base-rate samples is twice its latency divided by that rate. Factor 8 gives 6.001 + 3.029 / 2 +
// 1.983 / 4, about 8.011; factor 1 skips the loop and gives 0.
double stageLatencySum(int factor)
{
    const double stageLatency[] = {6.001, 3.029, 1.983};
    double sum = 0.0;
    for (int i = 0; (2 << i) <= factor; ++i)
        sum += 2.0 * stageLatency[i] / (2 << i);
    return sum;
}

TEST(PolyphaseIIROversamplerTest, ThreeStagesStartAtEightTimesAndDriveInnerAtTheFactor)
{
    Vantor::PolyphaseIIROversampler<double> oversampler(productPrototypes());
    EXPECT_EQ(oversampler.getStageCount(), 3);
    EXPECT_EQ(oversampler.getMaximumFactor(), 8);
    EXPECT_EQ(oversampler.getOversamplingFactor(), 8);
    // Matches the block length used below; a smaller size would split the block and call inner
    // more than once.
    oversampler.prepare(32);

    for (int factor : {8, 4, 2, 1}) {
        oversampler.setOversamplingFactor(factor);
        std::vector<double> input(32, 0.5), output(32);
        // Built anew for each factor so that the call count and channel mask start from zero.
        RecordingInner<double> inner;
        oversampler.processMono(input.data(), output.data(), 32, inner);
        EXPECT_EQ(inner.calls, 1) << factor;
        EXPECT_EQ(inner.lastCount, 32 * factor) << factor;
        EXPECT_EQ(inner.channelMask, 1) << factor;
        // The table holds latencies rounded to three decimals, hence the tolerance.
        EXPECT_NEAR(oversampler.getStageLatency(), stageLatencySum(factor), 2e-3) << factor;
        if (factor == 1)
        {
            EXPECT_EQ(inner.lastInput, input.data()) << "factor 1 hands over the caller's buffer";
        }
    }
    EXPECT_EQ(oversampler.getStageLatency(), 0.0f);
}

TEST(PolyphaseIIROversamplerTest, MeasuredDelayMatchesReportedLatencyAtEveryFactor)
{
    Vantor::PolyphaseIIROversampler<double> oversampler(productPrototypes());
    // Much smaller than the 24576 samples processed in one call, so the delay is measured across
    // 48 internal chunks.
    oversampler.prepare(512);
    const std::size_t settle = 8192, window = 16384;
    const double f = 4.0 / window;
    const auto input = Vantor::testing::makeSine<double>(settle + window, f);
    for (int factor : {8, 4, 2}) {
        oversampler.setOversamplingFactor(factor);
        std::vector<double> output(input.size());
        auto identity = [](int, const double* in, double* out, std::int32_t n) { std::copy(in, in + n, out); };
        oversampler.processMono(input.data(), output.data(), static_cast<std::int32_t>(input.size()), identity);
        const auto in = Vantor::testing::measureComponent(input, settle, window, f);
        const auto out = Vantor::testing::measureComponent(output, settle, window, f);
        // The sine's period is 4096 base-rate samples, so a lag of some eight samples stays far
        // from the point where the phase would wrap.
        const double delay = std::remainder(std::arg(in) - std::arg(out), twoPi) / (twoPi * f);
        EXPECT_NEAR(delay, oversampler.getStageLatency(), 5e-3) << "factor " << factor;
        EXPECT_NEAR(std::abs(out), 1.0, 1e-6) << "factor " << factor;
        oversampler.setOversamplingFactor(1);
    }
}

TEST(PolyphaseIIROversamplerTest, OnlyAChangedFactorClearsStageStates)
{
    const auto input = Vantor::testing::makeSine<double>(64, 0.02);
    auto identity = [](int, const double* in, double* out, std::int32_t n) { std::copy(in, in + n, out); };
    auto run = [&](Vantor::PolyphaseIIROversampler<double>& o) {
        std::vector<double> out(64);
        o.processMono(input.data(), out.data(), 64, identity);
        return out;
    };

    Vantor::PolyphaseIIROversampler<double> reference(productPrototypes()), subject(productPrototypes());
    reference.prepare(64);
    subject.prepare(64);
    // Both instances process one block first, so their states are no longer zero and clearing them
    // would change the next output.
    run(reference);
    run(subject);
    // The return value says whether the factor changed; 8 is already the starting factor.
    EXPECT_FALSE(subject.setOversamplingFactor(8));
    EXPECT_EQ(run(subject), run(reference)) << "setting the same factor keeps the states";

    EXPECT_TRUE(subject.setOversamplingFactor(4));
    Vantor::PolyphaseIIROversampler<double> fresh(productPrototypes());
    fresh.prepare(64);
    fresh.setOversamplingFactor(4);
    EXPECT_EQ(run(subject), run(fresh)) << "a new factor starts from cleared states";

    // The subject has processed a block at factor 4 by now. Matching a new instance set to 4 shows
    // that reset clears the states but keeps the factor.
    subject.reset();
    Vantor::PolyphaseIIROversampler<double> freshAgain(productPrototypes());
    freshAgain.prepare(64);
    freshAgain.setOversamplingFactor(4);
    EXPECT_EQ(run(subject), run(freshAgain));
}

TEST(PolyphaseIIROversamplerTest, UnusableFactorsFallToTheNearestPowerOfTwoBelow)
{
    struct Case
    {
        int requested;
        int used;
    };
    // Requests are limited to the range 1 to 8 and then rounded down to a power of two: 7 becomes
    // 4, and 0 and -4 both become 1.
    for (const Case c : {Case{0, 1}, Case{-4, 1}, Case{3, 2}, Case{5, 4}, Case{7, 4}, Case{16, 8}, Case{1000, 8}}) {
        Vantor::PolyphaseIIROversampler<double> oversampler(productPrototypes());
        oversampler.setOversamplingFactor(c.requested);
        EXPECT_EQ(oversampler.getOversamplingFactor(), c.used) << c.requested;
    }
}

TEST(PolyphaseIIROversamplerTest, StereoChannelsMatchSeparateMonoRunsWithoutAllocating)
{
    const auto left = Vantor::testing::makeSine<double>(256, 0.031);
    const auto right = Vantor::testing::makeSine<double>(256, 0.17, 0.5);
    // A nonlinear inner process makes the test depend on running at the high rate, per channel.
    auto shaper = [](int channel, const double* in, double* out, std::int32_t n) {
        for (std::int32_t i = 0; i < n; ++i)
            out[i] = std::tanh((channel == 0 ? 3.0 : 5.0) * in[i]);
    };

    Vantor::PolyphaseIIROversampler<double> stereo(productPrototypes());
    stereo.prepare(64);
    std::vector<double> outLeft(256), outRight(256);
    {
        // Starts after the output vectors exist, so only the processing calls are counted.
        Vantor::testing::ScopedAllocationCounter counter;
        for (int start = 0; start < 256; start += 64)
            stereo.processStereo(left.data() + start, right.data() + start, outLeft.data() + start,
                                 outRight.data() + start, 64, shaper);
        EXPECT_EQ(counter.count(), 0u);
    }

    for (int channel : {0, 1}) {
        Vantor::PolyphaseIIROversampler<double> mono(productPrototypes());
        mono.prepare(64);
        const auto& input = channel == 0 ? left : right;
        std::vector<double> out(256);
        // A mono run does not tell inner which side it stands for, so this wrapper ignores the
        // index it gets and supplies the wanted one, selecting the gain of 3 or 5.
        auto asChannel = [&](int, const double* in, double* o, std::int32_t n) { shaper(channel, in, o, n); };
        for (int start = 0; start < 256; start += 64)
            mono.processMono(input.data() + start, out.data() + start, 64, asChannel);
        EXPECT_EQ(out, channel == 0 ? outLeft : outRight) << "channel " << channel;
    }
}

TEST(PolyphaseIIROversamplerTest, BlocksBeyondThePreparedSizeRunInPreparedChunks)
{
    const auto input = Vantor::testing::makeSine<double>(200, 0.05);
    auto identity = [](int, const double* in, double* out, std::int32_t n) { std::copy(in, in + n, out); };

    Vantor::PolyphaseIIROversampler<double> big(productPrototypes()), small(productPrototypes());
    big.prepare(200);
    small.prepare(64);
    // A smaller request after a larger one must leave the 64-sample buffers in place.
    small.prepare(32);
    EXPECT_EQ(small.getAllocatedBlockSize(), 64) << "buffers never shrink";
    std::vector<double> expected(200), actual(200);
    big.processMono(input.data(), expected.data(), 200, identity);
    // Runs as chunks of 64, 64, 64 and 8. Equality with the single block shows that the states
    // carry across the chunk borders.
    small.processMono(input.data(), actual.data(), 200, identity);
    EXPECT_EQ(actual, expected);

    Vantor::PolyphaseIIROversampler<double> unprepared(productPrototypes());
    std::vector<double> silent(16, 3.0);
    // Without prepare the output is filled with zeros; the old 3.0 must not remain and the input
    // must not pass through.
    unprepared.processMono(input.data(), silent.data(), 16, identity);
    EXPECT_EQ(silent, std::vector<double>(16, 0.0));
    std::vector<double> untouched(4, 3.0);
    // An empty block, in contrast, leaves the output as it was.
    big.processMono(input.data(), untouched.data(), 0, identity);
    EXPECT_EQ(untouched, std::vector<double>(4, 3.0));
}

template <typename T>
class PolyphaseIIROversamplerTypedTest : public ::testing::Test
{};

using SampleTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(PolyphaseIIROversamplerTypedTest, SampleTypes);

TYPED_TEST(PolyphaseIIROversamplerTypedTest, ConstantPassesWithUnitGainAtEveryFactor)
{
    for (int factor : {8, 4, 2}) {
        Vantor::PolyphaseIIROversampler<TypeParam> oversampler(productPrototypes());
        // Set before prepare here, whereas other tests do it afterwards; both orders have to work.
        oversampler.setOversamplingFactor(factor);
        oversampler.prepare(128);
        const std::vector<TypeParam> input(2048, TypeParam(-0.6));
        std::vector<TypeParam> output(2048);
        auto identity = [](int, const TypeParam* in, TypeParam* out, std::int32_t n) { std::copy(in, in + n, out); };
        oversampler.processMono(input.data(), output.data(), 2048, identity);
        // Only the last sample is checked, because the earlier ones still contain the filters'
        // settling.
        EXPECT_NEAR(output.back(), -0.6, 1e-5) << factor;
    }
}

} // namespace
