// Plays the built VST3 bundle the way a host does, with the product's folders redirected to a temporary home that
// holds only the Amp 1 resource archive: the default program must come up with Amp 1 in the amplifier slot and
// turn a guitar signal into a clean, finite, clearly processed output.

#include "app_framework/juce/tests/EditorTestSupport.h"
#include "bench/SyntheticGuitar.h"
#include "product/tests/host/BundleInstance.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Allocations made through operator new on a thread while it counts them. The bundle's own calls come here too: the
// executable's operator new takes the place of the standard library's for every module the process loads.
thread_local bool countingAllocations = false;
thread_local long allocationsCounted = 0;

} // namespace

void* operator new(std::size_t size)
{
    if (countingAllocations)
        ++allocationsCounted;
    if (void* memory = std::malloc(size > 0 ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace {

constexpr double rateHz = 48000.0;
constexpr int blockSize = 256;
constexpr int numChannels = 2;

class PluginPlaybackTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::VST3PluginFormat format;
    std::unique_ptr<juce::AudioPluginInstance> instance;

    void SetUp() override
    {
        juce::String error;
        instance = createBundleInstance(format, rateHz, blockSize, error);
        ASSERT_NE(instance, nullptr) << error;
        instance->enableAllBuses();
        instance->prepareToPlay(rateHz, blockSize);
    }

    void TearDown() override
    {
        if (instance != nullptr)
            instance->releaseResources();
    }

    juce::var stateAsJson()
    {
        juce::MemoryBlock state;
        instance->getStateInformation(state);
        // JUCE's VST3 host keeps the component's bytes in base64 inside its own XML; the component's bytes are the
        // program's JSON text with a terminating zero, followed by what JUCE's wrapper appends.
        const std::unique_ptr<juce::XmlElement> xml =
            juce::AudioProcessor::getXmlFromBinary(state.getData(), static_cast<int>(state.getSize()));
        if (xml == nullptr || xml->getChildByName("IComponent") == nullptr)
            return {};
        juce::MemoryBlock component;
        if (!component.fromBase64Encoding(xml->getChildByName("IComponent")->getAllSubText()))
            return {};
        const char* bytes = static_cast<const char*>(component.getData());
        const size_t length = strnlen(bytes, component.getSize());
        return juce::JSON::parse(juce::String::fromUTF8(bytes, static_cast<int>(length)));
    }
};

TEST_F(PluginPlaybackTest, DefaultProgramPlaysAGuitarThroughAmp1)
{
    const int length = static_cast<int>(3.0 * rateHz);
    const std::vector<double> guitar =
        Vantor::bench::makeGuitarSignal(Vantor::bench::GuitarSignal::plucked, length, rateHz);

    juce::AudioBuffer<float> buffer(numChannels, blockSize);
    juce::MidiBuffer midi;
    double outputEnergy = 0.0;
    double differenceEnergy = 0.0;
    int nonFinite = 0;
    int subnormal = 0;
    for (int start = 0; start + blockSize <= length; start += blockSize) {
        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample(channel, i, static_cast<float>(guitar[static_cast<std::size_t>(start + i)]));
        instance->processBlock(buffer, midi);
        for (int channel = 0; channel < numChannels; ++channel) {
            for (int i = 0; i < blockSize; ++i) {
                const float y = buffer.getSample(channel, i);
                if (!std::isfinite(y))
                    ++nonFinite;
                else if (std::fpclassify(y) == FP_SUBNORMAL)
                    ++subnormal;
                const double x = guitar[static_cast<std::size_t>(start + i)];
                outputEnergy += static_cast<double>(y) * y;
                differenceEnergy += (y - x) * (y - x);
            }
        }
    }
    EXPECT_EQ(nonFinite, 0);
    EXPECT_EQ(subnormal, 0);
    const double samples = static_cast<double>(numChannels) * length;
    const double outputRms = std::sqrt(outputEnergy / samples);
    const double differenceRms = std::sqrt(differenceEnergy / samples);
    // The input's rms is about 0.03: an amplifier output is well above silence and far from a copy of the input.
    EXPECT_GT(outputRms, 1e-3);
    EXPECT_GT(differenceRms, 1e-2);
}

// After the first blocks (the host's own buffers, the first pass through each stage), a block allocates nothing:
// neither the product's processing nor the VST3 wrapper it is built with.
TEST_F(PluginPlaybackTest, BlocksAllocateNothingOnceRunning)
{
    const int length = static_cast<int>(rateHz);
    const std::vector<double> guitar =
        Vantor::bench::makeGuitarSignal(Vantor::bench::GuitarSignal::plucked, length, rateHz);
    const std::vector<float> input(guitar.begin(), guitar.end());
    juce::AudioBuffer<float> buffer(numChannels, blockSize);
    juce::MidiBuffer midi;
    long allocations = 0;
    for (int start = 0, block = 0; start + blockSize <= length; start += blockSize, ++block) {
        for (int channel = 0; channel < numChannels; ++channel)
            buffer.copyFrom(channel, 0, input.data() + start, blockSize);
        const bool counted = block >= 4;
        allocationsCounted = 0;
        countingAllocations = counted;
        instance->processBlock(buffer, midi);
        countingAllocations = false;
        if (counted)
            allocations += allocationsCounted;
    }
    EXPECT_EQ(allocations, 0);
}

TEST_F(PluginPlaybackTest, StateNamesAmp1AndRoundTripsByteForByte)
{
    const juce::var root = stateAsJson();
    ASSERT_TRUE(root.isObject());
    EXPECT_EQ(root["Metadata"]["Amplifier"]["Model"].toString(), "Amp 1");

    juce::MemoryBlock first;
    instance->getStateInformation(first);
    ASSERT_GT(first.getSize(), 0u);
    instance->setStateInformation(first.getData(), static_cast<int>(first.getSize()));
    juce::MemoryBlock second;
    instance->getStateInformation(second);
    EXPECT_EQ(first, second);
}

TEST_F(PluginPlaybackTest, EditorOpensAndClosesWhileProcessing)
{
    ASSERT_TRUE(instance->hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> editor(instance->createEditorIfNeeded());
    ASSERT_NE(editor, nullptr);
    EXPECT_GT(editor->getWidth(), 0);
    juce::AudioBuffer<float> buffer(numChannels, blockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    instance->processBlock(buffer, midi);
    Vantor::juce_ext::testing::runMessageLoop(50);
    editor.reset();
    instance->processBlock(buffer, midi);
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < blockSize; ++i)
            EXPECT_TRUE(std::isfinite(buffer.getSample(channel, i)));
}

} // namespace

namespace {

// What a validating host does: re-prepare at several rates and send blocks of every size up to the prepared one. (A
// VST3 host may not exceed the size it set up; the product processor itself splits longer blocks, tested there.)
TEST_F(PluginPlaybackTest, EveryRateAndBlockSizeGivesCleanOutput)
{
    constexpr int preparedSize = 1024;
    for (const double rate : {44100.0, 48000.0, 96000.0}) {
        instance->releaseResources();
        instance->prepareToPlay(rate, preparedSize);
        const std::vector<double> guitar =
            Vantor::bench::makeGuitarSignal(Vantor::bench::GuitarSignal::plucked, static_cast<int>(rate), rate);
        juce::MidiBuffer midi;
        int position = 0;
        int bad = 0;
        double energy = 0.0;
        for (const int size : {64, 333, 1024, 128, 512, 64}) {
            juce::AudioBuffer<float> buffer(numChannels, size);
            for (int channel = 0; channel < numChannels; ++channel)
                for (int i = 0; i < size; ++i)
                    buffer.setSample(channel, i, static_cast<float>(guitar[static_cast<std::size_t>(position + i)]));
            position += size;
            instance->processBlock(buffer, midi);
            for (int channel = 0; channel < numChannels; ++channel) {
                for (int i = 0; i < size; ++i) {
                    const float y = buffer.getSample(channel, i);
                    if (!std::isfinite(y) || std::fpclassify(y) == FP_SUBNORMAL)
                        ++bad;
                    else
                        energy += static_cast<double>(y) * y;
                }
            }
        }
        EXPECT_EQ(bad, 0) << rate;
        EXPECT_GT(energy, 0.0) << rate;
    }
}

} // namespace
