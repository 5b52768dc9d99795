#pragma once

#include "ui/toolkit/FilmStripControls.h"
#include "ui/toolkit/ZelvikModuleEditor.h"

#include <array>

/** The three channel lamps of a three-channel amplifier panel. The lamps are not bound to a parameter: lamp k
    (k = 0, 1, 2) writes the fixed "Channel" value k / 2 when clicked, once, with a gesture, and a MIDI controller
    learned on it selects that same channel whatever its value (its target range is k / 2 to k / 2). After every
    refresh step update() lights the lamp of the stored channel. Message thread only; construction allocates.
*/
class ChannelLamps
{
public:
    /** The index of "Channel" on every amplifier model. */
    static constexpr int channelIndex = 1;

    /** The channel, 0 to 2, of a "Channel" value: the integer part of 3 v in single precision, 3 lowered to 2. */
    static int channelOf(float channelValue) noexcept;
    /** The value lamp `channel` writes: 0.0, 0.5 or 1.0. */
    static float valueOf(int channel) noexcept { return 0.5f * static_cast<float>(channel); }

    /** Gives the lamps (not owned; they outlive this object) their click actions and learn targets, with `editor`
        as the writer and the learn listener. With `disableLit` the lit lamp cannot be clicked. */
    ChannelLamps(ZelvikModuleEditor& editor, const std::array<FilmStripToggleButton*, 3>& lamps, bool disableLit);

    /** Lights the lamp of the editor's current "Channel" and darkens the others, without notification. */
    void update();

private:
    ZelvikModuleEditor& editor;
    std::array<FilmStripToggleButton*, 3> lamps;
    bool disableLit;
};
