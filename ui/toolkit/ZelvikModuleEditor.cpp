#include "ui/toolkit/ZelvikModuleEditor.h"

const char* const ZelvikModuleEditor::senderName = "ZelvikModuleEditor";

ZelvikModuleEditor::ZelvikModuleEditor(Vantor::juce_ext::AudioApplicationEditor* applicationEditor)
    : Vantor::juce_ext::AudioProcessorEditor(applicationEditor, nullptr)
{}

ZelvikModuleEditor::~ZelvikModuleEditor() = default;

Vantor::Result ZelvikModuleEditor::setParameterValue(int index, float value, bool gesture)
{
    Vantor::Result result = Vantor::juce_ext::AudioProcessorEditor::setParameterValue(index, value, gesture);
    if (result.wasOk()) {
        ParameterChange change{index, value};
        broadcastMessage({parameterChanged, senderName, &change});
    }
    return result;
}

Vantor::Result ZelvikModuleEditor::setMetadata(const Vantor::String& key, const Vantor::Variant& value)
{
    Vantor::Result result = Vantor::juce_ext::AudioProcessorEditor::setMetadata(key, value);
    if (result.wasOk()) {
        MetadataChange change{key, value};
        broadcastMessage({metadataChanged, senderName, &change});
    }
    return result;
}

void ZelvikModuleEditor::midiLearnRequested(int scope, const Vantor::juce_ext::MidiLearnRequest& request)
{
    Vantor::juce_ext::MidiLearnRequest data = request;
    broadcastMessage({scope == 0 ? programMidiLearn : globalMidiLearn, senderName, &data});
}
