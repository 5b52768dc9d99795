/*
 * Shows a slider's value as text and turns typed text back into a slider value. Slider callbacks
 * lead to refreshText, which scales the value to 0..1 and formats it; Return in the editor sends
 * the text the other way, through valueFromText or the mapper. Return, Escape and a lost focus all
 * end in closeEditor. The slider may be deleted first, so each use fetches it from the SafePointer
 * and tests it for null.
 */
#include "ui/toolkit/KnobListeningValueLabel.h"

#include <algorithm>

namespace {

juce::String toJuce(const Vantor::String& text)
{
    return juce::String::fromUTF8(text.isNull() ? "" : text.toRawUTF8());
}

} // namespace

KnobListeningValueLabel::KnobListeningValueLabel(juce::Slider* initialKnob) : juce::Label({}, {}), knob(initialKnob)
{
    setJustificationType(juce::Justification::centred);
    setColour(juce::Label::backgroundColourId, findColour(juce::Slider::textBoxBackgroundColourId));
    setColour(juce::Label::outlineColourId, findColour(juce::Slider::textBoxOutlineColourId));
    setColour(juce::Label::textColourId, findColour(juce::Slider::textBoxTextColourId));
    setSize(60, 24);
    setMinimumHorizontalScale(0.5f);
    // Editing starts on a single click, and the third argument makes a loss of focus discard the
    // typed text, so only Return reaches the knob.
    setEditable(true, false, true);
    if (initialKnob != nullptr)
        initialKnob->addListener(this);
}

KnobListeningValueLabel::~KnobListeningValueLabel()
{
    if (juce::Slider* current = knob.getComponent())
        current->removeListener(this);
}

void KnobListeningValueLabel::linkKnob(juce::Slider* newKnob,
                                       const Vantor::ParameterTextToValueMapper<double>& newMapper)
{
    // The old knob is released before the pointer is overwritten; afterwards it could not be
    // reached and would go on calling this label.
    if (juce::Slider* current = knob.getComponent())
        current->removeListener(this);
    knob = newKnob;
    if (newKnob != nullptr)
        newKnob->addListener(this);
    mapper = newMapper;
    textFromValue = nullptr;
    refreshText();
}

juce::String KnobListeningValueLabel::textOf(double position) const
{
    if (textFromValue)
        return textFromValue(position);
    return toJuce(mapper.toTextWithUnit(position));
}

void KnobListeningValueLabel::refreshText()
{
    juce::Slider* current = knob.getComponent();
    // An open editor is left alone, because setText would close it and lose what the user is
    // typing.
    if (current == nullptr || isBeingEdited())
        return;
    // A knob from 0 to 10 standing at 2.5 gives 0.25; an empty range gives 0 instead of a division
    // by zero.
    const double range = current->getMaximum() - current->getMinimum();
    const double position = range > 0.0 ? (current->getValue() - current->getMinimum()) / range : 0.0;
    setText(textOf(std::clamp(position, 0.0, 1.0)), juce::dontSendNotification);
}

void KnobListeningValueLabel::sliderValueChanged(juce::Slider*)
{
    refreshText();
}

void KnobListeningValueLabel::sliderDragStarted(juce::Slider*)
{
    if (!alwaysVisible)
        setVisible(true);
    refreshText();
}

void KnobListeningValueLabel::sliderDragEnded(juce::Slider*)
{
    if (!alwaysVisible)
        setVisible(false);
}

void KnobListeningValueLabel::closeEditor()
{
    // The editor has to go first: while it is open, refreshText returns without doing anything.
    // The typed text is discarded and replaced by the knob's own value.
    hideEditor(true);
    refreshText();
    if (!alwaysVisible)
        setVisible(false);
}

void KnobListeningValueLabel::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    juce::Slider* current = knob.getComponent();
    const juce::String text = editor.getText();
    if (current != nullptr && text.isNotEmpty()) {
        // valueFromText delivers a value in the knob's range, whereas the mapper delivers a 0..1
        // position that is scaled below: 0.25 on a knob from 0 to 10 sets 2.5.
        if (valueFromText) {
            current->setValue(valueFromText(text), juce::sendNotificationAsync);
        } else {
            double value = -1.0;
            const juce::String typed = text.replaceCharacter(',', '.');
            if (mapper.textToValue(Vantor::String(typed.toRawUTF8()), value)) {
                const float minimum = static_cast<float>(current->getMinimum());
                const float maximum = static_cast<float>(current->getMaximum());
                current->setValue(minimum + (maximum - minimum) * static_cast<float>(value),
                                  juce::sendNotificationSync);
            }
        }
    }
    closeEditor();
}

void KnobListeningValueLabel::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    closeEditor();
}

void KnobListeningValueLabel::textEditorFocusLost(juce::TextEditor&)
{
    closeEditor();
}

juce::TextEditor* KnobListeningValueLabel::createEditorComponent()
{
    // No editor exists yet at this point, so the refresh takes effect and editing starts from the
    // knob's current value.
    refreshText();
    juce::TextEditor* editor = juce::Label::createEditorComponent();
    editor->setJustification(juce::Justification::centred);
    return editor;
}

void KnobListeningValueLabel::editorAboutToBeHidden(juce::TextEditor* editor)
{
    juce::Label::editorAboutToBeHidden(editor);
    setVisible(alwaysVisible);
}
