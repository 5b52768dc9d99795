/*
 * Builds holders on a settings file in a temporary folder and checks their channel configurations,
 * input muting, audio callback and stored state. Processor states are compared as serialized
 * bytes, and the settings object outlives the holders made from it, so one holder can save what a
 * later one restores. The audio tests announce a described device and then call the device
 * callback directly on the test thread, which fixes the block size and lets allocations be
 * counted. A change of the mute value reaches the holder through the message loop, so those tests
 * pump messages before they process.
 */
#include "standalone/StandalonePluginHolder.h"

#include "product/ZelvikAudioApplication.h"
#include "standalone/tests/StandaloneTestSupport.h"
#include "testing/AllocationCounter.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <memory>
#include <vector>

using StandaloneTesting::productChannels;
using StandaloneTesting::RecordingSettings;

namespace {

// Memory blocks compare by size and content, so two holders count as equal only when their
// processors serialize to identical bytes.
juce::MemoryBlock stateOf(const StandalonePluginHolder& holder)
{
    juce::MemoryBlock data;
    holder.getProcessor()->getStateInformation(data);
    return data;
}

class StandalonePluginHolderTest : public ::testing::Test
{
protected:
    // The fixture keeps ownership of the settings and hands out a bare pointer, so a second call
    // reads whatever an earlier holder left in the same object.
    std::unique_ptr<StandalonePluginHolder> makeHolder()
    {
        return std::make_unique<StandalonePluginHolder>(settings.get(), productChannels());
    }

    // Must stay declared before the settings: they are built from the folder, and as members are
    // destroyed in reverse, the settings file can still write into it on its way out.
    Vantor::testing::TempFolder folder;
    std::unique_ptr<RecordingSettings> settings = std::make_unique<RecordingSettings>(folder);
};

} // namespace

TEST_F(StandalonePluginHolderTest, SortsTheConfigurationsAndStartsMutedAtTheInitialRateAndBlockSize)
{
    const std::unique_ptr<StandalonePluginHolder> holder = makeHolder();

    const juce::Array<StandalonePluginHolder::PluginInOuts>& sorted = holder->getChannelConfigurations();
    ASSERT_EQ(sorted.size(), 3);
    // The configurations go in as 2-2, 1-2, 1-1 and come out ascending by inputs, then by outputs.
    const int expected[3][2] = {{1, 1}, {1, 2}, {2, 2}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sorted[i].numIns, expected[i][0]) << i;
        EXPECT_EQ(sorted[i].numOuts, expected[i][1]) << i;
    }
    EXPECT_TRUE(holder->isFeedbackLoopPossible());
    EXPECT_TRUE(static_cast<bool>(holder->getShouldMuteInput().getValue()));
    EXPECT_TRUE(holder->isInputMuted());

    // An opened device brings its own rate and block size, so the two checks below hold only
    // without one; everything above has been checked by then.
    if (holder->getDeviceManager().getCurrentAudioDevice() != nullptr)
        GTEST_SKIP() << "an audio device of this machine opened and set its own rate";
    EXPECT_EQ(holder->getProcessor()->getSampleRate(), 44100.0);
    EXPECT_EQ(holder->getProcessor()->getBlockSize(), 512);
}

TEST_F(StandalonePluginHolderTest, WithoutSettingsStaysMutedAndKeepsTheConstructedProgram)
{
    juce::MemoryBlock constructed;
    {
        // The reference holder is gone before the one under test is built, so the two never have
        // audio devices open together.
        const std::unique_ptr<StandalonePluginHolder> holder = makeHolder();
        constructed = stateOf(*holder);
    }
    StandalonePluginHolder holder(nullptr, productChannels());
    EXPECT_TRUE(holder.isInputMuted());
    EXPECT_EQ(stateOf(holder), constructed);
    // Without settings there is nowhere to store anything; these two calls pass by returning
    // normally.
    holder.savePluginState();
    holder.saveAudioDeviceState();
}

TEST_F(StandalonePluginHolderTest, OffersOneToTwoInputAndOutputChannelsInTheDialog)
{
    const std::unique_ptr<StandalonePluginHolder> holder = makeHolder();
    const StandalonePluginHolder::ChannelRanges ranges = holder->getSettingsChannelRanges();
    // The limits agree with the smallest and largest counts in the configurations: inputs 1, 1, 2
    // and outputs 1, 2, 2.
    EXPECT_EQ(ranges.minInputs, 1);
    EXPECT_EQ(ranges.maxInputs, 2);
    EXPECT_EQ(ranges.minOutputs, 1);
    EXPECT_EQ(ranges.maxOutputs, 2);
}

TEST_F(StandalonePluginHolderTest, FeedsSilenceWhileMutedAndTheLiveInputOnceUnmutedWithoutAllocating)
{
    const std::unique_ptr<StandalonePluginHolder> holder = makeHolder();
    auto* application = dynamic_cast<ZelvikAudioApplication*>(holder->getProcessor());
    ASSERT_NE(application, nullptr);

    // The device manager's own device, if one opened, is left out of it: the test announces its own device.
    holder->getDeviceManager().closeAudioDevice();
    constexpr int blockSize = 256;
    StandaloneTesting::DescribedDevice device(1, 2, blockSize, 48000.0);
    // The callback may only run after this announcement, which tells the holder the rate, the
    // block size and the 1-in, 2-out layout.
    holder->audioDeviceAboutToStart(&device);

    std::vector<float> input(blockSize);
    for (int i = 0; i < blockSize; ++i)
        input[static_cast<size_t>(i)] =
            0.5f * std::sin(2.0f * juce::MathConstants<float>::pi * 440.0f * static_cast<float>(i) / 48000.0f);
    std::vector<float> left(blockSize), right(blockSize);
    const float* inputs[] = {input.data()};
    float* outputs[] = {left.data(), right.data()};
    const juce::AudioIODeviceCallbackContext context{};

    // The buffers are allocated beforehand, so the counter sees only what the callback allocates
    // on this thread. The count is read while the scope is still open.
    auto runBlocks = [&](int blocks) {
        Vantor::testing::ScopedAllocationCounter allocations;
        for (int b = 0; b < blocks; ++b)
            holder->audioDeviceIOCallbackWithContext(inputs, 1, outputs, 2, blockSize, context);
        return allocations.count();
    };

    ASSERT_TRUE(holder->isInputMuted());
    EXPECT_EQ(runBlocks(4), 0u);
    // The input peaks near 0.5, so an envelope of exactly 0 shows that none of it reached the
    // processor.
    EXPECT_EQ(application->inputMeterLeft.getEnvelope(), 0.0f);

    holder->getShouldMuteInput() = false;
    ASSERT_TRUE(StandaloneTesting::pumpMessagesUntil([&] { return !holder->isInputMuted(); }, 2000.0));
    // The first block after the switch is counted by itself, since unmuting must not allocate
    // either. Its 256 samples hold about 2.3 periods of 440 Hz, enough to lift the envelope above
    // 0.1.
    EXPECT_EQ(runBlocks(1), 0u);
    EXPECT_GT(application->inputMeterLeft.getEnvelope(), 0.1f);
    EXPECT_EQ(runBlocks(4), 0u);

    // The device is declared after the holder and so destroyed first; the stop is announced while
    // it still exists.
    holder->audioDeviceStopped();
}

/** A play head that the processor asks for the tempo in the middle of its block: it looks at the device's output
    buffers then, as a server does that reads a late client's outputs. */
class OutputWatchingPlayHead : public juce::AudioPlayHead
{
public:
    // Holds references, so both vectors must outlive the play head, and each look sees what the
    // callback has written so far.
    OutputWatchingPlayHead(const std::vector<float>& watched, const std::vector<float>& input)
        : watched(watched), input(input)
    {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        ++looks;
        // A hit needs the whole watched buffer to equal the input, which must be at least as long.
        if (std::equal(watched.begin(), watched.end(), input.begin()))
            ++inputSeen;
        PositionInfo position;
        position.setBpm(120.0);
        return position;
    }

    // Mutable because getPosition is const but has to count its calls.
    mutable int looks = 0;
    mutable int inputSeen = 0;

private:
    const std::vector<float>& watched;
    const std::vector<float>& input;
};

TEST_F(StandalonePluginHolderTest, DeviceOutputsHoldOnlyFinishedBlocksNeverTheInput)
{
    const std::unique_ptr<StandalonePluginHolder> holder = makeHolder();
    holder->getDeviceManager().closeAudioDevice();
    // While muted the processor is fed silence, and the check for the input in the outputs would
    // prove nothing.
    holder->getShouldMuteInput() = false;
    ASSERT_TRUE(StandaloneTesting::pumpMessagesUntil([&] { return !holder->isInputMuted(); }, 2000.0));

    // Blocks of the announced size and a block longer than it, which is processed in pieces.
    for (const int blockSize : {256, 600}) {
        // The announced size stays 256 in both rounds; only the callback's length changes. As 600
        // is no multiple of 256, pieces of the announced size leave a shorter last one.
        StandaloneTesting::DescribedDevice device(1, 2, 256, 48000.0);
        holder->audioDeviceAboutToStart(&device);
        std::vector<float> input(static_cast<size_t>(blockSize));
        for (int i = 0; i < blockSize; ++i)
            input[static_cast<size_t>(i)] =
                0.3f * std::sin(2.0f * juce::MathConstants<float>::pi * 220.0f * static_cast<float>(i) / 48000.0f);
        std::vector<float> left(static_cast<size_t>(blockSize)), right(static_cast<size_t>(blockSize));
        const float* inputs[] = {input.data()};
        float* outputs[] = {left.data(), right.data()};
        const juce::AudioIODeviceCallbackContext context{};

        OutputWatchingPlayHead watcher(left, input);
        juce::AudioPlayHead* previous = holder->getProcessor()->getPlayHead();
        holder->getProcessor()->setPlayHead(&watcher);
        int processed = 0;
        for (int b = 0; b < 8; ++b) {
            // Cleared before each callback, so input found in the buffer can only have been
            // written during that callback.
            std::fill(left.begin(), left.end(), 0.0f);
            holder->audioDeviceIOCallbackWithContext(inputs, 1, outputs, 2, blockSize, context);
            processed += std::equal(left.begin(), left.end(), input.begin()) ? 0 : 1;
        }
        // The processor keeps only a pointer, so the earlier play head goes back before the
        // watcher leaves scope.
        holder->getProcessor()->setPlayHead(previous);
        holder->audioDeviceStopped();

        // At least one look in each of the 8 callbacks; without looks, the zero expected next
        // would mean nothing.
        EXPECT_GE(watcher.looks, 8) << blockSize;
        EXPECT_EQ(watcher.inputSeen, 0) << blockSize;
        EXPECT_EQ(processed, 8) << blockSize;
        // Silence differs from the input too, so the count of 8 alone would not show that sound
        // came out.
        EXPECT_GT(*std::max_element(left.begin(), left.end()), 0.0f) << blockSize;
    }
}

TEST_F(StandalonePluginHolderTest, RestoresTheSavedProcessorStateExactly)
{
    juce::MemoryBlock saved;
    {
        const std::unique_ptr<StandalonePluginHolder> holder = makeHolder();
        // A state that differs from the constructed one, so that restoring it is visible.
        holder->getProcessor()->getParameters()[1]->setValueNotifyingHost(0.123f);
        holder->savePluginState();
        saved = stateOf(*holder);
    }
    EXPECT_TRUE(settings->getValue("filterState").isNotEmpty());

    const std::unique_ptr<StandalonePluginHolder> restored = makeHolder();
    EXPECT_EQ(stateOf(*restored), saved);

    // The counter-check: without the stored text a new holder differs from the saved state, so the
    // equality above came from restoring.
    settings->removeValue("filterState");
    const std::unique_ptr<StandalonePluginHolder> fresh = makeHolder();
    EXPECT_NE(stateOf(*fresh), saved);
}

TEST_F(StandalonePluginHolderTest, DamagedDeviceSetupGivesTheDefaults)
{
    // An unterminated tag, which does not parse as XML.
    settings->setValue("audioSetup", "<x");
    {
        const std::unique_ptr<StandalonePluginHolder> holder = makeHolder();
        // The device manager answers null as long as it holds no explicitly chosen setup.
        EXPECT_EQ(holder->getDeviceManager().createStateXml(), nullptr);
        EXPECT_TRUE(holder->isInputMuted());
    }
    // Read after the holder is destroyed: the damaged text is gone by then, and the mute setting
    // is stored although the test never set it.
    EXPECT_EQ(settings->getValue("audioSetup"), juce::String());
    EXPECT_EQ(settings->getValue("shouldMuteInput"), "1");
}

namespace {

struct FilterStateCase
{
    // Becomes the test's name suffix, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    const char* text;
};

class StandalonePluginHolderFilterStateTest : public StandalonePluginHolderTest,
                                              public ::testing::WithParamInterface<FilterStateCase>
{};

} // namespace

TEST_P(StandalonePluginHolderFilterStateTest, LeavesTheConstructedProgram)
{
    juce::MemoryBlock constructed;
    {
        const std::unique_ptr<StandalonePluginHolder> holder = makeHolder();
        constructed = stateOf(*holder);
    }
    // Stored before the holder is built, because the state is restored during construction.
    settings->setValue("filterState", GetParam().text);
    const std::unique_ptr<StandalonePluginHolder> holder = makeHolder();
    EXPECT_EQ(stateOf(*holder), constructed);
}

// JUCE writes a memory block as its byte count, a dot and the encoded bytes. "0." therefore
// decodes to no bytes, while "zz" has neither count nor dot.
INSTANTIATE_TEST_SUITE_P(Texts, StandalonePluginHolderFilterStateTest,
                         ::testing::Values(FilterStateCase{"NoBytes", "0."}, FilterStateCase{"Empty", ""},
                                           FilterStateCase{"NoCount", "zz"}),
                         [](const ::testing::TestParamInfo<FilterStateCase>& info) { return info.param.name; });

namespace {

struct MuteCase
{
    const char* name;
    const char* stored; // null: the key is absent
    bool muted;
};

class StandalonePluginHolderMuteTest : public StandalonePluginHolderTest, public ::testing::WithParamInterface<MuteCase>
{};

} // namespace

TEST_P(StandalonePluginHolderMuteTest, ReadsTheStoredMuteSetting)
{
    // Each test has its own folder, so skipping the write really leaves the key absent.
    if (GetParam().stored != nullptr)
        settings->setValue("shouldMuteInput", GetParam().stored);
    const std::unique_ptr<StandalonePluginHolder> holder = makeHolder();
    EXPECT_EQ(static_cast<bool>(holder->getShouldMuteInput().getValue()), GetParam().muted);
    // No messages are pumped here, so the constructor itself must bring the flag in line with the
    // stored value.
    EXPECT_EQ(holder->isInputMuted(), GetParam().muted);
}

INSTANTIATE_TEST_SUITE_P(Stored, StandalonePluginHolderMuteTest,
                         ::testing::Values(MuteCase{"Absent", nullptr, true}, MuteCase{"Off", "0", false},
                                           MuteCase{"On", "1", true}),
                         [](const ::testing::TestParamInfo<MuteCase>& info) { return info.param.name; });
