#include "ui/editor/ZelvikAudioApplicationEditor.h"

#include "app_framework/juce/JuceConversions.h"
#include "product/Slot.h"
#include "product/ZelvikAudioApplication.h"

const char* const ZelvikAudioApplicationEditor::senderName = "ZelvikAudioApplicationEditor";

ZelvikAudioApplicationEditor::ZelvikAudioApplicationEditor(ZelvikAudioApplication& owner)
    : Vantor::juce_ext::AudioApplicationEditor(owner, "ZelvikAudioApplicationEditor"), processor(owner)
{
    setResizable(false, false);
    addAndMakeVisible(presetName);
    addAndMakeVisible(slotSummary);
    addChildComponent(tunerMini);
    tunerMini.setText("Tuner", juce::dontSendNotification);
    slotSummary.setJustificationType(juce::Justification::topLeft);
    setSize(editorWidth, editorHeight);
    processor.addListener(this);
}

ZelvikAudioApplicationEditor::~ZelvikAudioApplicationEditor()
{
    stopTimer();
    processor.removeListener(this);
    broadcastMessage({editorClosing, senderName, nullptr});
}

void ZelvikAudioApplicationEditor::refreshAllViews()
{
    ++numViewRefreshes;
    const Vantor::Program* program = processor.getCurrentProgramObject();
    presetName.setText(program != nullptr ? Vantor::toJuceString(program->getName()) : juce::String(),
                       juce::dontSendNotification);

    juce::StringArray lines;
    for (int32_t slot = 0; slot < Zelvik::Slot::count; ++slot) {
        const char* slotName = Zelvik::Slot::getName(static_cast<Zelvik::Slot::Value>(slot));
        const Vantor::Variant& entry = processor.getMetadata(Vantor::String(slotName));
        const Vantor::Variant& model =
            entry.isObject() ? entry.asObject().getProperty(Vantor::String("Model")) : Vantor::Variant::voidValue;
        const bool unavailable = processor.controller.isSlotUnavailable(static_cast<Zelvik::Slot::Value>(slot));
        lines.add(juce::String(slotName) + ": " +
                  (model.isString() ? Vantor::toJuceString(model.getString()) : juce::String("-")) +
                  (unavailable ? " (unavailable)" : ""));
    }
    slotSummary.setText(lines.joinIntoString("\n"), juce::dontSendNotification);
}

void ZelvikAudioApplicationEditor::toggleTunerMini()
{
    tunerMiniVisible = !tunerMiniVisible;
    tunerMini.setVisible(tunerMiniVisible);
}

void ZelvikAudioApplicationEditor::resized()
{
    Vantor::juce_ext::AudioApplicationEditor::resized();
    auto area = getLocalBounds().reduced(12);
    presetName.setBounds(area.removeFromTop(28));
    tunerMini.setBounds(area.removeFromBottom(28));
    slotSummary.setBounds(area);
}

bool ZelvikAudioApplicationEditor::handleMessage(Vantor::MessageBroadcaster&,
                                                 const Vantor::MessageBroadcaster::Message& message)
{
    // Only the reset is looked at: it arrives on the message thread. Everything else may come from the audio thread
    // and is left alone here.
    if (message.type != ZelvikAudioApplication::processingReset)
        return false;
    repaint();
    return true;
}
