#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Zelvik {

/** A processor that copies its input to its output unchanged, with a generic editor.

    It gives both deliverables a working processor while the product's own processing chain is being built; it has
    no parameters and keeps no state.
*/
class PassThroughProcessor : public juce::AudioProcessor
{
public:
    /** Creates the processor with the stereo, mono-to-stereo and mono layouts the product accepts. */
    PassThroughProcessor();

    /** Accepts {2 in, 2 out}, {1 in, 2 out} and {1 in, 1 out}. */
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    /** Copies a mono input to every output channel; stereo passes as it is. Real-time safe. */
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    const juce::String getName() const override;
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}

    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PassThroughProcessor)
};

} // namespace Zelvik
