#pragma once

#include "ui/toolkit/FilmStripControls.h"
#include "ui/toolkit/KnobListeningValueLabel.h"
#include "ui/toolkit/ZelvikModuleEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The panel of the two-channel head "Amp 1": a Rhythm and a Lead channel over one tone stack, and a low-gain and a
    high-gain input jack. Its film-strip controls sit over the painted front plate and are bound to the module's
    parameters; every knob shows its value as 0.0 to 10.0. Both channel indicators and the channel switch follow
    "Channel" (1) at every refresh; a click on an indicator writes only that indicator's channel. The input jacks are
    invisible click areas that write "Input Mode" (2), and the refresh shows the indicator of the selected jack. The
    power switch returns every attached processor to its reference program. The panel keeps no state of its own.
    Message thread only; construction and the first layout allocate.
*/
class Amp1Component : public ZelvikModuleEditor
{
public:
    /** The factories pass no application editor; the controller attaches one later. */
    explicit Amp1Component(Vantor::juce_ext::AudioApplicationEditor* applicationEditor);
    ~Amp1Component() override;

    /** The plate "Background.png" and the shared fade over it, both stretched over the panel. */
    void paint(juce::Graphics& g) override;
    /** Scales every film-strip control and places all controls in design coordinates (1600 x 900). */
    void resizeContent() override;
    /** Shows the indicator of the selected input jack: low below 0.5, high from 0.5. */
    void processorUpdated() override;
    /** The input click areas write "Input Mode" and the channel indicators their own channel, each once with a
        gesture; every other button goes to the base. */
    void buttonClicked(juce::Button* button) override;

    // Held by value in construction order; public so that tests and the layout reach them by name.
    juce::ImageComponent lowInputIndicator;
    juce::ImageComponent highInputIndicator;
    juce::TextButton lowGainInput;
    juce::TextButton highGainInput;
    FilmStripToggleButton channelSwitch;
    FilmStripToggleButton brightSwitch;
    FilmStripToggleButton crunchSwitch;
    FilmStripKnob rhythmPreGain;
    FilmStripKnob leadPreGain;
    FilmStripKnob low;
    FilmStripKnob mid;
    FilmStripKnob high;
    FilmStripKnob rhythmPostGain;
    FilmStripKnob leadPostGain;
    FilmStripKnob presence;
    FilmStripKnob resonance;
    FilmStripToggleButton rhythmIndicator;
    FilmStripToggleButton leadIndicator;
    FilmStripKickButton powerSwitch;
    FilmStripKickButton powerIndicator;
    KnobListeningValueLabel labels[9];

    /** The parameter indices the panel writes. */
    static constexpr int channelIndex = 1;
    static constexpr int inputModeIndex = 2;
    static constexpr int parameterCount = 16;
};
