/*
 * Checks three composites that drive inner gain processors: a two-position merger that sums
 * weighted outputs, a wrapper that makes a stereo processor out of two mono ones, and a crossfader
 * that blends from one copy to another when a parameter changes. The inner processors differ in
 * gain, offset or latency, so a single output value tells which of them ran and on which input.
 * The merger is handed plain pointers to processors on the test's stack, while the wrapper and the
 * crossfader take ownership of theirs. Call order matters for the crossfader: a change published
 * during a fade waits until a block processed after that fade.
 */
#include "dsp/SpecializedAudioProcessorCrossfader.h"
#include "dsp/SpecializedAudioProcessorSplitterMerger.h"
#include "dsp/SpecializedAudioProcessorStereoWrapper.h"
#include "dsp/tests/GainProcessor.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Vantor {
namespace {

using GainD = testing::GainProcessor<double>;
using GainF = testing::GainProcessor<float>;
using Merger = SpecializedAudioProcessorSplitterMerger<float, 2>;
using Wrapper = SpecializedAudioProcessorStereoWrapper<double>;
using Crossfader = SpecializedAudioProcessorCrossfader<float>;

// --- splitter-merger ------------------------------------------------------------------------------------------------

struct WeightCase
{
    float w0, w1;
    float expected; // output for input 1 with positions of gain 0.5 and 0.25
    // Index of the one position that runs, or -1 when both run. With both weights zero, position 0
    // still runs and its output is scaled to nothing.
    int32_t single;
    int expectedRuns0, expectedRuns1;
};

class MergerWeightTest : public ::testing::TestWithParam<WeightCase>
{};

// Input 1 makes the output equal to w0 x 0.5 + w1 x 0.25, so weights 0.25 and 0.75 give 0.125 +
// 0.1875 = 0.3125. The block counters show that a position of weight zero is skipped rather than
// run and multiplied by zero.
TEST_P(MergerWeightTest, OutputIsTheWeightedSumOfThePositionsThatRun)
{
    const WeightCase& c = GetParam();
    GainF p0(0.5f), p1(0.25f);
    Merger merger(1, 1, 44100.0f);
    merger.setProcessor(0, &p0);
    merger.setProcessor(1, &p1);
    merger.setWeights(c.w0, c.w1);
    EXPECT_EQ(merger.getSinglePosition(), c.single);
    std::vector<float> buffer(8, 1.0f); // in place
    // Input and output share the buffer, so both positions have to read the original 1.0 before
    // the sum replaces it. With equal weights, 0.375 comes out only in that case.
    merger.processMonoFloat(buffer.data(), buffer.data(), 8);
    EXPECT_FLOAT_EQ(buffer[7], c.expected);
    EXPECT_EQ(p0.blocks.load(), c.expectedRuns0);
    EXPECT_EQ(p1.blocks.load(), c.expectedRuns1);
}

INSTANTIATE_TEST_SUITE_P(Weights, MergerWeightTest,
                         ::testing::Values(WeightCase{0.5f, 0.5f, 0.375f, -1, 1, 1},
                                           WeightCase{0.0f, 1.0f, 0.25f, 1, 0, 1},
                                           WeightCase{1.0f, 0.0f, 0.5f, 0, 1, 0},
                                           WeightCase{0.25f, 0.75f, 0.125f + 0.1875f, -1, 1, 1},
                                           WeightCase{0.0f, 0.0f, 0.0f, 0, 1, 0}));

// No weights are set, so the expected values rest on a half for each position: 0.75 on the left
// and -1.5 on the right. The channels differ in size and sign, which would expose a swap or a leak
// between them.
TEST(SplitterMergerTest, StereoInPlaceKeepsChannelsApartAndAllocatesNothing)
{
    GainF p0(0.5f), p1(1.0f);
    Merger merger(2, 2, 44100.0f);
    merger.setBlockSize(64);
    merger.setProcessor(0, &p0);
    merger.setProcessor(1, &p1);
    std::vector<float> l(64, 1.0f), r(64, -2.0f);
    // Counting starts after the block size is set and the vectors exist, so it covers the
    // processing call alone.
    testing::ScopedAllocationCounter counter;
    merger.processStereoFloat(l.data(), r.data(), l.data(), r.data(), 64);
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_FLOAT_EQ(l[0], 0.5f * 0.5f + 0.5f * 1.0f);
    EXPECT_FLOAT_EQ(r[0], -2.0f * 0.75f);
}

TEST(SplitterMergerTest, NewProcessorTakesTheMergersSettingsOnceTheyAreSet)
{
    Merger merger(1, 1, 44100.0f);
    GainF first(1.0f);
    merger.setProcessor(0, &first);
    EXPECT_EQ(first.getBlockSize(), 0); // still unset
    merger.setSampleRate(48000.0f);
    merger.setBlockSize(256);
    // This processor joins after both settings were made, so setProcessor itself has to hand them
    // over. The first one joined earlier and receives the block size through setBlockSize.
    GainF second(1.0f);
    merger.setProcessor(1, &second);
    EXPECT_EQ(second.getSampleRate(), 48000.0f);
    EXPECT_EQ(second.getBlockSize(), 256);
    EXPECT_EQ(first.getBlockSize(), 256);
}

// --- stereo wrapper -------------------------------------------------------------------------------------------------

std::unique_ptr<Wrapper> makeWrapper(bool allowMonoToStereo)
{
    // The third arguments differ, 4 against 9, so the latency the wrapper reports shows which side
    // it came from.
    auto left = std::make_unique<GainD>(0.5, false, 4.0f, 1);
    auto right = std::make_unique<GainD>(0.5, false, 9.0f, 1);
    right->offset = 1.0; // tells the right processor's output apart
    return std::make_unique<Wrapper>(std::move(left), std::move(right), allowMonoToStereo);
}

TEST(StereoWrapperTest, ParameterChangesReachBothAndLatencyIsTheLeftOnes)
{
    auto w = makeWrapper(true);
    EXPECT_EQ(w->getNumParameters(), 2);
    EXPECT_TRUE(w->setParameterValue(0, 0.75f));
    EXPECT_FLOAT_EQ(w->getLeft().getParameterValue(0), 0.75f);
    EXPECT_FLOAT_EQ(w->getRight().getParameterValue(0), 0.75f);
    EXPECT_EQ(w->getLatency(), 4.0f);
}

TEST(StereoWrapperTest, MonoToStereoReadsTheInputBeforeTheLeftOutputOverwritesIt)
{
    auto w = makeWrapper(true);
    std::vector<double> buffer(4, 2.0), right(4);
    // The buffer is both the mono input and the left output. If the right side ran on what the
    // left had already written, it would give 1 x 0.5 + 1 = 1.5 instead of 2.
    w->processMonoToStereoDouble(buffer.data(), buffer.data(), right.data(), 4);
    EXPECT_EQ(buffer[0], 1.0);
    EXPECT_EQ(right[0], 2.0); // 2 x 0.5 + 1 from the untouched input
}

TEST(StereoWrapperTest, DualMonoCopiesTheLeftResultAndStereoRunsEachSide)
{
    auto w = makeWrapper(true);
    std::vector<double> in(4, 2.0), l(4), r(4);
    // The right processor would have produced 2.0 because of its offset; 1.0 on both sides shows
    // that the left result was copied.
    w->processMonoToDualMonoDouble(in.data(), l.data(), r.data(), 4);
    EXPECT_EQ(l[0], 1.0);
    EXPECT_EQ(r[0], 1.0);
    std::vector<double> inR(4, 4.0);
    // Each side now has its own input: 2 x 0.5 = 1 on the left and 4 x 0.5 + 1 = 3 on the right.
    w->processStereoDouble(in.data(), inR.data(), l.data(), r.data(), 4);
    EXPECT_EQ(l[0], 1.0);
    EXPECT_EQ(r[0], 3.0);
}

TEST(StereoWrapperTest, WithoutMonoToStereoTheMonoInputTwoOutputLayoutsAreRefused)
{
    struct Case
    {
        ChannelLayout layout;
        // Expected answers of the two wrappers. True in the second one means that the wrapper
        // built without mono-to-stereo still supports the layout.
        bool allowed, refused;
    };
    const Case cases[] = {{ChannelLayout::Mono, true, true},
                          {ChannelLayout::MonoToDualMono, true, false},
                          {ChannelLayout::MonoToStereo, true, false},
                          {ChannelLayout::Stereo, true, true}};
    auto allowing = makeWrapper(true);
    auto refusing = makeWrapper(false);
    for (const Case& c : cases) {
        EXPECT_EQ(allowing->getLayoutSupport(static_cast<int32_t>(c.layout)), c.allowed);
        EXPECT_EQ(refusing->getLayoutSupport(static_cast<int32_t>(c.layout)), c.refused);
    }
}

// --- processor crossfader ------------------------------------------------------------------------------------------

struct CrossfaderTest : ::testing::Test
{
    std::unique_ptr<Crossfader> fader;
    // Non-owning pointers, taken before the copies move into the fader. They stay with the same
    // objects when the copies swap roles, and are valid as long as the fader lives.
    GainF* first = nullptr;
    GainF* second = nullptr;

    void SetUp() override
    {
        // Both copies start with gain 0, so during a fade the outgoing copy is silent and the
        // output is the incoming copy's share alone.
        auto a = std::make_unique<GainF>(0.0f, false, 0.0f, 1);
        auto b = std::make_unique<GainF>(0.0f, false, 0.0f, 1);
        first = a.get();
        second = b.get();
        // 4 samples at 44100 Hz, linear
        fader = std::make_unique<Crossfader>(std::move(a), std::move(b), 0.0907f, 0);
        // Parameter 0 is the only one registered; parameter 1 is left out on purpose for the case
        // that changes both copies at once.
        fader->addCrossfadedParameter(0);
        fader->setBlockSize(4);
    }

    // Feeds a fresh block of ones, so the returned samples are the effective gains.
    std::vector<float> block()
    {
        std::vector<float> x(4, 1.0f);
        fader->processMonoFloat(x.data(), x.data(), 4);
        return x;
    }
};

TEST_F(CrossfaderTest, FadeOfFourSamplesUsesGainsInQuartersThenSwaps)
{
    // 0.0907 ms at 44100 Hz is 3.99987 samples, taken as 4, so one block holds the entire fade.
    ASSERT_EQ(fader->getLength(), 4);
    fader->setParameterValue(0, 1.0f);
    // The incoming copy has gain 1, so the samples are the fade gains themselves. Full gain is
    // first reached by the sample after the fade, which is why the last value is 0.75.
    EXPECT_EQ(block(), (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f}));
    EXPECT_FALSE(fader->isFading());
    EXPECT_EQ(&fader->getCurrent(), second);
    EXPECT_FLOAT_EQ(first->getParameterValue(0), 1.0f); // the old copy holds the new value
    EXPECT_GE(first->resets.load(), 1);                 // and was cleared
    EXPECT_EQ(block(), (std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f}));
}

TEST_F(CrossfaderTest, EqualValueStartsNoFadeAndUnregisteredParametersChangeBothAtOnce)
{
    fader->setParameterValue(0, 0.0f);
    block();
    EXPECT_FALSE(fader->isFading());
    // An unregistered parameter bypasses the fade and reaches both copies inside the setter; no
    // block is processed before the modes are read.
    fader->setParameterValue(1, 1.0f);
    EXPECT_EQ(first->getProcessingMode(), static_cast<int32_t>(ProcessingMode::Bypassed));
    EXPECT_EQ(second->getProcessingMode(), static_cast<int32_t>(ProcessingMode::Bypassed));
    EXPECT_FALSE(fader->isFading());
}

TEST_F(CrossfaderTest, TwoPublicationsDuringAFadeArePickedUpOnceWithTheSecondValue)
{
    // Half the fade length, so the fade spans two blocks and changes can arrive in the middle of
    // it.
    fader->setBlockSize(2);
    fader->setParameterValue(0, 1.0f);
    std::vector<float> x(2, 1.0f);
    fader->processMonoFloat(x.data(), x.data(), 2); // fade running, half-way
    ASSERT_TRUE(fader->isFading());
    fader->setParameterValue(0, 0.25f);
    fader->setParameterValue(0, 0.5f);
    fader->processMonoFloat(x.data(), x.data(), 2); // fade ends
    ASSERT_FALSE(fader->isFading());
    // The running fade finishes with the value it started with; the later publications have not
    // touched the copy that became current.
    EXPECT_FLOAT_EQ(fader->getCurrent().getParameterValue(0), 1.0f);
    fader->processMonoFloat(x.data(), x.data(), 2); // the collapsed change starts one fade
    EXPECT_TRUE(fader->isFading());
    EXPECT_FLOAT_EQ(fader->getIdle().getParameterValue(0), 0.5f);
}

TEST_F(CrossfaderTest, DoublingTheRateDoublesTheLengthAndLatencyIsZero)
{
    // 0.0907 ms is now 7.99974 samples, taken as 8: the duration is kept, not the sample count.
    fader->setSampleRate(88200.0f);
    EXPECT_EQ(fader->getLength(), 8);
    EXPECT_EQ(fader->getLatency(), 0.0f);
}

} // namespace
} // namespace Vantor
