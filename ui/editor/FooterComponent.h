#pragma once

#include "app_framework/juce/AudioApplicationEditor.h"
#include "ui/editor/MidiSettingsComponent.h"
#include "ui/editor/TunerComponent.h"
#include "ui/toolkit/FilmStripControls.h"
#include "ui/toolkit/IconButton.h"
#include "ui/toolkit/InputLevelListenerComponent.h"
#include "ui/toolkit/KnobListeningValueLabel.h"
#include "ui/toolkit/MidiAwareControls.h"
#include "ui/toolkit/VectorVerticalMeter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ZelvikAudioApplication;

/** The main editor's bottom bar and the owner of its popups.

    Along the bottom edge: the input level knob between the two input meters, the noise-gate threshold knob, the
    button of the input level listener, six module buttons with captions (tuner, stomp boxes, amplifier, cabinet,
    effects, MIDI settings) and the output level knob with the two output meters. A section button switches the
    editor to its view, or, when its view shows already, switches that section of the chain on or off (host
    parameters 1 to 4). The footer owns the tuner popup and the mini tuner, the MIDI settings popup and the input
    level listener, and shows the MIDI-learn prompt whenever any control of the editor has armed a learn.

    It has the main editor's design size, 1600 x 900, lies over the whole editor and lets clicks through wherever it
    has no child. The editor's idle pass drives it (refresh); it never starts its own timer. The audio side is read
    through relaxed atomics only (the meter levels, the tuner's result and parameters); parameters and session
    metadata are set through the message-thread setters. Message thread only; construction allocates.
*/
class FooterComponent : public Vantor::juce_ext::AudioApplicationEditor
{
public:
    /** What the footer needs of the window it lies in, its parent: which of the four views shows, and switching to
        another. Without such a parent the section buttons only switch their sections on and off. Message thread. */
    class Host
    {
    public:
        virtual ~Host() = default;
        /** The view shown: 0 stompboxes, 1 amplifier, 2 cabinet, 3 effects. */
        virtual int getActiveView() const noexcept = 0;
        /** Shows `view` (0 to 3) instead. */
        virtual void setActiveView(int view) = 0;
    };

    /** The design size. */
    static constexpr int designWidth = 1600;
    static constexpr int designHeight = 900;
    /** The host parameters the footer works on. */
    static constexpr int gateThresholdParameter = 0;
    static constexpr int firstSectionParameter = 1;
    static constexpr int outputLevelParameter = 192;

    /** The footer of `application`, named `name`, laid out at its design size; every popup hidden. */
    FooterComponent(ZelvikAudioApplication& application, const juce::String& name);
    ~FooterComponent() override;

    void resizeContent() override;
    /** The clicks of the section buttons, the tuner, MIDI settings and input level listener buttons. */
    void buttonClicked(juce::Button* button) override;
    /** The input level knob writes "InputLevel". */
    void sliderValueChanged(juce::Slider* slider) override;
    /** One refresh step: section state, views, knobs, meters, tuner power, popups and the MIDI-learn prompt. */
    void onIdle() override;

    /** Shows the tuner popup when it is hidden, hides it when shown. */
    void toggleTunerView();
    /** Whether the tuner popup is shown. */
    bool isTunerViewVisible() const noexcept { return tunerPopup.isVisible(); }

    /** The meter display curve 9x / (8x + 1) of x limited to 0 .. 1: a tenth of full scale shows at half height. */
    static float meterCurve(float level) noexcept;

    juce::Label inputCaption;
    juce::Label gateCaption;
    juce::Label tunerCaption;
    juce::Label stompsCaption;
    juce::Label amplifierCaption;
    juce::Label cabinetCaption;
    juce::Label effectsCaption;
    juce::Label midiCaption;
    juce::Label outputCaption;
    IconButton inputLevelListenerButton;
    FilmStripToggleButton tunerButton;
    FilmStripToggleButton stompsButton;
    FilmStripToggleButton amplifierButton;
    FilmStripToggleButton cabinetButton;
    FilmStripToggleButton effectsButton;
    FilmStripToggleButton midiSettingsButton;
    FilmStripKnob inputLevelKnob;
    FilmStripKnob outputLevelKnob;
    FilmStripKnob gateThresholdKnob;
    VectorVerticalMeter inputLeftMeter;
    VectorVerticalMeter outputLeftMeter;
    VectorVerticalMeter inputRightMeter;
    VectorVerticalMeter outputRightMeter;
    KnobListeningValueLabel inputLevelValueLabel;
    KnobListeningValueLabel outputLevelValueLabel;
    KnobListeningValueLabel gateThresholdValueLabel;
    InputLevelListenerComponent inputLevelListener;
    TunerComponent tunerPopup;
    TunerMiniComponent tunerMini;
    MidiSettingsComponent midiSettingsPopup;
    /** The MIDI-learn prompt, built by the first idle pass that finds a learn armed and kept from then on: an alert
        goes on the desktop from its constructor, so an editor that never learns puts no window there. */
    std::unique_ptr<MidiLearnAlertWindow> midiLearnAlert;

private:
    FilmStripToggleButton* sectionButton(int view) noexcept;
    float hostValue(int index) const;
    void setHostValue(int index, float value);
    void updateMidiLearnPrompt();
    void toggleMiniTuner();

    ZelvikAudioApplication& application;
};
