#pragma once

#include <juce_graphics/juce_graphics.h>

/** The art of the cabinet panel, in the house style of ZelvikArt: the panel's backdrop, the speaker fronts of the
    three built-in cabinet designs and the microphone of the positioners. Pictures are drawn at 1.5 times the
    panel's 1600 x 900 design size. Deterministic; any thread; allocates.
*/
namespace ZelvikCabinetArt {

/** The three cabinet designs, each a 4x12 (four speakers): they differ by grille. */
enum class Design
{
    brit,
    cali2000,
    cali2001
};

/** Width and height of the backdrop and of every speaker-front picture, in pixels. */
inline constexpr int pictureWidth = 2400;
inline constexpr int pictureHeight = 1350;

/** Centre of the left and right positioner discs and their radius, in pixels of the pictures. */
inline constexpr float leftDiscX = 873.0f;
inline constexpr float rightDiscX = 1527.0f;
inline constexpr float discY = 756.0f;
inline constexpr float discRadius = 240.0f;

/** The panel's backdrop: charcoal, one slate plate per cabinet half and the rings of the two discs. */
juce::Image backdrop();

/** A transparent picture holding only the speaker front of `design`, centred on the left or right disc. */
juce::Image speakerFront(Design design, bool left);

/** The microphone seen from above, `frames` square frames of `framePx`, turned from 0 (frame 0) to 45 degrees
    (the last frame). */
juce::Image microphoneStrip(int frames, int framePx);

} // namespace ZelvikCabinetArt
