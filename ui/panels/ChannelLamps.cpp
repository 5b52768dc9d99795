/*
 * Turns one stored value into a choice among three lamps and back: clicks write a fixed value
 * through the editor, and update() reads it again to decide which lamp is lit.
 */
#include "ui/panels/ChannelLamps.h"

#include <algorithm>

int ChannelLamps::channelOf(float channelValue) noexcept
{
    // 0.5 gives 1.5 and so channel 1; 1.0 gives 3, which the clamp lowers to 2.
    const float scaled = 3.0f * channelValue;
    return std::clamp(static_cast<int>(scaled), 0, 2);
}

ChannelLamps::ChannelLamps(ZelvikModuleEditor& editor_, const std::array<FilmStripToggleButton*, 3>& lamps_,
                           bool disableLit_)
    : editor(editor_), lamps(lamps_), disableLit(disableLit_)
{
    for (int channel = 0; channel < 3; ++channel) {
        const float value = valueOf(channel);
        // The click action captures the editor pointer and the value, not this object, so it needs
        // only the editor to stay alive.
        ZelvikModuleEditor* writer = &editor;
        lamps[channel]->onClick = [writer, value] { writer->setParameterValue(channelIndex, value, true); };
        MidiLearnTarget target;
        target.parameterIndex = channelIndex;
        target.min = value;
        target.max = value;
        lamps[channel]->setMidiLearnTarget(&editor, target, nullptr);
    }
}

void ChannelLamps::update()
{
    const int selected = channelOf(editor.getParameterValue(channelIndex));
    for (int channel = 0; channel < 3; ++channel) {
        // With a notification the toggle would count as a click and write the parameter from
        // inside a refresh.
        lamps[channel]->setToggleState(channel == selected, juce::dontSendNotification);
        if (disableLit)
            lamps[channel]->setEnabled(channel != selected);
    }
}
