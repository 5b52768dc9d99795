#pragma once

#include <juce_graphics/juce_graphics.h>

/** The product's house style: the four palette colours and the four embedded typefaces, shared by the look-and-feel,
    the panels and the build-time art generator.

    Every object is a function-static made on first use (thread-safe initialisation) and kept until the process ends.
    The typefaces are built from font files compiled into the program, so no installed font is needed at run time.
*/
namespace ZelvikStyle {

/** Slate 0xFF36454B. Any thread; no allocation after the first call. */
const juce::Colour& slate();
/** Grey 0xFF959595. Any thread; no allocation after the first call. */
const juce::Colour& grey();
/** Charcoal 0xFF202428. Any thread; no allocation after the first call. */
const juce::Colour& charcoal();
/** White 0xFFFFFFFF. Any thread; no allocation after the first call. */
const juce::Colour& white();

/** The "Inter Medium" typeface (a new reference to the one shared object). Any thread; allocates on first use. */
juce::Typeface::Ptr interMedium();
/** The "Inter Bold" typeface (a new reference to the one shared object). Any thread; allocates on first use. */
juce::Typeface::Ptr interBold();
/** The "Inter 28pt Medium Italic" typeface (a new reference). Any thread; allocates on first use. */
juce::Typeface::Ptr interMediumItalic();
/** The seven-segment "alarm clock" typeface (a new reference). Any thread; allocates on first use. */
juce::Typeface::Ptr alarmClock();

/** A font on `typeface` of height `height` in pixels. Allocates. */
juce::Font fontOn(const juce::Typeface::Ptr& typeface, float height);

} // namespace ZelvikStyle
