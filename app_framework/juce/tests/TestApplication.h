#pragma once

#include "app_framework/AudioApplicationDescriptor.h"
#include "app_framework/juce/AudioApplication.h"
#include "core/File.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <string>
#include <vector>

namespace Vantor::juce_ext::testing {

/** Keeps JUCE's message manager alive for a whole test program. */
class JuceEnvironment
{
public:
    static void ensure();
};

/** A descriptor of a small application: name "Test Application", version 1.0.4. */
const AudioApplicationDescriptor& testDescriptor();

/** The test application's default program, five parameters in this order:
    0 "Gain"  continuous, -12..12 dB, 1 decimal, default 0.5
    1 "Mode"  choice of "Clean", "Crunch", "Lead", default 0.0
    2 "Level" continuous 0..1, default 0.25
    3 "Tone"  continuous 0..1, default 0.75
    4 "Delay" continuous 0..1, default 0.0
    and the metadata "Routing" ("Mono") and, unless left out, "MIDI Bindings" (void). */
Program makeDefaultProgram(bool withBindingsEntry = true);

/** A concrete application as a product would build one, recording every hook it hears. Its block body hands every
    MIDI event to learning while the handler learns and to the bindings otherwise. "Routing" rejects the value
    "Locked" and the session key "Rejected" is refused. */
class TestApplication : public AudioApplication
{
public:
    /** Registers the parameters, with `withBanks` the banks of `banksFolder` (default bank "Oskevar"), and with
        `withSession` the session default "Input Level" 0.5. */
    explicit TestApplication(const File& banksFolder = File(), bool withBanks = true, bool withSession = true);

    const AudioApplicationDescriptor* getApplicationDescriptor() const override { return &testDescriptor(); }
    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    void processAudioBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    void onParameterValueChanged(int index, float value) override;
    Result validateMetadata(const String& key, const Variant& value) override;
    Result validateSessionMetadata(const String& key, const Variant& value) override;
    void onMetadataChanged(const String& key, const Variant& value) override;
    void onProgramChanged() override { ++programChanges; }
    void resetProcessing() override { ++resets; }
    void setSampleRate(float rate) override { sampleRate = rate; }
    void setMaximumBlockSize(int size) override { blockSize = size; }

    /** The current program's normalised value of parameter `index`. */
    float programValue(int index) const { return getCurrentProgramObject()->getParameterValue(index); }
    float hostValue(int index) const { return getParameters()[index]->getValue(); }
    std::string currentProgramName() const { return getCurrentProgramObject()->getName().toStdString(); }
    std::string currentBankName() const
    {
        return const_cast<TestApplication*>(this)
            ->getProgramBankAggregator()
            .getCurrentProgramBank()
            ->getName()
            .toStdString();
    }

    int programChanges = 0;
    int resets = 0;
    /** Counted on the audio thread as well. */
    std::atomic<int> parameterHooks{0};
    int metadataHooks = 0;
    float sampleRate = 0.0f;
    int blockSize = 0;
    bool sawClearedExtraOutput = false;
};

} // namespace Vantor::juce_ext::testing
