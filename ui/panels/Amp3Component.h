#pragma once

#include "ui/panels/ChannelLamps.h"
#include "ui/toolkit/FilmStripControls.h"
#include "ui/toolkit/KnobListeningValueLabel.h"
#include "ui/toolkit/ZelvikModuleEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The panel of the three-channel head "Amp 3": six knobs and a mode switch per channel over the painted front
    plate, bound to the module's parameters, every knob reading 0.0 to 10.0. Three channel lamps show the channel and
    select one when clicked; the lit lamp is disabled. The power switch returns every attached processor to its
    reference program; the power lamp beside it never changes. The panel keeps no state of its own. Message thread
    only; construction and the first layout allocate.
*/
class Amp3Component : public ZelvikModuleEditor
{
public:
    /** The factories pass no application editor; the controller attaches one later. */
    explicit Amp3Component(Vantor::juce_ext::AudioApplicationEditor* applicationEditor);
    ~Amp3Component() override;

    /** The plate "Background.png" and the shared fade over it, both stretched over the panel. */
    void paint(juce::Graphics& g) override;
    /** Scales every film-strip control and places all controls in design coordinates (1600 x 900). */
    void resizeContent() override;
    /** Lights the lamp of the stored channel. */
    void processorUpdated() override;

    static constexpr int parameterCount = 26;
    static constexpr int knobCount = 18;

    // Held by value in construction order; public so that tests reach them by name. Knobs per channel: gain, bass,
    // mid, treble, presence, master (channel 3: master before presence).
    FilmStripKnob knobs[knobCount];
    FilmStripMultiStateButton modeSwitches[3];
    FilmStripToggleButton lamps[3];
    FilmStripKickButton powerSwitch;
    FilmStripKickButton powerLamp;
    KnobListeningValueLabel labels[knobCount];

private:
    ChannelLamps channelLamps;
};
