/*
 * Checks a mixer that blends its input with a delayed copy, and then a crossfader that changes the
 * delay by fading between two such mixers. Parameter type 0 sets the delay in milliseconds, 1 in
 * samples and 2 the delayed share of the output. The crossfader tests publish a change and then
 * process blocks, which start the fade, carry it on and swap the copies at its end. Reserving
 * capacity beforehand is what lets delays change during processing without allocation.
 */
#include "dsp/DelayMixer.h"
#include "dsp/ProcessorCrossfader.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Vantor {
namespace {

float run(DelayMixer<float>& m, float x)
{
    return m.processFunction(m, x);
}

TEST(DelayMixerTest, NewMixerDelaysTenMillisecondsInATwiceAsLongLine)
{
    DelayMixer<float> m(44100.0f);
    EXPECT_EQ(m.getDelayLine().delaySamples, 441);
    EXPECT_EQ(m.getDelayLine().size, 882);
    EXPECT_FLOAT_EQ(m.getParameter(0), 10.0f);
    EXPECT_EQ(m.getParameter(2), 1.0f);
    // The mix is 1, so nothing of the direct input is heard and the output stays zero until the
    // first sample has travelled 441 steps.
    for (int i = 0; i < 441; ++i)
        ASSERT_EQ(run(m, static_cast<float>(i + 1)), 0.0f) << i;
    EXPECT_EQ(run(m, 0.0f), 1.0f); // the 442nd output is the first input
}

TEST(DelayMixerTest, DelaySettingsGiveWholeSamplesAndTheirDuration)
{
    struct Case
    {
        const char* name;
        int32_t type;
        float value;
        int32_t samples;
        float reportedMs;
        float reportedSamples;
        int32_t size;
    };
    // Times round up: 1 ms is 44.1 samples and becomes 45, reported back as 45 / 44.1 = 1.0204 ms.
    // Sample counts are cut instead, 300.7 to 300. The line doubles until the delay fits: 882,
    // 1764, 3528, 7056.
    const Case cases[] = {
        {"1 ms", 0, 1.0f, 45, 1.0204082f, 45.0f, 882},
        {"0 ms is no delay but reports one sample", 0, 0.0f, 0, 0.0226757f, 1.0f, 882},
        {"100 ms grows three doublings", 0, 100.0f, 4410, 100.0f, 4410.0f, 7056},
        {"samples", 1, 300.7f, 300, 6.8027210f, 300.0f, 882},
        {"negative samples", 1, -5.0f, 0, 0.0226757f, 1.0f, 882},
        {"negative time", 0, -3.0f, 0, 0.0226757f, 1.0f, 882},
    };
    for (const Case& c : cases) {
        DelayMixer<float> m(44100.0f);
        m.setParameter(c.type, c.value);
        EXPECT_EQ(m.getDelayLine().delaySamples, c.samples) << c.name;
        EXPECT_NEAR(m.getParameter(0), c.reportedMs, 1e-6f) << c.name;
        EXPECT_EQ(m.getParameter(1), c.reportedSamples) << c.name;
        EXPECT_EQ(m.getDelayLine().size, c.size) << c.name;
        const auto& line = m.getDelayLine();
        // The read index must trail the write index by the delay even after the line has grown,
        // wrapping once when the difference is negative.
        int32_t expectedRead = line.writeIndex - line.delaySamples;
        if (expectedRead < 0)
            expectedRead += line.size;
        EXPECT_EQ(line.readIndex, expectedRead) << c.name;
    }
}

TEST(DelayMixerTest, ZeroDelayReadsTheCurrentInputWhateverTheMix)
{
    for (float mix : {0.0f, 0.3f, 1.0f}) {
        DelayMixer<float> m(44100.0f);
        m.setParameter(1, 0.0f);
        m.setParameter(2, mix);
        // With no delay the delayed share is the current input as well, so 0.7 x 0.5 + 0.3 x 0.5
        // is still 0.5.
        EXPECT_FLOAT_EQ(run(m, 0.5f), 0.5f) << mix;
    }
}

TEST(DelayMixerTest, RateChangesKeepTheDurationAndComeBack)
{
    DelayMixer<float> m(44100.0f);
    // Repeated round trips would show a rounding error that builds up if the duration were lost
    // when it is turned into whole samples.
    for (int round = 0; round < 20; ++round) {
        m.setSampleRate(48000.0f);
        ASSERT_EQ(m.getDelayLine().delaySamples, 480) << round;
        m.setSampleRate(44100.0f);
        ASSERT_EQ(m.getDelayLine().delaySamples, 441) << round;
    }
    EXPECT_FLOAT_EQ(m.getParameter(0), 10.0f);
    const int32_t read = m.getDelayLine().readIndex;
    m.setSampleRate(44100.0f);
    EXPECT_EQ(m.getDelayLine().readIndex, read);
}

TEST(DelayMixerTest, UnknownTypesChangeNothingAndReadZero)
{
    DelayMixer<float> m(44100.0f);
    m.setParameter(3, 77.0f);
    EXPECT_EQ(m.getDelayLine().delaySamples, 441);
    EXPECT_EQ(m.getParameter(2), 1.0f);
    EXPECT_EQ(m.getParameter(3), 0.0f);
}

TEST(DelayMixerTest, ClearedMixerOutputsOnlyTheDryShareForOneDelay)
{
    DelayMixer<float> m(44100.0f);
    m.setParameter(1, 4.0f);
    m.setParameter(2, 0.25f);
    for (int i = 0; i < 10; ++i)
        run(m, 1.0f);
    m.clear();
    // Only the direct share is heard for four samples, 0.75 x 2 = 1.5; old content would have
    // added 0.25. The fifth adds 0.25 x 2 and reaches 2.
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(run(m, 2.0f), 0.75f * 2.0f) << i;
    EXPECT_FLOAT_EQ(run(m, 2.0f), 2.0f);
}

TEST(DelayMixerTest, ReservedMixerNeverReallocatesAndLimitsLongerDelays)
{
    DelayMixer<float> m(44100.0f);
    m.reserveDelayMs(50.0f); // 2205 samples
    const int32_t size = m.getDelayLine().size;
    EXPECT_GT(size, 2205);
    {
        testing::ScopedAllocationCounter counter;
        m.setParameter(0, 40.0f);
        // Ten seconds would need 441000 samples. The delay is cut to one less than the size,
        // because a delay equal to the size would put the read index on the write index.
        m.setParameter(0, 10000.0f);
        EXPECT_EQ(counter.count(), 0u);
    }
    EXPECT_EQ(m.getDelayLine().size, size);
    EXPECT_EQ(m.getDelayLine().delaySamples, size - 1);
    // Done after the counter's scope has ended, since the line may grow here: 50 ms at 96000 Hz is
    // 4800 samples.
    m.setSampleRate(96000.0f); // outside processing the reservation follows the rate
    EXPECT_GT(m.getDelayLine().size, 4800);
}

// --- the object crossfader with delay mixers ------------------------------------------------------------------------

std::unique_ptr<ProcessorCrossfader<DelayMixer<float>, float>> makeCrossfader(float ms, int32_t curve)
{
    auto a = std::make_unique<DelayMixer<float>>(44100.0f);
    auto b = std::make_unique<DelayMixer<float>>(44100.0f);
    for (auto* m : {a.get(), b.get()}) {
        // Both copies get their capacity before they move into the crossfader, so later delay
        // changes up to 100 ms need no new memory. The delay of 0 replaces the default 10 ms and
        // makes each copy pass its input through.
        m->reserveDelayMs(100.0f);
        m->setParameter(1, 0.0f);
    }
    auto f = std::make_unique<ProcessorCrossfader<DelayMixer<float>, float>>(std::move(a), std::move(b), ms, curve);
    f->addCrossfadedParameter(1);
    f->setBlockSize(64);
    return f;
}

TEST(ProcessorCrossfaderTest, LinearFadeOfFourSamplesBlendsInQuartersAndSwaps)
{
    auto f = makeCrossfader(0.0907f, 0); // rounds up to 4 samples at 44100 Hz
    ASSERT_EQ(f->getLength(), 4);
    // The current copy passes the input (delay 0); the idle one will delay by 2, giving the input of 2 before.
    std::vector<float> warm{1, 1, 1, 1};
    f->processMono(warm.data(), warm.data(), 4);
    const DelayMixer<float>* before = &f->getCurrent();
    EXPECT_TRUE(f->publishParameterChange(1, 2.0f));
    std::vector<float> block{10, 10, 10, 10};
    // The warm-up block held ones. Had they remained in the idle copy's line, its first two
    // outputs would be 1 instead of 0.
    f->processMono(block.data(), block.data(), 4);
    // Idle output: 0 0 10 10 (a fresh delay of 2 samples); current: 10 each; gains 0, 0.25, 0.5, 0.75.
    const float expected[4] = {10.0f, 7.5f, 10.0f, 10.0f};
    // The second sample is 0.75 x 10 + 0.25 x 0 = 7.5. From the third on both copies deliver 10,
    // so the blend no longer shows.
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(block[i], expected[i]) << i;
    EXPECT_FALSE(f->isFading());
    EXPECT_NE(&f->getCurrent(), before);
    EXPECT_EQ(f->getCurrent().getDelayLine().delaySamples, 2);
    EXPECT_EQ(f->getIdle().getDelayLine().delaySamples, 2); // the old copy took the value
}

TEST(ProcessorCrossfaderTest, SameValueStartsNoFadeAndUnregisteredTypesAreRefused)
{
    auto f = makeCrossfader(1.0f, 0);
    // True means that the type is registered and the change was accepted, not that a fade will
    // follow; an equal value is dropped when the block is processed.
    EXPECT_TRUE(f->publishParameterChange(1, f->getCurrent().getParameter(1)));
    std::vector<float> block(8, 1.0f);
    f->processMono(block.data(), block.data(), 8);
    EXPECT_FALSE(f->isFading());
    EXPECT_FALSE(f->publishParameterChange(2, 0.5f));
}

TEST(ProcessorCrossfaderTest, ChangesPublishedDuringAFadeCollapseToTheLast)
{
    auto f = makeCrossfader(1.0f, 0); // 45 samples
    std::vector<float> block(16, 0.0f);
    f->publishParameterChange(1, 5.0f);
    f->processMono(block.data(), block.data(), 16);
    ASSERT_TRUE(f->isFading());
    f->publishParameterChange(1, 7.0f);
    f->publishParameterChange(1, 9.0f);
    // With the first block these make 48 samples, so the fade of 45 ends inside the third block.
    // The waiting change is not started in the rest of that block but by the next one.
    for (int i = 0; i < 2; ++i)
        f->processMono(block.data(), block.data(), 16);
    ASSERT_FALSE(f->isFading());
    EXPECT_EQ(f->getCurrent().getDelayLine().delaySamples, 5);
    f->processMono(block.data(), block.data(), 16);
    EXPECT_TRUE(f->isFading());
    EXPECT_EQ(f->getIdle().getDelayLine().delaySamples, 9);
}

TEST(ProcessorCrossfaderTest, DoublingTheRateDoublesTheLengthAndProcessingAllocatesNothing)
{
    auto f = makeCrossfader(10.0f, 3);
    EXPECT_EQ(f->getLength(), 441);
    f->setSampleRate(88200.0f);
    // 10 ms at the doubled rate; the length follows the duration.
    EXPECT_EQ(f->getLength(), 882);
    EXPECT_EQ(f->getLatency(), 0.0f);
    std::vector<float> block(64, 0.5f);
    testing::ScopedAllocationCounter counter;
    for (int i = 0; i < 40; ++i) {
        // The delay cycles through 100, 150 and 200 samples, all within the reservation. A fade
        // lasts about 14 blocks, so most changes arrive while one is running, and the count covers
        // starting, blending and swapping.
        f->publishParameterChange(1, static_cast<float>(100 + 50 * (i % 3)));
        f->processMono(block.data(), block.data(), 64);
    }
    EXPECT_EQ(counter.count(), 0u);
}

} // namespace
} // namespace Vantor
