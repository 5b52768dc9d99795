#pragma once

#include "ui/toolkit/BasePopupComponent.h"
#include "ui/toolkit/FilmStripControls.h"
#include "ui/toolkit/IconButton.h"
#include "ui/toolkit/KnobListeningValueLabel.h"
#include "ui/toolkit/VectorSimpleTunerMeterV2.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

class ZelvikAudioApplication;

/** The tuner popup: the detected note in a digital-clock face, a deviation meter across the note window (half a
    semitone each side, marked "-50" and "+50"), a mute button, a sensitivity knob and the reference pitch of A4.

    It keeps no state of its own: the mute state is the tuner's parameter 1, the sensitivity the session's
    "TunerSensitivity", the reference the tuner's. Every hide and its destruction unmute the tuner. The tuner's
    results are read through its atomic result and smoothed position, never waiting for the audio thread.
    Design size 1000 x 331. Message thread only; construction and text updates allocate.
*/
class TunerComponent : public BasePopupComponent
{
public:
    /** The design size. */
    static constexpr int designWidth = 1000;
    static constexpr int designHeight = 331;
    /** The limits of the reference pitch of A4, in Hz. */
    static constexpr double minimumReferenceHz = 200.0;
    static constexpr double maximumReferenceHz = 600.0;

    /** The popup for `application`, hidden until its host shows it. */
    explicit TunerComponent(ZelvikAudioApplication& application);
    /** Unmutes the tuner first. */
    ~TunerComponent() override;

    /** Draws "TunerView.png" stretched over the popup. */
    void paint(juce::Graphics& g) override;
    void resizeContent() override;
    /** One refresh: meter, note, mute state and sensitivity follow the tuner and the session. */
    void onIdle() override;
    /** Hidden: unmutes the tuner. */
    void onVisibilityChanged() override;
    /** A key that is a shortcut of the close button (Escape) presses it. */
    bool keyPressed(const juce::KeyPress& key) override;

    /** The text of a note class: "C" ... "B" for 0 to 11, "Error" for anything else. */
    static juce::String getNoteName(int32_t noteClass);
    /** A reference text that is one finite decimal number and nothing else (leading blanks allowed), limited to
        200 ... 600 Hz; false for any other text. */
    static bool parseReference(const juce::String& text, double& referenceHz);
    /** The Return handler of referenceEditor: applies a valid text, shows the current reference, drops the focus. */
    void applyReferenceText();

    juce::Label titleLabel;
    IconButton closeButton;
    VectorSimpleTunerMeterV2 deviationMeter;
    juce::Label sharpLimitLabel;
    juce::Label flatLimitLabel;
    juce::Label muteCaption;
    juce::Label sensitivityCaption;
    juce::Label noteLabel;
    juce::Label referenceCaption;
    juce::TextEditor referenceEditor;
    FilmStripIconButton muteButton;
    FilmStripKnob sensitivityKnob;
    KnobListeningValueLabel sensitivityValueLabel;

private:
    void showReference();
    double readSensitivity() const;
    void setMute(float value);

    DisplayImage backdropCopy;
};

/** The small tuner laid over the footer's tuner button: the note over a thin deviation meter. It takes no clicks,
    so a click reaches the button underneath. Design size 64 x 92. Message thread only. */
class TunerMiniComponent : public Vantor::juce_ext::AudioApplicationEditor
{
public:
    /** The design size. */
    static constexpr int designWidth = 64;
    static constexpr int designHeight = 92;

    explicit TunerMiniComponent(ZelvikAudioApplication& application);
    ~TunerMiniComponent() override;

    void resizeContent() override;
    /** One refresh: meter and note follow the tuner. */
    void onIdle() override;

    VectorSimpleTunerMeterV2 deviationMeter;
    juce::Label noteLabel;

private:
    ZelvikAudioApplication& application;
};
