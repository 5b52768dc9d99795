/*
 * Keeps the configuration menu gesture away from the JUCE base classes of a slider, a text button
 * and a combo box. Their press, drag and release overrides put the event's modifiers to
 * isConfigurationMenuRequest: a match is swallowed on press and drag and opens the menu on
 * release, and other input goes on to the base class. The slider adds a shortcut to its value
 * label's editor and rescales the wheel. The alert window shares none of this routing and only
 * controls how its own modal state ends.
 */
#include "ui/toolkit/MidiAwareControls.h"

namespace {

bool isCtrlRightClick(const juce::ModifierKeys& modifiers)
{
    // The whole flag set is compared, so Ctrl plus right button with Shift or a second button held
    // as well does not match.
    return modifiers == juce::ModifierKeys(juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::rightButtonModifier);
}

} // namespace

SliderMidiAware::SliderMidiAware(juce::Slider::SliderStyle style, const juce::String& name) : juce::Slider(name)
{
    setSliderStyle(style);
    setSliderSnapsToMousePosition(false);
    setMouseDragSensitivity(250);
    setRange(0.0, 1.0, 0.0);
    setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    setDoubleClickReturnValue(true, 0.5, juce::ModifierKeys::altModifier);
    // JUCE's own slider menu stays off, so it cannot appear in place of the configuration menu.
    setPopupMenuEnabled(false);
}

SliderMidiAware::~SliderMidiAware() = default;

void SliderMidiAware::mouseDown(const juce::MouseEvent& event)
{
    // Tested before the menu request, so this press reaches the label even if the menu test would
    // accept it too.
    if (isCtrlRightClick(event.mods)) {
        // The pointer is null when no label was set or the label has been deleted; the press is
        // then used up without effect.
        if (juce::Label* label = valueLabel.getComponent()) {
            // The editor is a child of the label, so it could not be seen while the label is
            // hidden.
            label->setVisible(true);
            label->showEditor();
        }
        return;
    }
    if (isConfigurationMenuRequest(event.mods))
        return;
    juce::Slider::mouseDown(event);
}

void SliderMidiAware::mouseDrag(const juce::MouseEvent& event)
{
    if (isConfigurationMenuRequest(event.mods))
        return;
    juce::Slider::mouseDrag(event);
}

void SliderMidiAware::mouseUp(const juce::MouseEvent& event)
{
    // JUCE still reports the released button in the modifiers of a mouse up, so the test that
    // matched the press can match here. The base class is skipped because it was not given the
    // press either.
    if (isConfigurationMenuRequest(event.mods)) {
        showConfigurationMenu();
        return;
    }
    juce::Slider::mouseUp(event);
}

void SliderMidiAware::mouseDoubleClick(const juce::MouseEvent& event)
{
    // Two quick right clicks must not reset the slider, which is what the base class does on a
    // double click.
    if (event.mods.isRightButtonDown())
        return;
    juce::Slider::mouseDoubleClick(event);
}

void SliderMidiAware::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    juce::MouseWheelDetails details = wheel;
    if (reverseWheelX)
        details.deltaX = -details.deltaX;
    if (reverseWheelY)
        details.deltaY = -details.deltaY;
    // Only deltaY is scaled. With the default factors a deltaY of 0.5 becomes 0.05 with Ctrl alone
    // but stays 0.5 with Ctrl plus Shift, since the modifiers must match exactly.
    details.deltaY *=
        event.mods == juce::ModifierKeys(juce::ModifierKeys::ctrlModifier) ? wheelFactors[1] : wheelFactors[0];
    juce::Slider::mouseWheelMove(event, details);
}

TextButtonMidiAware::TextButtonMidiAware(const juce::String& name) : juce::TextButton(name) {}

TextButtonMidiAware::~TextButtonMidiAware() = default;

void TextButtonMidiAware::mouseDown(const juce::MouseEvent& event)
{
    if (!isConfigurationMenuRequest(event.mods))
        juce::TextButton::mouseDown(event);
}

void TextButtonMidiAware::mouseDrag(const juce::MouseEvent& event)
{
    if (!isConfigurationMenuRequest(event.mods))
        juce::TextButton::mouseDrag(event);
}

void TextButtonMidiAware::mouseUp(const juce::MouseEvent& event)
{
    if (isConfigurationMenuRequest(event.mods))
        showConfigurationMenu();
    else
        juce::TextButton::mouseUp(event);
}

ComboBoxWithClickCallback::ComboBoxWithClickCallback(const juce::String& name) : juce::ComboBox(name) {}

ComboBoxWithClickCallback::~ComboBoxWithClickCallback() = default;

void ComboBoxWithClickCallback::mouseDown(const juce::MouseEvent& event)
{
    if (!isConfigurationMenuRequest(event.mods))
        juce::ComboBox::mouseDown(event);
}

void ComboBoxWithClickCallback::mouseDrag(const juce::MouseEvent& event)
{
    if (!isConfigurationMenuRequest(event.mods))
        juce::ComboBox::mouseDrag(event);
}

void ComboBoxWithClickCallback::mouseUp(const juce::MouseEvent& event)
{
    if (isConfigurationMenuRequest(event.mods))
        showConfigurationMenu();
    else
        juce::ComboBox::mouseUp(event);
}

void ComboBoxWithClickCallback::showPopup()
{
    // The base class builds its menu from the items present at that moment, so a callback run
    // after it would change them too late to be seen.
    if (onBeforePopup)
        onBeforePopup();
    juce::ComboBox::showPopup();
}

MidiLearnAlertWindow::MidiLearnAlertWindow()
    : juce::AlertWindow("MIDI Learn", "Press or move the MIDI control to bind to this feature",
                        juce::MessageBoxIconType::InfoIcon, nullptr)
{
    addButton("Cancel", 1, juce::KeyPress(juce::KeyPress::escapeKey));
    setEscapeKeyCancels(true);
    setAlwaysOnTop(true);
    toFront(true);
}

MidiLearnAlertWindow::~MidiLearnAlertWindow() = default;

void MidiLearnAlertWindow::inputAttemptWhenModal()
{
    // The result equals that of the Cancel button, so code waiting for the window sees one outcome
    // for both.
    exitModalState(1);
}
