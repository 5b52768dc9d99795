// Sets the built VST3 bundle up with each channel layout a host can ask for and plays the plucked guitar through
// it: every layout the plug-in accepts must give the processed sound on every output channel, and a layout it
// cannot process must be refused when the host asks, not accepted and then played as silence. (A VST3 host may
// always switch a bus off, and JUCE's wrapper grants it: the plug-in then hears silence, which is no layout to
// play a guitar through, so those requests are left out here.)

#include "bench/SyntheticGuitar.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr double rateHz = 48000.0;
constexpr int blockSize = 256;

using Set = juce::AudioChannelSet;

/** One request of a host: the sets of the main input and output buses, and whether the plug-in must take it. */
struct LayoutCase
{
    const char* name;
    Set input;
    Set output;
    bool accepted;
};

void PrintTo(const LayoutCase& layoutCase, std::ostream* stream)
{
    *stream << layoutCase.name;
}

std::string nameOf(const ::testing::TestParamInfo<LayoutCase>& info)
{
    return info.param.name;
}

/** A host whose channel arrangements are bit sets of speakers, filled from the lowest bit: one channel is then the
    left speaker alone rather than the centre one of a mono bus. */
Set leftSpeakerOnly()
{
    return Set::channelSetWithChannels({Set::left});
}

const LayoutCase acceptedLayouts[] = {
    {"MonoToMono", Set::mono(), Set::mono(), true},
    {"MonoToStereo", Set::mono(), Set::stereo(), true},
    {"StereoToStereo", Set::stereo(), Set::stereo(), true},
    {"LeftSpeakerToStereo", leftSpeakerOnly(), Set::stereo(), true},
    {"LeftSpeakerToLeftSpeaker", leftSpeakerOnly(), leftSpeakerOnly(), true},
};

const LayoutCase refusedLayouts[] = {
    {"StereoToMono", Set::stereo(), Set::mono(), false},
    {"ThreeChannels", Set::createLCR(), Set::createLCR(), false},
    {"MonoToThreeChannels", Set::mono(), Set::createLCR(), false},
};

class PluginLayoutTest : public ::testing::TestWithParam<LayoutCase>
{
protected:
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::VST3PluginFormat format;
    std::unique_ptr<juce::AudioPluginInstance> instance;

    void SetUp() override
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile(found, juce::File(VANTOR_VST3_BUNDLE).getFullPathName());
        ASSERT_EQ(found.size(), 1);
        juce::String error;
        instance = format.createInstanceFromDescription(*found[0], rateHz, blockSize, error);
        ASSERT_NE(instance, nullptr) << error;
    }

    static juce::AudioProcessor::BusesLayout layoutOf(const LayoutCase& layoutCase)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(layoutCase.input);
        layout.outputBuses.add(layoutCase.output);
        return layout;
    }
};

/** The levels of each output channel over a played signal. */
struct Played
{
    std::vector<double> outputRms;
    std::vector<double> differenceRms;
    int nonFinite = 0;
};

/** Plays a second of the plucked guitar through the prepared instance: every input channel carries it, and each
    output channel is compared with it. */
Played playGuitar(juce::AudioPluginInstance& instance)
{
    const int numInputs = instance.getTotalNumInputChannels();
    const int numOutputs = instance.getTotalNumOutputChannels();
    const int length = static_cast<int>(rateHz);
    const std::vector<double> guitar =
        Vantor::bench::makeGuitarSignal(Vantor::bench::GuitarSignal::plucked, length, rateHz);

    juce::AudioBuffer<float> buffer(std::max(numInputs, numOutputs), blockSize);
    juce::MidiBuffer midi;
    std::vector<double> outputEnergy(static_cast<std::size_t>(numOutputs), 0.0);
    std::vector<double> differenceEnergy(static_cast<std::size_t>(numOutputs), 0.0);
    Played played;
    for (int start = 0; start + blockSize <= length; start += blockSize) {
        buffer.clear();
        for (int channel = 0; channel < numInputs; ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample(channel, i, static_cast<float>(guitar[static_cast<std::size_t>(start + i)]));
        instance.processBlock(buffer, midi);
        for (int channel = 0; channel < numOutputs; ++channel) {
            for (int i = 0; i < blockSize; ++i) {
                const float y = buffer.getSample(channel, i);
                if (!std::isfinite(y)) {
                    ++played.nonFinite;
                    continue;
                }
                const double x = guitar[static_cast<std::size_t>(start + i)];
                outputEnergy[static_cast<std::size_t>(channel)] += static_cast<double>(y) * y;
                differenceEnergy[static_cast<std::size_t>(channel)] += (y - x) * (y - x);
            }
        }
    }
    for (int channel = 0; channel < numOutputs; ++channel) {
        played.outputRms.push_back(std::sqrt(outputEnergy[static_cast<std::size_t>(channel)] / length));
        played.differenceRms.push_back(std::sqrt(differenceEnergy[static_cast<std::size_t>(channel)] / length));
    }
    return played;
}

/** The input's rms is about 0.03: the amplifier's output is well above silence (a dithered silence is far below
    1e-3) and far from a copy of the input. */
void expectProcessedSound(const Played& played, const std::string& what)
{
    EXPECT_EQ(played.nonFinite, 0) << what;
    for (std::size_t channel = 0; channel < played.outputRms.size(); ++channel) {
        EXPECT_GT(played.outputRms[channel], 1e-3) << what << ", output " << channel;
        EXPECT_GT(played.differenceRms[channel], 1e-2) << what << ", output " << channel;
    }
}

TEST_P(PluginLayoutTest, AcceptedLayoutsPlayTheProcessedGuitarOnEveryOutput)
{
    const LayoutCase& layoutCase = GetParam();
    const juce::AudioProcessor::BusesLayout requested = layoutOf(layoutCase);
    EXPECT_EQ(instance->checkBusesLayoutSupported(requested), layoutCase.accepted);
    const bool applied = instance->setBusesLayout(requested);
    EXPECT_EQ(applied, layoutCase.accepted);
    if (!applied)
        return;
    ASSERT_EQ(instance->getTotalNumInputChannels(), layoutCase.input.size());
    ASSERT_EQ(instance->getTotalNumOutputChannels(), layoutCase.output.size());

    instance->prepareToPlay(rateHz, blockSize);
    expectProcessedSound(playGuitar(*instance), layoutCase.name);
    instance->releaseResources();
}

// A host that switches the buses on again (and asks for their arrangement) while processing runs, whenever its
// connections change, as a host does that feeds a mono track to the first of the plug-in's stereo inputs.
using PluginBusSwitchTest = PluginLayoutTest;

TEST_P(PluginBusSwitchTest, BusesSwitchedOnAgainWhileProcessingKeepTheSound)
{
    const LayoutCase& layoutCase = GetParam();
    ASSERT_TRUE(instance->setBusesLayout(layoutOf(layoutCase)));
    instance->prepareToPlay(rateHz, blockSize);
    expectProcessedSound(playGuitar(*instance), std::string(layoutCase.name) + " before");

    auto* component = static_cast<Steinberg::Vst::IComponent*>(instance->getPlatformSpecificData());
    ASSERT_NE(component, nullptr);
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    ASSERT_EQ(component->queryInterface(Steinberg::Vst::IAudioProcessor::iid, reinterpret_cast<void**>(&processor)),
              Steinberg::kResultOk);
    EXPECT_EQ(component->activateBus(Steinberg::Vst::kAudio, Steinberg::Vst::kInput, 0, 1), Steinberg::kResultOk);
    EXPECT_EQ(component->activateBus(Steinberg::Vst::kAudio, Steinberg::Vst::kOutput, 0, 1), Steinberg::kResultOk);
    // Refused while active, as the interface asks; what matters is that the sound goes on.
    Steinberg::Vst::SpeakerArrangement inputs = Steinberg::Vst::SpeakerArr::kStereo;
    Steinberg::Vst::SpeakerArrangement outputs = Steinberg::Vst::SpeakerArr::kStereo;
    processor->setBusArrangements(&inputs, 1, &outputs, 1);
    processor->release();

    expectProcessedSound(playGuitar(*instance), std::string(layoutCase.name) + " after");
    instance->releaseResources();
}

INSTANTIATE_TEST_SUITE_P(Accepted, PluginLayoutTest, ::testing::ValuesIn(acceptedLayouts), nameOf);
INSTANTIATE_TEST_SUITE_P(Refused, PluginLayoutTest, ::testing::ValuesIn(refusedLayouts), nameOf);
INSTANTIATE_TEST_SUITE_P(Accepted, PluginBusSwitchTest, ::testing::ValuesIn(acceptedLayouts), nameOf);

} // namespace
