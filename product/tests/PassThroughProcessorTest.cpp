/*
 * Checks which bus layouts the pass-through processor accepts, and that a mono input arrives
 * unchanged on both channels of a stereo output.
 */
#include "product/PassThroughProcessor.h"

#include <gtest/gtest.h>

namespace {

struct LayoutCase
{
    juce::AudioChannelSet input;
    juce::AudioChannelSet output;
    bool supported;
};

TEST(PassThroughProcessorTest, SupportsExactlyTheProductLayouts)
{
    // Mono may widen to stereo, but stereo may not narrow to mono, and a surround input is refused
    // even with a stereo output.
    const LayoutCase cases[] = {
        {juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), true},
        {juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), true},
        {juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono(), true},
        {juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono(), false},
        {juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::stereo(), false},
    };
    // One processor serves all rows, because the question is only asked and no layout is applied.
    Zelvik::PassThroughProcessor processor;
    for (const auto& c : cases) {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(c.input);
        layout.outputBuses.add(c.output);
        EXPECT_EQ(processor.isBusesLayoutSupported(layout), c.supported)
            << c.input.getDescription() << " -> " << c.output.getDescription();
    }
}

TEST(PassThroughProcessorTest, MonoInputReachesBothOutputs)
{
    Zelvik::PassThroughProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(juce::AudioChannelSet::mono());
    layout.outputBuses.add(juce::AudioChannelSet::stereo());
    // The layout has to be in place before prepareToPlay; if it were refused, the rest would test
    // some other channel setup.
    ASSERT_TRUE(processor.setBusesLayout(layout));
    processor.prepareToPlay(48000.0, 64);

    juce::AudioBuffer<float> buffer(2, 64);
    buffer.clear();
    // Multiples of 1/64 are exact in a float (sample 32 is 0.5), so the results can be compared
    // with ==. The right channel starts cleared, so its ramp can only come from the processor.
    for (int i = 0; i < 64; ++i)
        buffer.setSample(0, i, static_cast<float>(i) / 64.0f);
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(buffer.getSample(0, i), static_cast<float>(i) / 64.0f);
        EXPECT_EQ(buffer.getSample(1, i), buffer.getSample(0, i));
    }
}

} // namespace
