#pragma once

#include "ui/toolkit/ConfigurableControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A slider with the configuration menu and MIDI learn: a right click (the menu modifiers) opens the menu on
    release and never moves the slider; Ctrl plus right button opens the linked value label's editor. The wheel is
    scaled by wheelFactors[0], or wheelFactors[1] with Ctrl alone, after the optional reversal of either axis.
    Range 0 to 1, continuous, no text box, no snapping to the click, 250 pixels of drag for the whole range,
    double-click and Alt-click back to 0.5. Message thread only.
*/
class SliderMidiAware : public juce::Slider, public MidiConfigurableControl
{
public:
    SliderMidiAware(juce::Slider::SliderStyle style, const juce::String& name);
    ~SliderMidiAware() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

    /** The label whose editor Ctrl plus right click opens (not owned; held safely, so it may go first). */
    void setValueLabelComponent(juce::Label* label) { valueLabel = label; }
    juce::Label* getValueLabelComponent() const noexcept { return valueLabel.getComponent(); }

    /** Wheel scale: plain, and with Ctrl alone. */
    float wheelFactors[2] = {1.0f, 0.1f};
    bool reverseWheelX = false;
    bool reverseWheelY = false;

private:
    juce::Component::SafePointer<juce::Label> valueLabel;
};

/** A text button with the configuration menu and MIDI learn, routed as SliderMidiAware. Message thread only. */
class TextButtonMidiAware : public juce::TextButton, public MidiConfigurableControl
{
public:
    explicit TextButtonMidiAware(const juce::String& name);
    ~TextButtonMidiAware() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
};

/** A combo box with the configuration menu and MIDI learn that runs onBeforePopup (when set) before its list
    opens, so its owner can refill the items. Message thread only. */
class ComboBoxWithClickCallback : public juce::ComboBox, public MidiConfigurableControl
{
public:
    explicit ComboBoxWithClickCallback(const juce::String& name);
    ~ComboBoxWithClickCallback() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void showPopup() override;

    std::function<void()> onBeforePopup;
};

/** The modal notice shown while a MIDI binding is being learnt: "Cancel" or Escape end it with 1, and so does a
    click anywhere else in the program. It does not start or stop the learning itself. Message thread only. */
class MidiLearnAlertWindow : public juce::AlertWindow
{
public:
    MidiLearnAlertWindow();
    ~MidiLearnAlertWindow() override;

    /** Ends the modal state with 1 instead of asking for attention. */
    void inputAttemptWhenModal() override;
};
