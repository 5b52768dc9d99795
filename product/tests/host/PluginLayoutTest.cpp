// Sets the built VST3 bundle up with each channel layout a host can ask for and plays the plucked guitar through
// it: every layout the plug-in accepts must give the processed sound on every output channel, and a layout it
// cannot process must be refused when the host asks, not accepted and then played as silence. (A VST3 host may
// always switch a bus off, and JUCE's wrapper grants it: the plug-in then hears silence, which is no layout to
// play a guitar through, so those requests are left out here.)

#include "bench/SyntheticGuitar.h"
#include "product/tests/host/BundleInstance.h"
#include "product/tests/host/Vst3Module.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/vstspeaker.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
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
        juce::String error;
        instance = createBundleInstance(format, rateHz, blockSize, error);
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

// Ardour (7.3, as Debian ships it) hosts the bundle through the VST3 interfaces in an order of its own. It loads the
// plug-in with both main buses on and two channels each; to fit it to a track it deactivates it, switches the buses
// on again and sets the arrangement of the channels the track uses (one channel, the mono speaker, on a mono track),
// activates it, and then hands over every channel the bus had when it was loaded, whatever arrangement it set: two,
// the track on the first input and silence on the second. This host repeats those calls, named as Ardour names
// itself to a plug-in.

/** The host application a plug-in is given, under the name Ardour gives. */
class NamedHostApplication : public Steinberg::Vst::IHostApplication
{
public:
    explicit NamedHostApplication(const char* nameToGive) : hostName(nameToGive) {}
    virtual ~NamedHostApplication() = default;

    Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override
    {
        std::size_t i = 0;
        for (; hostName[i] != 0 && i + 1 < 128; ++i)
            name[i] = static_cast<Steinberg::Vst::TChar>(hostName[i]);
        name[i] = 0;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID, Steinberg::TUID, void** object) override
    {
        *object = nullptr;
        return Steinberg::kNotImplemented;
    }

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override
    {
        if (std::memcmp(iid, Steinberg::FUnknown_iid, sizeof(Steinberg::TUID)) == 0 ||
            std::memcmp(iid, Steinberg::Vst::IHostApplication_iid, sizeof(Steinberg::TUID)) == 0) {
            *object = this;
            return Steinberg::kResultOk;
        }
        *object = nullptr;
        return Steinberg::kNoInterface;
    }

    // Lives on the fixture for the whole test, longer than every plug-in object that holds it.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    const char* hostName;
};

template <typename Interface>
Interface* queried(Steinberg::FUnknown* object, const Steinberg::TUID iid)
{
    void* result = nullptr;
    if (object == nullptr || object->queryInterface(iid, &result) != Steinberg::kResultOk)
        return nullptr;
    return static_cast<Interface*>(result);
}

/** One track of that host: the arrangements it sets, how many input channels carry the track, how many of the
    plug-in's outputs it takes. */
struct TrackCase
{
    const char* name;
    Steinberg::Vst::SpeakerArrangement input;
    Steinberg::Vst::SpeakerArrangement output;
    int trackChannels;
    int outputsUsed;
};

void PrintTo(const TrackCase& trackCase, std::ostream* stream)
{
    *stream << trackCase.name;
}

std::string trackName(const ::testing::TestParamInfo<TrackCase>& info)
{
    return info.param.name;
}

const TrackCase ardourTracks[] = {
    {"MonoTrack", Steinberg::Vst::SpeakerArr::kMono, Steinberg::Vst::SpeakerArr::kStereo, 1, 2},
    {"MonoTrackWithStrictInputsAndOutputs", Steinberg::Vst::SpeakerArr::kMono, Steinberg::Vst::SpeakerArr::kMono, 1, 1},
    {"StereoTrack", Steinberg::Vst::SpeakerArr::kStereo, Steinberg::Vst::SpeakerArr::kStereo, 2, 2},
};

class ArdourSequenceTest : public ::testing::TestWithParam<TrackCase>
{
protected:
    static constexpr int hostBlock = 1024;
    static constexpr int busChannels = 2;

    NamedHostApplication hostApplication{"Ardour"};
    std::unique_ptr<Vst3Module> module;
    Steinberg::IPluginFactory* factory = nullptr;
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::Vst::IConnectionPoint* componentPoint = nullptr;
    Steinberg::Vst::IConnectionPoint* controllerPoint = nullptr;
    bool active = false;

    void SetUp() override
    {
        module = std::make_unique<Vst3Module>();
        factory = module->getFactory();
        ASSERT_NE(factory, nullptr) << module->getError();

        Steinberg::PClassInfo info;
        Steinberg::int32 index = 0;
        for (; index < factory->countClasses(); ++index)
            if (factory->getClassInfo(index, &info) == Steinberg::kResultOk &&
                std::strcmp(info.category, kVstAudioEffectClass) == 0)
                break;
        ASSERT_LT(index, factory->countClasses());
        ASSERT_EQ(
            factory->createInstance(info.cid, Steinberg::Vst::IComponent_iid, reinterpret_cast<void**>(&component)),
            Steinberg::kResultOk);
        ASSERT_EQ(component->initialize(&hostApplication), Steinberg::kResultOk);
        processor = queried<Steinberg::Vst::IAudioProcessor>(component, Steinberg::Vst::IAudioProcessor_iid);
        ASSERT_NE(processor, nullptr);

        Steinberg::TUID controllerId;
        ASSERT_EQ(component->getControllerClassId(controllerId), Steinberg::kResultOk);
        ASSERT_EQ(factory->createInstance(controllerId, Steinberg::Vst::IEditController_iid,
                                          reinterpret_cast<void**>(&controller)),
                  Steinberg::kResultOk);
        ASSERT_EQ(controller->initialize(&hostApplication), Steinberg::kResultOk);
        componentPoint = queried<Steinberg::Vst::IConnectionPoint>(component, Steinberg::Vst::IConnectionPoint_iid);
        controllerPoint = queried<Steinberg::Vst::IConnectionPoint>(controller, Steinberg::Vst::IConnectionPoint_iid);
        ASSERT_NE(componentPoint, nullptr);
        ASSERT_NE(controllerPoint, nullptr);
        EXPECT_EQ(componentPoint->connect(controllerPoint), Steinberg::kResultOk);
        EXPECT_EQ(controllerPoint->connect(componentPoint), Steinberg::kResultOk);
    }

    void TearDown() override
    {
        if (active) {
            processor->setProcessing(false);
            component->setActive(false);
        }
        if (componentPoint != nullptr && controllerPoint != nullptr) {
            componentPoint->disconnect(controllerPoint);
            controllerPoint->disconnect(componentPoint);
        }
        for (Steinberg::FUnknown* object :
             {static_cast<Steinberg::FUnknown*>(componentPoint), static_cast<Steinberg::FUnknown*>(controllerPoint),
              static_cast<Steinberg::FUnknown*>(processor)})
            if (object != nullptr)
                object->release();
        if (controller != nullptr) {
            controller->terminate();
            controller->release();
        }
        if (component != nullptr) {
            component->terminate();
            component->release();
        }
        module.reset();
    }

    /** The bus activation and the arrangements, in the host's order; the plug-in's answers are its own affair. */
    void arrange(Steinberg::Vst::SpeakerArrangement input, Steinberg::Vst::SpeakerArrangement output)
    {
        component->activateBus(Steinberg::Vst::kAudio, Steinberg::Vst::kInput, 0, true);
        component->activateBus(Steinberg::Vst::kAudio, Steinberg::Vst::kOutput, 0, true);
        processor->setBusArrangements(&input, 1, &output, 1);
    }

    void activate()
    {
        Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, hostBlock, rateHz};
        ASSERT_EQ(processor->setupProcessing(setup), Steinberg::kResultOk);
        ASSERT_EQ(component->setActive(true), Steinberg::kResultOk);
        processor->setProcessing(true);
        active = true;
    }

    void deactivate()
    {
        processor->setProcessing(false);
        ASSERT_EQ(component->setActive(false), Steinberg::kResultOk);
        active = false;
    }
};

/** Plays a second of the plucked guitar on the first `trackChannels` of the two input channels (silence on the
    rest) and measures the first `outputsUsed` of the two output channels. */
Played playThroughWholeBuses(Steinberg::Vst::IAudioProcessor& processor, int blockSize, int trackChannels,
                             int outputsUsed)
{
    const int length = static_cast<int>(rateHz);
    const std::vector<double> guitar =
        Vantor::bench::makeGuitarSignal(Vantor::bench::GuitarSignal::plucked, length, rateHz);
    std::vector<std::vector<float>> inputs(2, std::vector<float>(static_cast<std::size_t>(blockSize)));
    std::vector<std::vector<float>> outputs(2, std::vector<float>(static_cast<std::size_t>(blockSize)));
    float* inputPointers[] = {inputs[0].data(), inputs[1].data()};
    float* outputPointers[] = {outputs[0].data(), outputs[1].data()};
    Steinberg::Vst::AudioBusBuffers inputBus;
    inputBus.numChannels = 2;
    inputBus.channelBuffers32 = inputPointers;
    Steinberg::Vst::AudioBusBuffers outputBus;
    outputBus.numChannels = 2;
    outputBus.channelBuffers32 = outputPointers;

    std::vector<double> outputEnergy(static_cast<std::size_t>(outputsUsed), 0.0);
    std::vector<double> differenceEnergy(static_cast<std::size_t>(outputsUsed), 0.0);
    Played played;
    int processed = 0;
    for (int start = 0; start + blockSize <= length; start += blockSize) {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                inputs[static_cast<std::size_t>(channel)][static_cast<std::size_t>(i)] =
                    channel < trackChannels ? static_cast<float>(guitar[static_cast<std::size_t>(start + i)]) : 0.0f;
        for (auto& output : outputs)
            std::fill(output.begin(), output.end(), 0.0f);
        Steinberg::Vst::ProcessData data;
        data.processMode = Steinberg::Vst::kRealtime;
        data.symbolicSampleSize = Steinberg::Vst::kSample32;
        data.numSamples = blockSize;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inputBus;
        data.outputs = &outputBus;
        EXPECT_EQ(processor.process(data), Steinberg::kResultOk);
        for (int channel = 0; channel < outputsUsed; ++channel) {
            for (int i = 0; i < blockSize; ++i) {
                const float y = outputs[static_cast<std::size_t>(channel)][static_cast<std::size_t>(i)];
                if (!std::isfinite(y)) {
                    ++played.nonFinite;
                    continue;
                }
                const double x = guitar[static_cast<std::size_t>(start + i)];
                outputEnergy[static_cast<std::size_t>(channel)] += static_cast<double>(y) * y;
                differenceEnergy[static_cast<std::size_t>(channel)] += (y - x) * (y - x);
            }
        }
        processed += blockSize;
    }
    for (int channel = 0; channel < outputsUsed; ++channel) {
        played.outputRms.push_back(std::sqrt(outputEnergy[static_cast<std::size_t>(channel)] / processed));
        played.differenceRms.push_back(std::sqrt(differenceEnergy[static_cast<std::size_t>(channel)] / processed));
    }
    return played;
}

TEST_P(ArdourSequenceTest, TrackFedToWholeBusesGivesTheProcessedGuitar)
{
    const TrackCase& track = GetParam();
    // Loading: both buses on, two channels each, then active.
    arrange(Steinberg::Vst::SpeakerArr::kStereo, Steinberg::Vst::SpeakerArr::kStereo);
    activate();
    // Fitting the plug-in to the track.
    deactivate();
    arrange(track.input, track.output);
    activate();
    expectProcessedSound(playThroughWholeBuses(*processor, hostBlock, track.trackChannels, track.outputsUsed),
                         track.name);
}

INSTANTIATE_TEST_SUITE_P(Ardour, ArdourSequenceTest, ::testing::ValuesIn(ardourTracks), trackName);

INSTANTIATE_TEST_SUITE_P(Accepted, PluginLayoutTest, ::testing::ValuesIn(acceptedLayouts), nameOf);
INSTANTIATE_TEST_SUITE_P(Refused, PluginLayoutTest, ::testing::ValuesIn(refusedLayouts), nameOf);
INSTANTIATE_TEST_SUITE_P(Accepted, PluginBusSwitchTest, ::testing::ValuesIn(acceptedLayouts), nameOf);

} // namespace
