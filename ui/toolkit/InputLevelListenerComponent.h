#pragma once

#include "ui/toolkit/BasePopupComponent.h"
#include "ui/toolkit/FilmStripControls.h"
#include "ui/toolkit/IconButton.h"
#include "ui/toolkit/VectorVerticalMeter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

/** The popup that sets the session's input level ("InputLevel", 0..1, input gain 24 v - 12 dB): it shows the input
    meter, a knob and a decibel readout mirroring the stored level, a pickup-type selector and the instructions.

    While it is visible each refresh step watches the application's input peak hold: every new maximum p sets the
    level so that the peak, after the input gain, lands near the pickup type's target t (0.5, 1.0 or 2.0): the gain
    20 log10 (t / p) - 6 dB, limited to +-12 dB. Showing it or changing the pickup type starts the search again
    from 0. Escape or the close button hides it.

    The audio thread's values are read only through their published relaxed atomics (the peak hold and the
    application's meter levels). Message thread only; construction and text updates allocate.
*/
class InputLevelListenerComponent : public BasePopupComponent
{
public:
    /** The pickup types, by selector item id. */
    enum PickupType : int32_t
    {
        lowOutput = 1,
        mediumOutput = 2,
        highOutput = 3
    };

    /** The design size. */
    static constexpr int designWidth = 798;
    static constexpr int designHeight = 360;

    /** The popup for `application`, laid out at its design size, with the knob at the stored level; not visible
        until its host shows it. */
    explicit InputLevelListenerComponent(ZelvikAudioApplication& application);
    ~InputLevelListenerComponent() override;

    void resizeContent() override;
    /** One refresh step: readout, knob and meter follow the application; a new peak maximum, while visible, sets
        "InputLevel". */
    void onIdle() override;
    /** Shown: the peak hold and the loudest peak start from 0 again. */
    void onVisibilityChanged() override;
    /** The pickup selector's change: a new pickup type, and the search starts from 0 again. */
    void comboBoxChanged(juce::ComboBox* comboBox) override;
    /** A key that is a shortcut of the close button (Escape) presses it. */
    bool keyPressed(const juce::KeyPress& key) override;

    /** The target amplitude of a pickup type: 0.5, 1.0, 2.0; 1.0 for any other id. */
    static float getTargetAmplitude(int32_t pickupType) noexcept;

    int32_t getPickupType() const noexcept { return pickupType; }

    juce::Label title;
    IconButton closeButton;
    VectorVerticalMeter inputMeter;
    juce::ComboBox pickupSelector;
    FilmStripKnob levelKnob;
    juce::Label gainReadout;
    juce::Label instructions;
    juce::Label pickupCaption;

private:
    /** The stored "InputLevel" as a number: an int or a double; anything else reads as 0. */
    float readInputLevel() const;

    int32_t pickupType = mediumOutput;
    float loudestPeak = 0.0f;
    float shownGainDb = -200.0f;
};
