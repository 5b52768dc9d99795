#pragma once

#include "app_framework/ParameterTextToValueMapper.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The small text box that shows a knob's value in the parameter's units and takes a typed value back. It follows
    one knob (not owned, held safely: either may go first), formats through its own copy of a mapper or through
    textFromValue, and is visible only while its knob is dragged or its text edited unless alwaysVisible is set.
    Typed text goes to the knob, whose listeners write the parameter; a comma reads as a decimal point, and text the
    mapper refuses changes nothing. Message thread only; text operations allocate.
*/
class KnobListeningValueLabel : public juce::Label, public juce::Slider::Listener
{
public:
    /** Centred, 60 x 24, editable on a single click, coloured as the look-and-feel's slider text box; mapper 0 to
        1 with 2 decimals and no unit; listens to `knob` when one is given. */
    explicit KnobListeningValueLabel(juce::Slider* knob);
    /** Stops listening to its knob. */
    ~KnobListeningValueLabel() override;

    /** Follows only `newKnob` (may be null), formats through a copy of `newMapper` and drops textFromValue; the
        text is refreshed when a knob is linked. FilmStripKnob::setValueLabel calls it. */
    void linkKnob(juce::Slider* newKnob, const Vantor::ParameterTextToValueMapper<double>& newMapper);
    /** With a knob and no open editor, shows the knob's value. */
    void refreshText();
    juce::Slider* getKnob() const noexcept { return knob.getComponent(); }

    void sliderValueChanged(juce::Slider* slider) override;
    void sliderDragStarted(juce::Slider* slider) override;
    void sliderDragEnded(juce::Slider* slider) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;

    /** Text of a normalised value (0 to 1); replaces the mapper when set. */
    std::function<juce::String(double)> textFromValue;
    /** Knob value of a typed text; replaces the mapper when set. */
    std::function<double(const juce::String&)> valueFromText;
    /** Keeps the label shown; an owner that sets it shows the label itself. */
    bool alwaysVisible = false;

protected:
    juce::TextEditor* createEditorComponent() override;
    void editorAboutToBeHidden(juce::TextEditor* editor) override;

private:
    juce::String textOf(double position) const;
    void closeEditor();

    juce::Component::SafePointer<juce::Slider> knob;
    Vantor::ParameterTextToValueMapper<double> mapper{0.0, 1.0, 0, 2, Vantor::String("")};
};
