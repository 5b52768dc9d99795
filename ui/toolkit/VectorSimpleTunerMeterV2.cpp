/*
 * Shows a tuning value as a needle on a track. setValue keeps the raw value for getValue and snaps
 * a second one for display, asking for a repaint only when the snapped one changes. paint derives
 * its whole geometry from the component's size and that snapped value, so resizing needs no stored
 * layout. The colour setters just store and do not repaint.
 */
#include "ui/toolkit/VectorSimpleTunerMeterV2.h"

#include <algorithm>
#include <cmath>

// The range's interval is one step: 20 steps give 0.05, so 0.52 is shown as 0.5. A count below 1
// is raised to 1, which avoids a division by zero.
VectorSimpleTunerMeterV2::VectorSimpleTunerMeterV2(const juce::Colour& needle, int steps, const juce::String& name)
    : juce::Component(name), needleColour(needle), range(0.0f, 1.0f, 1.0f / static_cast<float>(std::max(1, steps)))
{
    setOpaque(false);
}

VectorSimpleTunerMeterV2::~VectorSimpleTunerMeterV2() = default;

void VectorSimpleTunerMeterV2::setValue(float newValue)
{
    value = newValue;
    // A NaN would otherwise stick: it compares unequal to everything.
    const float quantised = std::isnan(newValue) ? 0.0f : range.snapToLegalValue(newValue);
    if (quantised == displayedValue)
        return;
    displayedValue = quantised;
    repaint();
}

void VectorSimpleTunerMeterV2::setOutlineColour(const juce::Colour& colour)
{
    outlineColour = colour;
}

void VectorSimpleTunerMeterV2::setBackgroundColour(const juce::Colour& colour)
{
    backgroundColour = colour;
}

void VectorSimpleTunerMeterV2::paint(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const int r = getHeight() / 2;
    const float d = displayedValue;

    g.setColour(backgroundColour);
    // JUCE limits the corner size to half the side, so passing the full height gives completely
    // round ends.
    g.fillRoundedRectangle(0.0f, 0.0f, w, h, h);
    g.setColour(outlineColour);
    g.drawRect(0.0f, 0.0f, w, h, 1.0f);

    // The needle's centre follows d but stays half the height away from both ends, so it never leaves the track.
    const float n = 0.95f * h;
    // At 200 by 20 pixels r is 10, so d = 0 puts the centre at 10, 0.5 at 100 and 1 at 190. The
    // outer max wins if the meter is too narrow for both limits.
    const float centreX = std::max(std::min(w * d, static_cast<float>(getWidth() - r)), static_cast<float>(r));
    const juce::Rectangle<float> needle(centreX - n / 2.0f, h / 2.0f - n / 2.0f, n, n);
    const juce::Rectangle<float> centre(w / 2.0f - n / 2.0f, h / 2.0f - n / 2.0f, n, n);

    // The band is a share of the width but the ring's size follows the height. At height 20 the
    // ring is 19 wide: d = 0.54 lies 8 pixels off centre at width 200 and counts as touching, but
    // 40 pixels off at width 1000 and does not.
    const bool touchesRing = n > 0.0f && std::abs(needle.getX() - centre.getX()) < n;
    g.setColour(d > 0.45f && d < 0.55f && touchesRing ? inTuneColour : needleColour);
    g.fillEllipse(needle);

    g.setColour(juce::Colours::white);
    g.drawEllipse(centre, 1.0f);
}
