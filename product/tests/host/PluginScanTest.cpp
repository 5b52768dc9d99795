// Loads the built VST3 bundle the way a host does and checks what a host scan reports about it.

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace {

class PluginScanTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;

    void SetUp() override
    {
        const juce::File bundle(VANTOR_VST3_BUNDLE);
        ASSERT_TRUE(bundle.isDirectory()) << bundle.getFullPathName();
        format.findAllTypesForFile(found, bundle.getFullPathName());
    }
};

TEST_F(PluginScanTest, ReportsOneEffectWithTheProductIdentity)
{
    ASSERT_EQ(found.size(), 1);
    const auto& description = *found[0];
    EXPECT_EQ(description.name, "Orvane Mirelune - Oskevar");
    EXPECT_EQ(description.manufacturerName, "Orvane");
    EXPECT_EQ(description.version, "1.0.4");
    EXPECT_EQ(description.pluginFormatName, "VST3");
    EXPECT_FALSE(description.isInstrument);
    EXPECT_TRUE(description.category.contains("Fx")) << description.category;
}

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
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        for (int channel = 0; channel < 2; ++channel)
            buffer.setSample(channel, i, 0.25f * std::sin(0.01f * static_cast<float>(i)));
    juce::MidiBuffer midi;
    instance->processBlock(buffer, midi);
    EXPECT_GT(buffer.getMagnitude(0, 0, buffer.getNumSamples()), 0.0f);
    instance->releaseResources();
}

} // namespace
