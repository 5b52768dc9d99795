/*
 * Paints a meter that fills from the bottom while keeping repaints small. setValue snaps the new
 * value, compares it with the one on show and invalidates only the band between the two fill
 * edges; paint later redraws from displayedValue, clipped by JUCE to that band.
 */
#include "ui/toolkit/VectorVerticalMeter.h"

#include <algorithm>
#include <cmath>

VectorVerticalMeter::VectorVerticalMeter(const juce::Colour& fill, const juce::Colour& background, int steps,
                                         const juce::String& name)
    : juce::Component(name), fillColour(fill), backgroundColour(background), range(0.0, 1.0, 1.0 / std::max(1, steps))
{
    // JUCE does not paint what lies behind an opaque component, so this may be set only if both
    // fills hide it completely.
    setOpaque(fillColour.isOpaque() && backgroundColour.isOpaque());
}

VectorVerticalMeter::~VectorVerticalMeter() = default;

void VectorVerticalMeter::setValue(float newValue)
{
    value = newValue;
    // A NaN would otherwise stick: it compares unequal to everything.
    const double quantised = std::isnan(newValue) ? 0.0 : range.snapToLegalValue(static_cast<double>(newValue));
    if (quantised == displayedValue)
        return;

    const double h = getHeight();
    // Half a pixel either side of the strip covers the antialiased edge rows of both fills.
    const double top = (1.0 - std::max(displayedValue, quantised)) * h - 0.5;
    // At height 100, going from 0.25 to 0.5 gives a top of 49.5 and a height of 26, so the strip
    // runs from 49.5 to 75.5.
    const double height = std::max(0.0, std::abs(quantised - displayedValue) * h + 1.0);
    // Assigned only now, because the strip above is measured from the old value.
    displayedValue = quantised;

    const int y = juce::roundToInt(top);
    // The bottom edge is rounded by itself and y subtracted, so the errors of a rounded top and a
    // rounded height cannot add up.
    repaint(0, y, std::max(0, getWidth()), juce::roundToInt(top + height) - y);
}

void VectorVerticalMeter::paint(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float d = static_cast<float>(displayedValue);
    const float edge = (1.0f - d) * h;
    // The two fills meet at edge and together cover the full height; at 0 or 1 the empty one is
    // skipped.
    if (d < 1.0f) {
        g.setColour(backgroundColour);
        g.fillRect(0.0f, 0.0f, w, edge);
    }
    if (d > 0.0f) {
        g.setColour(fillColour);
        g.fillRect(0.0f, edge, w, d * h);
    }
}
