#pragma once

#include "ui/panels/ChannelLamps.h"
#include "ui/toolkit/FilmStripControls.h"
#include "ui/toolkit/KnobListeningValueLabel.h"
#include "ui/toolkit/ZelvikModuleEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The panel of the three-channel head "Amp 2" (Clean, Crunch, Ultra): fifteen knobs, a damping switch and a
    channel switch over the painted front plate, bound to the module's parameters, every knob reading 0.0 to 10.0.
    Three channel indicators show the channel and select one when clicked; unlike the lamps of "Amp 3" they are
    never disabled. The power button returns every attached processor to its reference program; the power lamp
    beside it never changes. The panel keeps no state of its own. Message thread only; construction and the first
    layout allocate.
*/
class Amp2Component : public ZelvikModuleEditor
{
public:
    /** The factories pass no application editor; the controller attaches one later. */
    explicit Amp2Component(Vantor::juce_ext::AudioApplicationEditor* applicationEditor);
    ~Amp2Component() override;

    /** The plate "Background.png" and the shared fade over it, both stretched over the panel. */
    void paint(juce::Graphics& g) override;
    /** Scales every film-strip control and places all controls in design coordinates (1600 x 900). */
    void resizeContent() override;
    /** Lights the indicator of the stored channel. */
    void processorUpdated() override;

    static constexpr int parameterCount = 19;
    static constexpr int knobCount = 15;

    // Held by value in construction order; public so that tests reach them by name. Knobs: Clean bass, mid,
    // treble, volume; Crunch gain, bass, mid, treble, volume; Ultra the same; master (parameters 2 to 16).
    FilmStripKnob knobs[knobCount];
    FilmStripMultiStateButton channelSwitch;
    FilmStripMultiStateButton dampingSwitch;
    /** Clean, Crunch, Ultra. */
    FilmStripToggleButton indicators[3];
    FilmStripKickButton powerButton;
    FilmStripKickButton powerLamp;
    KnobListeningValueLabel labels[knobCount];

private:
    ChannelLamps channelLamps;
};
