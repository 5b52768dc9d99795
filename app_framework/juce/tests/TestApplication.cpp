#include "app_framework/juce/tests/TestApplication.h"

#include <memory>

namespace Vantor::juce_ext::testing {

void JuceEnvironment::ensure()
{
    static juce::ScopedJuceInitialiser_GUI initialiser;
}

const AudioApplicationDescriptor& testDescriptor()
{
    static const AudioApplicationDescriptor descriptor = [] {
        AudioApplicationDescriptor made;
        made.setName("Test Application");
        made.setVendor("Test Vendor");
        made.setVersion("1.0.4");
        made.setNumParameters(5);
        return made;
    }();
    return descriptor;
}

namespace {

/** Programs declare kind, decimals, unit and labels through the records themselves, which only a derived class can
    reach; products do the same in their programmable components. */
class DeclaringProgram : public Program
{
public:
    using Program::Program;
    Parameter& record(int index) { return parameterAt(index); }
};

} // namespace

Program makeDefaultProgram(bool withBindingsEntry)
{
    DeclaringProgram program("Default", 5, "Test Application", "");
    ParameterRange<float> gainRange;
    gainRange.min = -12.0f;
    gainRange.max = 12.0f;
    program.addParameter(0, "Gain", 0.5f, gainRange);
    program.addParameter(1, "Mode", 0.0f, ParameterRange<float>());
    program.addParameter(2, "Level", 0.25f, ParameterRange<float>());
    program.addParameter(3, "Tone", 0.75f, ParameterRange<float>());
    program.addParameter(4, "Delay", 0.0f, ParameterRange<float>());
    program.record(0).decimals = 1;
    program.record(0).unit = "dB";
    program.record(1).kind = 3;
    program.record(1).labels.add("Clean");
    program.record(1).labels.add("Crunch");
    program.record(1).labels.add("Lead");
    program.addMetadata("Routing", Variant("Mono"));
    if (withBindingsEntry)
        program.addMetadata("MIDI Bindings", Variant());
    return program;
}

TestApplication::TestApplication(const File& banksFolder, bool withBanks, bool withSession)
    : AudioApplication(&testDescriptor())
{
    JuceEnvironment::ensure();
    const Program defaultProgram = makeDefaultProgram();
    registerParameters(defaultProgram);
    if (withBanks)
        registerProgramBanks(banksFolder, ".bank", "Oskevar", defaultProgram, true);
    if (withSession)
        addSessionMetadata("Input Level", Variant(0.5));
    applyCurrentProgram();
}

void TestApplication::processAudioBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    sawClearedExtraOutput = buffer.getNumChannels() > 1 && buffer.getMagnitude(1, 0, buffer.getNumSamples()) == 0.0f;
    for (const juce::MidiMessageMetadata event : midiMessages) {
        if (isMidiLearning())
            learnFromMidiMessage(event.getMessage(), true);
        else
            handleMidiMessage(event.getMessage());
    }
}

void TestApplication::onParameterValueChanged(int, float)
{
    ++parameterHooks;
}

Result TestApplication::validateMetadata(const String& key, const Variant& value)
{
    if (key == String("Routing") && value == Variant("Locked"))
        return Result::failure("Routing is locked");
    return Result::success();
}

Result TestApplication::validateSessionMetadata(const String& key, const Variant&)
{
    if (key == String("Rejected"))
        return Result::failure("Not a session key");
    return Result::success();
}

void TestApplication::onMetadataChanged(const String&, const Variant&)
{
    ++metadataHooks;
}

} // namespace Vantor::juce_ext::testing
