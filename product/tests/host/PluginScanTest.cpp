// Loads the built VST3 bundle the way a host does and checks what a host scan reports about it.

#include "product/tests/host/Vst3Module.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <pluginterfaces/base/ipluginbase.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each test gets its own scan, since gtest builds a new fixture object per test. Members are
// destroyed in reverse order, so the JUCE initialiser, declared first, is up before the format and
// the found list exist and goes down after them.
class PluginScanTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;

    // Scans the bundle into `found`. A fatal assertion here keeps the test body from running. A
    // scan that recognises nothing only leaves the list empty, which is why the tests check its
    // size first.
    void SetUp() override
    {
        const juce::File bundle(VANTOR_VST3_BUNDLE);
        ASSERT_TRUE(bundle.isDirectory()) << bundle.getFullPathName();
        format.findAllTypesForFile(found, bundle.getFullPathName());
    }
};

TEST_F(PluginScanTest, ReportsOneEffectWithTheProductIdentity)
{
    // Fatal rather than an expectation, because the next line takes the first element.
    ASSERT_EQ(found.size(), 1);
    const auto& description = *found[0];
    EXPECT_EQ(description.name, "Orvane Mirelune - Oskevar");
    EXPECT_EQ(description.manufacturerName, "Orvane");
    EXPECT_EQ(description.version, "1.0.4");
    EXPECT_EQ(description.pluginFormatName, "VST3");
    EXPECT_FALSE(description.isInstrument);
    EXPECT_TRUE(description.category.contains("Fx")) << description.category;
}

// Goes through the host's order of calls: create the instance, prepare it, process one block,
// release its resources. The sample rate and block size are the same at creation and preparation,
// and the buffer holds exactly that one block.
TEST_F(PluginScanTest, InstanceAcceptsMidiAndProcessesAudio)
{
    ASSERT_EQ(found.size(), 1);
    juce::String error;
    auto instance = format.createInstanceFromDescription(*found[0], 44100.0, 512, error);
    ASSERT_NE(instance, nullptr) << error;
    EXPECT_TRUE(instance->acceptsMidi());
    EXPECT_FALSE(instance->producesMidi());

    instance->prepareToPlay(44100.0, 512);
    juce::AudioBuffer<float> buffer(2, 512);
    // A quiet sine of amplitude 0.25 on both channels. At 0.01 radians a sample it is about 70 Hz
    // at 44100, and the 512 samples span 5.12 radians, a little less than one period.
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        for (int channel = 0; channel < 2; ++channel)
            buffer.setSample(channel, i, 0.25f * std::sin(0.01f * static_cast<float>(i)));
    juce::MidiBuffer midi;
    instance->processBlock(buffer, midi);
    // The block is processed in place, so this reads the output. One non-zero sample in the first
    // channel is enough: the check is for silence, not for a particular sound.
    EXPECT_GT(buffer.getMagnitude(0, 0, buffer.getNumSamples()), 0.0f);
    instance->releaseResources();
}

TEST_F(PluginScanTest, OffersTheThreeChannelConfigurationsStereoFirst)
{
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0]->numInputChannels, 2);
    EXPECT_EQ(found[0]->numOutputChannels, 2);
    juce::String error;
    auto instance = format.createInstanceFromDescription(*found[0], 48000.0, 256, error);
    ASSERT_NE(instance, nullptr) << error;

    struct Layout
    {
        int inputs;
        int outputs;
        bool supported;
    };
    // Stereo to stereo, mono to stereo and mono to mono must be accepted; stereo to mono must be
    // refused, so a plug-in that accepts everything fails too.
    const Layout layouts[] = {{2, 2, true}, {1, 2, true}, {1, 1, true}, {2, 1, false}};
    for (const Layout& layout : layouts) {
        juce::AudioProcessor::BusesLayout buses;
        buses.inputBuses.add(juce::AudioChannelSet::canonicalChannelSet(layout.inputs));
        buses.outputBuses.add(juce::AudioChannelSet::canonicalChannelSet(layout.outputs));
        // This only asks whether a layout would be accepted and does not apply it, so one instance
        // serves all four rows.
        EXPECT_EQ(instance->checkBusesLayoutSupported(buses), layout.supported)
            << layout.inputs << " in, " << layout.outputs << " out";
    }
}

/** The bundle's factory read through the VST3 interfaces themselves, as a host's scanner sees it. */
class PluginFactoryTest : public ::testing::Test
{
protected:
    // A failed load does not throw: it shows as a null factory, and the module's error text then
    // explains the failure.
    void SetUp() override
    {
        module = std::make_unique<Vst3Module>();
        factory = module->getFactory();
        ASSERT_NE(factory, nullptr) << module->getError();
    }

    std::unique_ptr<Vst3Module> module;
    // Borrowed from the module, whose destructor releases it, so tests must not release it
    // themselves.
    Steinberg::IPluginFactory* factory = nullptr;
};

// Reads one word of the 16-byte id as text, so the offset may be at most 12: 8 gives bytes 8 to 11
// and 12 gives bytes 12 to 15. The explicit length keeps a zero byte from ending the string early.
std::string fourCharacters(const Steinberg::TUID id, int offset)
{
    // JUCE's wrapper derives the class id from four 32-bit words, the last two being the manufacturer and the
    // plug-in code; on this platform each word is stored most significant byte first.
    return std::string(reinterpret_cast<const char*>(id) + offset, 4);
}

TEST_F(PluginFactoryTest, RegistersComponentAndControllerWithTheProductIdentity)
{
    Steinberg::PFactoryInfo info;
    ASSERT_EQ(factory->getFactoryInfo(&info), Steinberg::kResultOk);
    EXPECT_STREQ(info.vendor, "Orvane");

    static const Steinberg::TUID factory2Id =
        INLINE_UID(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB); // IPluginFactory2
    Steinberg::IPluginFactory2* factory2 = nullptr;
    // A successful query hands over a reference of its own. The release at the end of the test
    // gives it back before the fixture closes the module.
    ASSERT_EQ(factory->queryInterface(factory2Id, reinterpret_cast<void**>(&factory2)), Steinberg::kResultOk);
    ASSERT_NE(factory2, nullptr);

    // JUCE 7.0.5's wrapper registers no compatibility class and reports the SDK it bundles.
    ASSERT_EQ(factory2->countClasses(), 2);
    std::vector<std::string> categories;
    for (Steinberg::int32 index = 0; index < 2; ++index) {
        Steinberg::PClassInfo2 classInfo;
        ASSERT_EQ(factory2->getClassInfo2(index, &classInfo), Steinberg::kResultOk);
        categories.emplace_back(classInfo.category);
        EXPECT_STREQ(classInfo.name, "Orvane Mirelune - Oskevar");
        EXPECT_STREQ(classInfo.vendor, "Orvane");
        EXPECT_STREQ(classInfo.version, "1.0.4");
        EXPECT_STREQ(classInfo.subCategories, "Fx");
        EXPECT_STREQ(classInfo.sdkVersion, "VST 3.7.2");
        EXPECT_EQ(classInfo.cardinality, Steinberg::PClassInfo::kManyInstances);
        // Both classes must carry the same last two words, so the check runs for the component and
        // the controller alike.
        EXPECT_EQ(fourCharacters(classInfo.cid, 8), "ORVA") << classInfo.category;
        EXPECT_EQ(fourCharacters(classInfo.cid, 12), "QRVX") << classInfo.category;
    }
    // Compares the order as well as the content: the component must be class 0 and the controller
    // class 1.
    EXPECT_EQ(categories, (std::vector<std::string>{"Audio Module Class", "Component Controller Class"}));
    factory2->release();
}

} // namespace
