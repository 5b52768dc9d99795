/*
 * A stateless stereo or mono processor that works in place: channels present on both sides keep
 * their samples, and processBlock only fills the outputs that have no input of their own. The
 * layout check limits which channel counts it can meet.
 */
#include "product/PassThroughProcessor.h"

namespace Zelvik {

PassThroughProcessor::PassThroughProcessor()
    : juce::AudioProcessor(BusesProperties()
                               .withInput("Input", juce::AudioChannelSet::stereo(), true)
                               .withOutput("Output", juce::AudioChannelSet::stereo(), true))
{
}

bool PassThroughProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    // The output decides which inputs are allowed; stereo into mono is refused, as processBlock
    // does no downmixing.
    if (out == juce::AudioChannelSet::stereo())
        return in == juce::AudioChannelSet::stereo() || in == juce::AudioChannelSet::mono();
    return out == juce::AudioChannelSet::mono() && in == juce::AudioChannelSet::mono();
}

void PassThroughProcessor::prepareToPlay(double, int) {}

void PassThroughProcessor::releaseResources() {}

void PassThroughProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    const int inputs = getTotalNumInputChannels();
    const int outputs = getTotalNumOutputChannels();
    // Channel 0 already holds the input. With 1 in and 2 out, channel 1 receives a copy; with 1 in
    // and 1 out the loop does not run. In the other branch, 2 in and 2 out starts at channel 2 and
    // clears nothing.
    if (inputs == 1)
        for (int channel = 1; channel < outputs; ++channel)
            buffer.copyFrom(channel, 0, buffer, 0, 0, buffer.getNumSamples());
    else
        for (int channel = inputs; channel < outputs; ++channel)
            buffer.clear(channel, 0, buffer.getNumSamples());
}

juce::AudioProcessorEditor* PassThroughProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor(*this);
}

const juce::String PassThroughProcessor::getName() const { return "Orvane Mirelune - Oskevar"; }

void PassThroughProcessor::getStateInformation(juce::MemoryBlock& destData) { destData.reset(); }

void PassThroughProcessor::setStateInformation(const void*, int) {}

} // namespace Zelvik
