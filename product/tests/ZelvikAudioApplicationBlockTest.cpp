/*
 * Runs the product's audio processor block by block and checks routing, meters, output guards,
 * block splitting, tempo, MIDI targets and real-time behaviour. Many tests feed two processors
 * related input and compare them sample for sample; that works because pluckedSignal is
 * deterministic and process() finishes pending cabinet rebuilds before each block. What a block
 * has to announce waits until the message thread collects it, so tests call
 * dispatchPendingAnnouncements, or run the message loop, before they look at a RecordingListener.
 * A processor gets its channels, then its preparation, then its routing mode, then audio.
 */
#include "app_framework/juce/tests/EditorTestSupport.h"
#include "assembly/ZelvikProductAssembly.h"
#include "cabinet/CabinetRebuildWorker.h"
#include "product/ZelvikHostParameters.h"
#include "product/ZelvikMetadataKeys.h"
#include "product/tests/ZelvikApplicationTestSupport.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

using namespace ZelvikApplicationTesting;
using Mode = ZelvikAudioApplication::RoutingMode;

constexpr double sampleRate = 48000.0;
// Also the size that makeApplication prepares by default, so a longer buffer has to be split by
// the processor.
constexpr int blockSize = 256;
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

/** The product processor with its non-finite resets counted. */
class CountingApplication : public ZelvikAudioApplication
{
public:
    CountingApplication() : ZelvikAudioApplication(ZelvikProductAssembly::get()) {}

    // Counts and then hands on to the base class, whose reset the tests also observe through
    // zeroed meters and the processingReset announcement.
    void onNonFiniteOutput() override
    {
        ++nonFiniteResets;
        ZelvikAudioApplication::onNonFiniteOutput();
    }

    // A plain int: it is raised on the thread that runs the block, so a test may read it only once
    // that block has returned.
    int nonFiniteResets = 0;
};

/** A host's play head: a position with the given tempo, or none at all. */
class HostPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        // Three hosts can be played: no position at all, a position without a tempo, and a
        // position with one. The first wins even when bpm is set.
        if (!hasPosition)
            return {};
        PositionInfo position;
        if (bpm)
            position.setBpm(*bpm);
        return position;
    }

    bool hasPosition = true;
    // Empty means that the position carries no tempo, which the processor treats differently from
    // having no position.
    std::optional<double> bpm;
};

/** A decaying plucked string: a burst of noise through a one-pole low-pass, repeated twice a second. */
std::vector<float> pluckedSignal(int numSamples, uint32_t seed = 1)
{
    std::vector<float> signal(static_cast<size_t>(numSamples));
    float state = 0.0f;
    for (int i = 0; i < numSamples; ++i) {
        // A note lasts 24000 samples, half a second at 48 kHz, and its noise burst the first 480
        // of them, or 10 ms.
        const int inNote = i % 24000;
        // A linear congruential generator. Unsigned overflow wraps by definition, so a seed gives
        // the same noise each time, and two seeds give two different signals.
        seed = seed * 1664525u + 1013904223u;
        // The upper 24 bits run from 0 to 16777215; divided by 8388608 and shifted by one they
        // cover -1 up to just below 1.
        const float noise = inNote < 480 ? (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f) : 0.0f;
        // Moves a fifth of the way to the input at each sample: a constant input of 1 gives 0.2,
        // then 0.36, then 0.488.
        state += 0.2f * (noise - state);
        // Halving keeps the signal within 0.5 either way. The envelope has fallen to about 0.37
        // after 12000 samples, the middle of a note.
        signal[static_cast<size_t>(i)] = 0.5f * state * std::exp(-static_cast<float>(inNote) / 12000.0f);
    }
    return signal;
}

// Builds a processor ready for its first block. The channel counts are set before prepareToPlay,
// so that the preparation already sees them, and `prepared` is the largest block it is told to
// expect.
std::unique_ptr<CountingApplication> makeApplication(int numInputs, int numOutputs, Mode mode, int prepared = blockSize)
{
    auto application = std::make_unique<CountingApplication>();
    application->setPlayConfigDetails(numInputs, numOutputs, sampleRate, prepared);
    // setPlayConfigDetails returns nothing, so a refused layout shows only in these counts. They
    // are EXPECT checks because an ASSERT can't be used in a function that returns a value.
    EXPECT_EQ(application->getTotalNumInputChannels(), numInputs);
    EXPECT_EQ(application->getTotalNumOutputChannels(), numOutputs);
    application->prepareToPlay(sampleRate, prepared);
    application->routingMode.store(mode);
    return application;
}

/** A buffer of max(inputs, outputs) channels holding `left` and `right` in its first two. */
juce::AudioBuffer<float> makeBuffer(int numChannels, const std::vector<float>& left, const std::vector<float>& right)
{
    // The length comes from `left`, so `right` must be just as long. With one channel `right` is
    // dropped, and channels beyond the second stay silent.
    juce::AudioBuffer<float> buffer(numChannels, static_cast<int>(left.size()));
    buffer.clear();
    buffer.copyFrom(0, 0, left.data(), static_cast<int>(left.size()));
    if (numChannels > 1)
        buffer.copyFrom(1, 0, right.data(), static_cast<int>(right.size()));
    return buffer;
}

/** One block, after the cabinets' pending response rebuilds are published, so that two applications given the same
    input produce the same samples whatever the rebuild worker's timing. */
void process(ZelvikAudioApplication& application, juce::AudioBuffer<float>& buffer)
{
    Vantor::CabinetRebuildWorker::buildAllPendingNow();
    juce::MidiBuffer midi;
    application.processBlock(buffer, midi);
}

/** Silent blocks until the cabinets have taken their handlers and sound their built responses, so that what follows
    posts no rebuild whose timing could differ between two applications. */
void settleCabinets(ZelvikAudioApplication& application)
{
    // The second pass first builds what the first block posted and then plays it; the call after
    // the loop builds whatever the second block still posted.
    for (int i = 0; i < 2; ++i) {
        // A fresh buffer for each pass, because processing overwrites it and the next input would
        // no longer be silent.
        juce::AudioBuffer<float> silence(2, blockSize);
        silence.clear();
        process(application, silence);
    }
    Vantor::CabinetRebuildWorker::buildAllPendingNow();
}

std::vector<float> channel(const juce::AudioBuffer<float>& buffer, int index)
{
    const float* samples = buffer.getReadPointer(index);
    // Pointers don't convert to float, so the braces choose the iterator-range constructor and
    // copy the samples. The result stays valid when the buffer is processed again.
    return {samples, samples + buffer.getNumSamples()};
}

// Counts by type alone, over everything recorded since the entries were last cleared.
int countType(const RecordingListener& listener, int32_t type)
{
    int count = 0;
    for (const RecordingListener::Entry& entry : listener.entries)
        count += entry.type == type ? 1 : 0;
    return count;
}

// Routing ----------------------------------------------------------------------------------------------------------

TEST(ZelvikBlockRoutingTest, OneOutputRunsMonoAndCopiesNothing)
{
    // The two sides differ, so a right input leaking into the single output would change it.
    const std::vector<float> left = pluckedSignal(blockSize, 3);
    const std::vector<float> right = pluckedSignal(blockSize, 4);
    // The reference has one input and never sees `right`, which makes its output the pure mono
    // result.
    auto reference = makeApplication(1, 1, Mode::Mono);
    juce::AudioBuffer<float> expected = makeBuffer(1, left, right);
    process(*reference, expected);

    // All three modes must match the same mono reference: with one output the routing mode has no
    // say.
    for (Mode mode : {Mode::Mono, Mode::MonoStereo, Mode::Stereo}) {
        auto application = makeApplication(2, 1, mode);
        juce::AudioBuffer<float> buffer = makeBuffer(2, left, right);
        process(*application, buffer);
        EXPECT_EQ(channel(buffer, 0), channel(expected, 0)) << "mode " << mode;
        EXPECT_EQ(channel(buffer, 1), right) << "mode " << mode << ": the second channel is no output";
        EXPECT_EQ(application->inputMeterRight.getEnvelope(), 0.0f);
    }
}

TEST(ZelvikBlockRoutingTest, MonoWithTwoOutputsIgnoresTheRightInputAndCopiesLeftToRight)
{
    const std::vector<float> left = pluckedSignal(blockSize, 5);
    // Both processors get the same left input and differ only on the right, so equal outputs prove
    // that the right input is not used.
    auto quiet = makeApplication(2, 2, Mode::Mono);
    auto loud = makeApplication(2, 2, Mode::Mono);
    juce::AudioBuffer<float> withSilence = makeBuffer(2, left, std::vector<float>(blockSize, 0.0f));
    juce::AudioBuffer<float> withSignal = makeBuffer(2, left, pluckedSignal(blockSize, 6));
    process(*quiet, withSilence);
    process(*loud, withSignal);

    EXPECT_EQ(channel(withSignal, 0), channel(withSilence, 0));
    EXPECT_EQ(channel(withSignal, 1), channel(withSignal, 0));
    // Without this, two silent outputs would pass the comparisons above.
    EXPECT_GT(withSignal.getMagnitude(0, 0, blockSize), 0.0f);
    EXPECT_EQ(loud->inputMeterRight.getEnvelope(), 0.0f);
    EXPECT_GT(loud->outputMeterLeft.getEnvelope(), 0.0f);
    // With the left channel copied to the right, both output meters must agree exactly.
    EXPECT_EQ(loud->outputMeterRight.getEnvelope(), loud->outputMeterLeft.getEnvelope());
}

TEST(ZelvikBlockRoutingTest, MonoStereoIgnoresTheRightInputAndFeedsBothOutputs)
{
    const std::vector<float> left = pluckedSignal(blockSize, 7);
    auto quiet = makeApplication(2, 2, Mode::MonoStereo);
    auto loud = makeApplication(2, 2, Mode::MonoStereo);
    juce::AudioBuffer<float> withSilence = makeBuffer(2, left, std::vector<float>(blockSize, 0.0f));
    juce::AudioBuffer<float> withSignal = makeBuffer(2, left, pluckedSignal(blockSize, 8));
    process(*quiet, withSilence);
    process(*loud, withSignal);

    // Each side is compared with the same side of the other processor. Left and right are not
    // compared with each other, as this mode, unlike Mono, does not promise that they match.
    EXPECT_EQ(channel(withSignal, 0), channel(withSilence, 0));
    EXPECT_EQ(channel(withSignal, 1), channel(withSilence, 1));
    EXPECT_GT(withSignal.getMagnitude(1, 0, blockSize), 0.0f);
    EXPECT_EQ(loud->inputMeterRight.getEnvelope(), 0.0f);
    EXPECT_GT(loud->outputMeterRight.getEnvelope(), 0.0f);
}

TEST(ZelvikBlockRoutingTest, StereoWithOneInputFeedsSilenceToTheRightSide)
{
    const std::vector<float> left = pluckedSignal(blockSize, 9);
    // The reference has a real right input that carries silence; the processor with one input must
    // behave exactly like it.
    auto twoInputs = makeApplication(2, 2, Mode::Stereo);
    auto oneInput = makeApplication(1, 2, Mode::Stereo);
    juce::AudioBuffer<float> silentRight = makeBuffer(2, left, std::vector<float>(blockSize, 0.0f));
    // The right channel holds garbage that processBlock must clear: it has no input.
    juce::AudioBuffer<float> noRight = makeBuffer(2, left, pluckedSignal(blockSize, 10));
    process(*twoInputs, silentRight);
    process(*oneInput, noRight);

    EXPECT_EQ(channel(noRight, 0), channel(silentRight, 0));
    EXPECT_EQ(channel(noRight, 1), channel(silentRight, 1));
    EXPECT_EQ(oneInput->inputMeterRight.getEnvelope(), 0.0f);
    EXPECT_GT(oneInput->inputMeterLeft.getEnvelope(), 0.0f);
}

TEST(ZelvikBlockRoutingTest, StereoTakesTheRightInputAndMetersIt)
{
    auto application = makeApplication(2, 2, Mode::Stereo);
    juce::AudioBuffer<float> buffer = makeBuffer(2, pluckedSignal(blockSize, 11), pluckedSignal(blockSize, 12));
    // Taken before processing, which overwrites the buffer.
    const float rightPeak = buffer.getMagnitude(1, 0, blockSize);
    process(*application, buffer);
    EXPECT_GT(application->inputMeterRight.getEnvelope(), 0.0f);
    // The envelope may not rise above the peak after the gain: a right peak of 0.2 allows at most
    // 0.4.
    EXPECT_LE(application->inputMeterRight.getEnvelope(), 2.0f * rightPeak) << "fed after the input gain of 2";
    EXPECT_NE(channel(buffer, 0), channel(buffer, 1));
}

TEST(ZelvikBlockRoutingTest, PublishedMeterLevelsAreTheEnvelopesAfterEveryBlockAndZeroAfterAReset)
{
    for (Mode mode : {Mode::Mono, Mode::MonoStereo, Mode::Stereo}) {
        auto application = makeApplication(2, 2, mode);
        // A second block with other audio shows that the levels are published anew each time and
        // not just once.
        for (uint32_t seed : {21u, 22u}) {
            juce::AudioBuffer<float> buffer =
                makeBuffer(2, pluckedSignal(blockSize, seed), pluckedSignal(blockSize, seed + 10));
            process(*application, buffer);
            // These are the atomics; the meters they are compared with can be read directly here
            // because the block ran on this thread.
            const ZelvikAudioApplication::MeterLevels& levels = application->meterLevels;
            EXPECT_GT(levels.inputLeft.load(), 0.0f) << "mode " << mode;
            EXPECT_EQ(levels.inputLeft.load(), application->inputMeterLeft.getEnvelope()) << "mode " << mode;
            EXPECT_EQ(levels.inputRight.load(), application->inputMeterRight.getEnvelope()) << "mode " << mode;
            EXPECT_EQ(levels.outputLeft.load(), application->outputMeterLeft.getEnvelope()) << "mode " << mode;
            EXPECT_EQ(levels.outputRight.load(), application->outputMeterRight.getEnvelope()) << "mode " << mode;
        }
        // The published levels must drop at once, without waiting for another block to store them.
        application->resetProcessing();
        for (const std::atomic<float>* level :
             {&application->meterLevels.inputLeft, &application->meterLevels.inputRight,
              &application->meterLevels.outputLeft, &application->meterLevels.outputRight})
            EXPECT_EQ(level->load(), 0.0f) << "mode " << mode;
    }
}

TEST(ZelvikBlockRoutingTest, EmptyBlockTouchesOnlyTheRightLevelsAndResetsNothing)
{
    // The levels expected on the right side after the empty block; the left side must keep its
    // values in every mode.
    struct Case
    {
        Mode mode;
        float inputRight;
        float outputRight;
    };
    // The right meters start at 0.125 for input and 0.25 for output, the left output at 0.5. Mono
    // clears the right input and copies the left output over the right, giving 0 and 0.5;
    // MonoStereo only clears the right input; Stereo leaves both alone.
    const Case cases[] = {{Mode::Mono, 0.0f, 0.5f}, {Mode::MonoStereo, 0.0f, 0.25f}, {Mode::Stereo, 0.125f, 0.25f}};
    for (const Case& c : cases) {
        auto application = makeApplication(2, 2, c.mode);
        RecordingListener listener;
        application->addListener(&listener);
        // Gives the holder and the meters distinct nonzero values, so that clearing one or copying
        // it to the wrong place would be seen.
        application->inputPeakHolder.measureSample(0.75f);
        application->inputMeterLeft.setEnvelope(0.375f);
        application->inputMeterRight.setEnvelope(0.125f);
        application->outputMeterLeft.setEnvelope(0.5f);
        application->outputMeterRight.setEnvelope(0.25f);

        juce::AudioBuffer<float> buffer(2, 0);
        process(*application, buffer);
        // A reset would announce itself only through this call, so the count of zero below means
        // something only after it.
        application->dispatchPendingAnnouncements();

        EXPECT_EQ(application->inputPeakHolder.getPeak(), 0.75f) << "mode " << c.mode;
        EXPECT_EQ(application->inputMeterLeft.getEnvelope(), 0.375f) << "mode " << c.mode;
        EXPECT_EQ(application->inputMeterRight.getEnvelope(), c.inputRight) << "mode " << c.mode;
        EXPECT_EQ(application->outputMeterLeft.getEnvelope(), 0.5f) << "mode " << c.mode;
        EXPECT_EQ(application->outputMeterRight.getEnvelope(), c.outputRight) << "mode " << c.mode;
        EXPECT_EQ(application->nonFiniteResets, 0);
        EXPECT_EQ(countType(listener, ZelvikAudioApplication::processingReset), 0);
        // The listener is declared after the processor and therefore destroyed first, so it has to
        // be detached before the scope ends.
        application->removeListener(&listener);
    }
}

TEST(ZelvikBlockRoutingTest, InputPeakIsChannelZeroBeforeTheGain)
{
    auto application = makeApplication(2, 2, Mode::Stereo);
    std::vector<float> left(blockSize, 0.0f);
    std::vector<float> right(blockSize, 0.0f);
    // The peak is a magnitude, so -0.3 must read as 0.3. After the input gain of 2 it would be
    // 0.6, and 0.9 if the right channel counted.
    left[17] = -0.3f;
    right[40] = 0.9f;
    juce::AudioBuffer<float> buffer = makeBuffer(2, left, right);
    process(*application, buffer);
    EXPECT_EQ(application->inputPeakHolder.getPeak(), 0.3f);
}

// Output guards ----------------------------------------------------------------------------------------------------

/** Two processors fed the same audio; `application` gets the faults, `reference` the same audio with finite values. */
class ZelvikBlockGuardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Announcements left by the preparation are flushed before the listener is attached, so
        // the tests count only what their own blocks cause.
        application = makeApplication(2, 2, Mode::Stereo);
        reference = makeApplication(2, 2, Mode::Stereo);
        application->dispatchPendingAnnouncements();
        listener.entries.clear();
        application->addListener(&listener);
    }

    void TearDown() override { application->removeListener(&listener); }

    std::unique_ptr<CountingApplication> application;
    std::unique_ptr<CountingApplication> reference;
    // Declared after the processors and so destroyed before them, which is why TearDown detaches
    // it first.
    RecordingListener listener;
};

TEST_F(ZelvikBlockGuardTest, NonFiniteSamplesBecomeZeroWithOneResetPerBlock)
{
    struct Case
    {
        const char* name;
        bool leftBad;
        bool rightBad;
    };
    // Leaves 100 sound samples in front of the fault, which tells a guard that replaces single
    // samples from one that silences whole blocks.
    constexpr int firstBad = 100;
    const Case cases[] = {{"left only", true, false}, {"right only", false, true}, {"both", true, true}};
    for (const Case& c : cases) {
        // Each case needs new processors, since a fault and the reset after it leave the
        // processor's state behind that of its reference. This replaces both and empties the
        // recording.
        SetUp();
        const std::vector<float> left = pluckedSignal(blockSize, 51);
        const std::vector<float> right = pluckedSignal(blockSize, 52);
        juce::AudioBuffer<float> buffer = makeBuffer(2, left, right);
        juce::AudioBuffer<float> expected = makeBuffer(2, left, right);
        // The left side gets a NaN and the right side an infinity, so both sorts of non-finite
        // value are covered.
        if (c.leftBad)
            buffer.setSample(0, firstBad, nan);
        if (c.rightBad)
            buffer.setSample(1, firstBad, std::numeric_limits<float>::infinity());
        process(*application, buffer);
        process(*reference, expected);

        // One reset per block, even in the case where both channels are bad.
        EXPECT_EQ(application->nonFiniteResets, 1) << c.name;
        EXPECT_EQ(reference->nonFiniteResets, 0) << c.name;
        // Records for each channel whether all of the 100 output samples ahead of the fault are
        // zero, meaning that the fault reached back to the start of the block.
        bool zeroedAhead[2] = {true, true};
        for (int index : {0, 1})
            for (int i = 0; i < firstBad; ++i)
                zeroedAhead[index] = zeroedAhead[index] && buffer.getSample(index, i) == 0.0f;
        for (int index : {0, 1}) {
            const bool bad = index == 0 ? c.leftBad : c.rightBad;
            // A channel without a fault must match the reference over all 256 samples. A faulty
            // one is compared only for samples 0 to 99, and only if these were not all zeroed;
            // from sample 100 on it just has to be finite.
            for (int i = 0; i < blockSize; ++i) {
                const float sample = buffer.getSample(index, i);
                ASSERT_TRUE(std::isfinite(sample)) << c.name << " channel " << index << " sample " << i;
                // Samples ahead of the fault are finite and stay as processed, unless a stage that works on whole
                // blocks (the cabinets' partitioned convolution) carried the fault to the block's start: then the
                // guard zeroed all of them, never some.
                if (!bad || (i < firstBad && !zeroedAhead[index])) {
                    EXPECT_EQ(sample, expected.getSample(index, i)) << c.name << " " << index << " " << i;
                }
            }
        }
        // The reset comes after the block has been metered, so no level from the faulty block may
        // remain.
        for (const Vantor::PeakDetector<float>* meter : {&application->inputMeterLeft, &application->inputMeterRight,
                                                         &application->outputMeterLeft, &application->outputMeterRight})
            EXPECT_EQ(meter->getEnvelope(), 0.0f) << c.name;
        EXPECT_EQ(application->inputPeakHolder.getPeak(), 0.0f) << c.name;
        EXPECT_EQ(countType(listener, ZelvikAudioApplication::processingReset), 0) << "not on the audio path";
        application->dispatchPendingAnnouncements();
        EXPECT_EQ(countType(listener, ZelvikAudioApplication::processingReset), 1) << c.name;
        TearDown();
    }
}

TEST_F(ZelvikBlockGuardTest, FiniteBlockWhoseSumOverflowsResetsWithoutChangingASample)
{
    // The noise gates open along their attack after the preparation and would keep this one short block quiet; the
    // guard is the subject here, so host parameter 0 switches them off on both processors.
    for (CountingApplication* processor : {application.get(), reference.get()})
        processor->parameterValueChanged(0, 0.0f);
    const std::vector<float> signal = pluckedSignal(blockSize, 53);
    juce::AudioBuffer<float> buffer = makeBuffer(2, signal, signal);
    juce::AudioBuffer<float> expected = makeBuffer(2, signal, signal);
    // The reference runs first because the gain is worked out from its output. The exact
    // comparison at the end relies on it running at an output gain of 1.
    process(*reference, expected);
    ASSERT_EQ(reference->nonFiniteResets, 0);

    // The gain follows from what the chain makes of the signal: every sample stays finite, the block's running sum,
    // which the guard forms in sample order, does not.
    float sum = 0.0f;
    // The largest running sum counts, not the final one: samples 0.5, 0.4 and -0.6 add up to 0.3
    // but pass through 0.9 on the way.
    float largestPartialSum = 0.0f;
    float peak = 0.0f;
    for (int i = 0; i < blockSize; ++i) {
        sum += expected.getSample(0, i);
        largestPartialSum = std::max(largestPartialSum, std::abs(sum));
        peak = std::max(peak, std::abs(expected.getSample(0, i)));
    }
    const float largest = std::numeric_limits<float>::max();
    // Brings the loudest sample to at most 0.95 of the float maximum. With a peak of 2 the gain is
    // 0.475 of the maximum; with a peak below 1 the divisor stays at 1, as dividing by less could
    // push the gain itself to infinity.
    const float hugeGain = 0.95f * largest / std::max(peak, 1.0f);
    // Worked out in double, since the product is meant to exceed what a float can hold. The factor
    // 1.2 leaves room for rounding, so the overflow does not hang on the last bits.
    ASSERT_GT(static_cast<double>(largestPartialSum) * hugeGain, 1.2 * largest)
        << "the block's running sum must exceed its peak";
    application->outputGain.store(hugeGain);
    process(*application, buffer);
    // The reset is triggered by the overflowed sum alone; the loop below shows that the samples
    // were still delivered.
    EXPECT_EQ(application->nonFiniteResets, 1);
    for (int index : {0, 1})
        for (int i = 0; i < blockSize; ++i) {
            ASSERT_TRUE(std::isfinite(buffer.getSample(index, i)));
            EXPECT_EQ(buffer.getSample(index, i), expected.getSample(index, i) * hugeGain) << index << " " << i;
        }
    EXPECT_EQ(application->outputMeterLeft.getEnvelope(), 0.0f);
}

TEST_F(ZelvikBlockGuardTest, NoOutputSampleIsSubnormal)
{
    // An output gain that makes every sample subnormal; processAudioBlock is called directly, without the denormal
    // flushing that processBlock sets up for the thread.
    application->outputGain.store(1.0e-40f);
    const std::vector<float> signal = pluckedSignal(blockSize, 54);
    juce::AudioBuffer<float> buffer = makeBuffer(2, signal, signal);
    juce::MidiBuffer midi;
    application->processAudioBlock(buffer, midi);
    // The smallest normal float is about 1.18e-38, so an output of 0.5 at this gain would be
    // 5e-41. Zero and normal values pass, and only the range between them fails.
    for (int index : {0, 1})
        for (int i = 0; i < blockSize; ++i)
            EXPECT_NE(std::fpclassify(buffer.getSample(index, i)), FP_SUBNORMAL) << index << " " << i;
}

// Long blocks ------------------------------------------------------------------------------------------------------

TEST(ZelvikBlockLengthTest, LongBlockEqualsTheSameAudioInPreparedSizeBlocks)
{
    // 1101 samples: four full pieces of 256 and a rest of 77, so the short last piece is covered
    // too.
    constexpr int length = 4 * blockSize + 77;
    const std::vector<float> left = pluckedSignal(length, 21);
    const std::vector<float> right = pluckedSignal(length, 22);
    for (Mode mode : {Mode::Mono, Mode::MonoStereo, Mode::Stereo}) {
        auto whole = makeApplication(2, 2, mode);
        auto pieces = makeApplication(2, 2, mode);
        // Both processors must start with their cabinets settled, or a rebuild could take effect
        // at different samples in the two runs.
        settleCabinets(*whole);
        settleCabinets(*pieces);
        juce::AudioBuffer<float> wholeBuffer = makeBuffer(2, left, right);
        process(*whole, wholeBuffer);

        juce::AudioBuffer<float> pieceBuffer = makeBuffer(2, left, right);
        for (int start = 0; start < length; start += blockSize) {
            // The last round starts at 1024 and takes the remaining 77 samples.
            const int n = std::min(blockSize, length - start);
            // Refers to the samples of pieceBuffer without copying them, so each piece is
            // processed in place and the results join up there.
            juce::AudioBuffer<float> view(pieceBuffer.getArrayOfWritePointers(), 2, start, n);
            process(*pieces, view);
        }
        EXPECT_EQ(channel(wholeBuffer, 0), channel(pieceBuffer, 0)) << "mode " << mode;
        EXPECT_EQ(channel(wholeBuffer, 1), channel(pieceBuffer, 1)) << "mode " << mode;
        EXPECT_GT(wholeBuffer.getMagnitude(0, length - 77, 77), 0.0f) << "the last piece was processed";
    }
}

TEST(ZelvikBlockLengthTest, PiecesFollowTheLastPreparationAlsoWhenItIsSmaller)
{
    // Prepared for 1024 samples and then for 64. If the first size lived on, the buffer below
    // would run as one piece, where the reference cuts it into 16.
    auto application = makeApplication(2, 2, Mode::Stereo, 1024);
    application->prepareToPlay(sampleRate, 64);
    auto reference = makeApplication(2, 2, Mode::Stereo, 64);
    // Both with their cabinets built: otherwise each output depends on how far the rebuild worker has got.
    settleCabinets(*application);
    settleCabinets(*reference);
    const std::vector<float> signal = pluckedSignal(1024, 23);
    juce::AudioBuffer<float> buffer = makeBuffer(2, signal, signal);
    juce::AudioBuffer<float> expected = makeBuffer(2, signal, signal);
    process(*application, buffer);
    process(*reference, expected);
    EXPECT_EQ(channel(buffer, 0), channel(expected, 0));
}

// A host that sends a block before it ever prepared the processor gets silence, not its own input back.
TEST(ZelvikBlockLengthTest, BlockBeforeAnyPreparationIsSilentNotTheInput)
{
    for (Mode mode : {Mode::Mono, Mode::MonoStereo, Mode::Stereo}) {
        // Built by hand, because makeApplication would already prepare the processor.
        auto application = std::make_unique<CountingApplication>();
        application->setPlayConfigDetails(2, 2, sampleRate, blockSize);
        application->routingMode.store(mode);
        const std::vector<float> signal = pluckedSignal(blockSize, 24);
        juce::AudioBuffer<float> buffer = makeBuffer(2, signal, signal);
        // Shows that the input is not silent, so the silence checked below comes from the
        // processor.
        ASSERT_GT(buffer.getMagnitude(0, 0, blockSize), 0.0f);
        juce::MidiBuffer midi;
        application->processBlock(buffer, midi);
        EXPECT_EQ(buffer.getMagnitude(0, 0, blockSize), 0.0f) << "mode " << mode;
        EXPECT_EQ(buffer.getMagnitude(1, 0, blockSize), 0.0f) << "mode " << mode;
    }
}

// Tempo ------------------------------------------------------------------------------------------------------------

TEST(ZelvikBlockTempoTest, HostTempoChangesReachTheChainOnTheMessageThreadOnce)
{
    auto application = makeApplication(2, 2, Mode::Stereo);
    // Destroyed before the processor, being declared after it; the processor is therefore given a
    // null play head at the end.
    HostPlayHead playHead;
    application->setPlayHead(&playHead);
    RecordingListener listener;
    std::vector<bool> onMessageThread;
    // Notes the thread of each delivery as it happens, since the recorded entries don't keep it.
    // The lambda refers to onMessageThread, so the listener must be detached before that vector
    // goes.
    listener.onMessage = [&](const Vantor::MessageBroadcaster::Message& message) {
        if (message.type == ZelvikAudioApplication::tempoChanged)
            onMessageThread.push_back(juce::MessageManager::getInstance()->isThisTheMessageThread());
    };
    application->addListener(&listener);

    // The steps build on each other: each expects one announcement or none, and the tempo that the
    // chain holds afterwards.
    struct Step
    {
        const char* name;
        std::optional<double> bpm;
        int announcements;
        float chainTempo;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // A position without a tempo counts as 120 and is announced once, so a real 120 after it
    // changes nothing. NaN, infinity, zero and negative values are ignored and leave 90 standing,
    // and 140 shows that later changes still get through.
    const Step steps[] = {{"no tempo", std::nullopt, 1, 120.0f},
                          {"120 after no tempo", 120.0, 0, 120.0f},
                          {"90", 90.0, 1, 90.0f},
                          {"90 again", 90.0, 0, 90.0f},
                          {"NaN", std::numeric_limits<double>::quiet_NaN(), 0, 90.0f},
                          {"infinite", inf, 0, 90.0f},
                          {"zero", 0.0, 0, 90.0f},
                          {"negative", -60.0, 0, 90.0f},
                          {"NaN again", std::numeric_limits<double>::quiet_NaN(), 0, 90.0f},
                          {"140", 140.0, 1, 140.0f}};
    for (const Step& step : steps) {
        // Written before the thread is started and read inside it; starting the thread orders the
        // two.
        playHead.bpm = step.bpm;
        listener.entries.clear();
        // The block runs on its own thread: the announcement must wait for the message thread.
        std::thread audio([&] {
            juce::AudioBuffer<float> buffer(2, blockSize);
            buffer.clear();
            process(*application, buffer);
        });
        audio.join();
        // The block has finished, but its announcement must still be waiting.
        EXPECT_EQ(countType(listener, ZelvikAudioApplication::tempoChanged), 0) << step.name;
        application->dispatchPendingAnnouncements();
        EXPECT_EQ(countType(listener, ZelvikAudioApplication::tempoChanged), step.announcements) << step.name;
        // Read only after the dispatch, because that is when a new tempo reaches the chain.
        EXPECT_EQ(application->audioProcessor.getTempo(), step.chainTempo) << step.name;
    }
    for (bool onMessage : onMessageThread)
        EXPECT_TRUE(onMessage);
    application->removeListener(&listener);
    application->setPlayHead(nullptr);
}

TEST(ZelvikBlockTempoTest, PlayHeadWithoutPositionLeavesTheTempo)
{
    auto application = makeApplication(2, 2, Mode::Mono);
    HostPlayHead playHead;
    // Differs from a position that lacks a tempo: that one falls back to 120 and is announced, as
    // in the test above, while this one changes nothing.
    playHead.hasPosition = false;
    application->setPlayHead(&playHead);
    RecordingListener listener;
    application->addListener(&listener);
    juce::AudioBuffer<float> buffer(2, blockSize);
    buffer.clear();
    process(*application, buffer);
    application->dispatchPendingAnnouncements();
    EXPECT_EQ(countType(listener, ZelvikAudioApplication::tempoChanged), 0);
    application->removeListener(&listener);
    application->setPlayHead(nullptr);
}

TEST(ZelvikBlockTempoTest, HandoverTimerDeliversWithoutBeingAsked)
{
    auto application = makeApplication(2, 2, Mode::Mono);
    HostPlayHead playHead;
    playHead.bpm = 97.0;
    application->setPlayHead(&playHead);
    RecordingListener listener;
    application->addListener(&listener);
    juce::AudioBuffer<float> buffer(2, blockSize);
    buffer.clear();
    process(*application, buffer);
    // Gives the timer up to 200 turns of the message loop and stops at the first delivery, so the
    // test is quick when all is well and still ends when nothing comes.
    for (int i = 0; i < 200 && countType(listener, ZelvikAudioApplication::tempoChanged) == 0; ++i)
        Vantor::juce_ext::testing::runMessageLoop(10);
    EXPECT_EQ(countType(listener, ZelvikAudioApplication::tempoChanged), 1);
    EXPECT_EQ(application->audioProcessor.getTempo(), 97.0f);
    application->removeListener(&listener);
    application->setPlayHead(nullptr);
}

TEST(ZelvikBlockTempoTest, ItemsLeftJustBeforeDestructionDoNothing)
{
    // The listener and the play head live outside the inner scope and outlast the processor, so
    // neither needs detaching.
    RecordingListener listener;
    HostPlayHead playHead;
    playHead.bpm = 75.0;
    {
        auto application = makeApplication(2, 2, Mode::Stereo);
        application->setPlayHead(&playHead);
        application->addListener(&listener);
        std::vector<float> left(blockSize, 0.0f);
        // The NaN leaves a reset announcement pending and the tempo of 75 a second one; both are
        // still undelivered when the processor is destroyed.
        left[3] = nan;
        juce::AudioBuffer<float> buffer = makeBuffer(2, left, left);
        process(*application, buffer);
        ASSERT_EQ(application->nonFiniteResets, 1);
        // Destroyed with a tempo and a reset announcement still waiting for the message thread.
    }
    // Runs the message loop so that a callback left behind would get its chance to fire, by now on
    // a destroyed processor.
    Vantor::juce_ext::testing::runMessageLoop(100);
    EXPECT_TRUE(listener.entries.empty());
}

// Special MIDI targets ---------------------------------------------------------------------------------------------

Vantor::MidiBinding specialBinding(int32_t target)
{
    // Only the target is set, as the tests hand the binding straight to the handler without
    // matching a MIDI message.
    Vantor::MidiBinding binding;
    binding.target = target;
    return binding;
}

double presetBpm(ZelvikAudioApplication& application)
{
    return application.getMetadata(Vantor::String(ZelvikMetadataKeys::presetBpm)).toDouble();
}

TEST(ZelvikBlockMidiTest, TapTempoInTheStandaloneProgramWritesTheMeasuredTempo)
{
    // Set up before the processor and destroyed after it, so the process looks like the standalone
    // program for the processor's whole life.
    ScopedStandaloneProcess standalone;
    ZelvikAudioApplication application(ZelvikProductAssembly::get());
    struct Tap
    {
        int64_t timeMs;
        double expected; // 0: nothing written
    };
    // Each series after the first starts more than 3000 ms after the previous tap.
    const Tap taps[] = {{100000, 0.0},   {100500, 0.0}, {101000, 120.0}, {105000, 0.0},  {105500, 0.0},
                        {110000, 0.0},   {110100, 0.0}, {110200, 600.0}, {120000, 0.0},  {120050, 0.0},
                        {120100, 960.0}, {130000, 0.0}, {133000, 0.0},   {136000, 20.0}, {139001, 0.0}};
    // No series of taps produces 77, so finding it afterwards means that the tap wrote nothing.
    constexpr double untouched = 77.0;
    // The third tap of a series writes 60000 divided by the interval: 500 ms gives 120 and 100 ms
    // gives 600. At 50 ms that would be 1200, but 960 is written, an upper limit. A gap of exactly
    // 3000 ms still belongs to the series and gives 20, while the tap at 139001 comes 3001 ms
    // after the last and begins a new one.
    for (const Tap& tap : taps) {
        // Put back before each tap, so every row shows the effect of its own tap and not that of
        // an earlier one.
        ASSERT_TRUE(application.setMetadata(Vantor::String(ZelvikMetadataKeys::presetBpm), untouched).wasOk());
        application.onMidiMessageSpecialBinding(specialBinding(Vantor::MidiBinding::tapTempo), tap.timeMs);
        EXPECT_DOUBLE_EQ(presetBpm(application), tap.expected == 0.0 ? untouched : tap.expected) << tap.timeMs;
    }
}

TEST(ZelvikBlockMidiTest, TapTempoDoesNothingInAPlugIn)
{
    ZelvikAudioApplication application(ZelvikProductAssembly::get());
    const double before = presetBpm(application);
    // Four taps at 500 ms, which in the standalone program would have written 120 by the third.
    for (int64_t time : {1000, 1500, 2000, 2500})
        application.onMidiMessageSpecialBinding(specialBinding(Vantor::MidiBinding::tapTempo), time);
    EXPECT_EQ(presetBpm(application), before);
}

TEST(ZelvikBlockMidiTest, TunerToggleIsAnnouncedInEveryDeliverable)
{
    for (bool standalone : {false, true}) {
        // Holds the standalone disguise only in the second round. Declared before the processor,
        // so it is also removed after it.
        std::optional<ScopedStandaloneProcess> scope;
        if (standalone)
            scope.emplace();
        ZelvikAudioApplication application(ZelvikProductAssembly::get());
        RecordingListener listener;
        application.addListener(&listener);
        application.onMidiMessageSpecialBinding(specialBinding(Vantor::MidiBinding::tunerShowHide), 0);
        // The metronome target must announce nothing: the comparison below allows exactly one
        // message, the one for the tuner.
        application.onMidiMessageSpecialBinding(specialBinding(Vantor::MidiBinding::metronomeOnOff), 0);
        // No dispatch is needed here, because the handler is called directly on this thread and
        // not from within a block.
        EXPECT_EQ(listener.types(), std::vector<int32_t>{ZelvikAudioApplication::tunerToggleRequested})
            << (standalone ? "standalone" : "plug-in");
        application.removeListener(&listener);
    }
}

TEST(ZelvikBlockMidiTest, LearnedTunerBindingReachesTheMessageThreadFromTheBlock)
{
    auto application = makeApplication(2, 2, Mode::Mono);
    RecordingListener listener;
    application->addListener(&listener);
    // Sends one controller message through a block on a thread of its own and waits for it to
    // finish, so the MIDI buffer outlives its use and the listener can be read afterwards.
    const auto sendOnAudioThread = [&](bool withSysEx) {
        juce::MidiBuffer midi;
        // Puts a SysEx message ahead of the controller in the same block; it must neither end the
        // learning nor stop the controller from being seen.
        if (withSysEx) {
            const uint8_t sysex[] = {0x7D, 0x10, 0x20};
            midi.addEvent(juce::MidiMessage::createSysExMessage(sysex, static_cast<int>(sizeof(sysex))), 0);
        }
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 20, 127), 1);
        std::thread audio([&] {
            juce::AudioBuffer<float> buffer(2, blockSize);
            buffer.clear();
            application->processBlock(buffer, midi);
        });
        audio.join();
    };

    // The first block teaches the binding, the second one, with the same controller, fires it.
    application->startMidiLearn(0, Vantor::MidiBinding::tunerShowHide, 0.0f, 1.0f, Vantor::Variant(), false);
    sendOnAudioThread(true);
    // Learning is completed on the message thread too, so its state is checked only after this
    // call.
    application->dispatchPendingMidiActions();
    EXPECT_FALSE(application->isMidiLearning()) << "the controller completed the learn";
    EXPECT_TRUE(listener.entries.empty()) << "learning fires no target";

    sendOnAudioThread(true);
    EXPECT_TRUE(listener.entries.empty()) << "nothing is delivered on the audio thread";
    application->dispatchPendingMidiActions();
    EXPECT_EQ(listener.types(), std::vector<int32_t>{ZelvikAudioApplication::tunerToggleRequested});
    application->removeListener(&listener);
}

// Real-time behaviour ----------------------------------------------------------------------------------------------

TEST(ZelvikBlockRealTimeTest, BlockPathAllocatesNothing)
{
    for (Mode mode : {Mode::Mono, Mode::MonoStereo, Mode::Stereo}) {
        auto application = makeApplication(2, 2, mode);
        HostPlayHead playHead;
        playHead.bpm = 120.0;
        application->setPlayHead(&playHead);
        const juce::Array<juce::AudioProcessorParameter*>& parameters = application->getParameters();
        // Checked before any indexing: a juce::Array answers an index out of range with a null
        // pointer here, which the loop would then dereference.
        ASSERT_GT(parameters.size(), ZelvikHostParameters::cabsBalance);

        juce::MidiBuffer midi;
        // The buffer is sized and filled before the counting starts; the blocks only read these
        // events.
        midi.ensureSize(256);
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 7, 100), 3);
        midi.addEvent(juce::MidiMessage::programChange(1, 5), 10);
        // Eleven bytes plus the two framing bytes are more than a juce::MidiMessage holds without
        // heap memory, so copying this message on the block path would show up in the count.
        const uint8_t sysex[] = {0x7D, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};
        midi.addEvent(juce::MidiMessage::createSysExMessage(sysex, static_cast<int>(sizeof(sysex))), 20);
        // Three times the prepared size, so the splitting of long blocks is measured as well.
        const std::vector<float> signal = pluckedSignal(3 * blockSize, 31);
        juce::AudioBuffer<float> buffer(2, 3 * blockSize);
        std::vector<float> broken(blockSize, 0.0f);
        broken[5] = nan;
        // One block ahead of the count lets first-use allocations happen, and process() builds the
        // pending cabinet responses.
        juce::AudioBuffer<float> warmUp = makeBuffer(2, signal, signal);
        process(*application, warmUp);

        // Carried out of the counted scope, so that the checks, which may allocate themselves, run
        // after the counting has ended.
        std::size_t allocations = 0;
        {
            Vantor::testing::ScopedAllocationCounter counter;
            // Six blocks cover the rare paths too: round 2 carries a NaN and so forces a reset,
            // round 3 changes the tempo from 120 to 133, and every round moves host parameters.
            for (int block = 0; block < 6; ++block) {
                // Filled again each round, because the previous block left its output in the
                // buffer.
                buffer.copyFrom(0, 0, signal.data(), 3 * blockSize);
                buffer.copyFrom(1, 0, signal.data(), 3 * blockSize);
                if (block == 2)
                    buffer.copyFrom(0, 0, broken.data(), blockSize);
                if (block == 3)
                    playHead.bpm = 133.0;
                parameters[ZelvikHostParameters::cabsBalance]->setValue(0.1f * static_cast<float>(block));
                parameters[1]->setValue(0.15f * static_cast<float>(block));
                parameters[ZelvikHostParameters::outputLevel]->setValue(0.4f);
                application->processBlock(buffer, midi);
            }
            allocations = counter.count();
        }
        EXPECT_EQ(allocations, 0u) << "mode " << mode;
        // Only the first of the three pieces in round 2 contains the NaN, and the other pieces
        // must not cause further resets.
        EXPECT_EQ(application->nonFiniteResets, 1);
        application->setPlayHead(nullptr);
    }
}

TEST(ZelvikBlockRealTimeTest, HostParametersAndStateFromOtherThreadsWhileBlocksRun)
{
    auto application = makeApplication(2, 2, Mode::Stereo);
    const juce::Array<juce::AudioProcessorParameter*>& parameters = application->getParameters();
    std::atomic<bool> running{true};
    // Plays the audio thread until it is told to stop. A failed ASSERT in here leaves only this
    // lambda, so the other threads carry on and can still be joined.
    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(2, blockSize);
        const std::vector<float> signal = pluckedSignal(blockSize, 41);
        juce::MidiBuffer midi;
        while (running.load()) {
            buffer.copyFrom(0, 0, signal.data(), blockSize);
            buffer.copyFrom(1, 0, signal.data(), blockSize);
            application->processBlock(buffer, midi);
            for (int i = 0; i < blockSize; ++i)
                ASSERT_TRUE(std::isfinite(buffer.getSample(0, i)));
        }
    });
    // Sweeps the cabinet balance and parameters 1 to 4 from 0 to 0.99 over and over, from a thread
    // that is neither the audio nor the main one.
    std::thread automation([&] {
        for (int i = 0; i < 2000; ++i) {
            const float value = static_cast<float>(i % 100) / 100.0f;
            parameters[ZelvikHostParameters::cabsBalance]->setValue(value);
            parameters[1 + i % 4]->setValue(value);
            parameters[ZelvikHostParameters::outputLevel]->setValue(0.5f);
        }
    });
    // Meanwhile this thread saves the state and loads it back, so whole-state changes meet running
    // blocks and parameter writes. No final value is checked, as the order of the writes is open.
    for (int i = 0; i < 20; ++i) {
        parameters[ZelvikHostParameters::cabsBalance]->setValueNotifyingHost(0.5f);
        juce::MemoryBlock state;
        application->getStateInformation(state);
        application->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    }
    // The automation ends while blocks are still running, and only then is the audio thread
    // stopped. Both threads refer to locals of this test, so both must be joined before it
    // returns.
    automation.join();
    running.store(false);
    audio.join();
}

} // namespace
