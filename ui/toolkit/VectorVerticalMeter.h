#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A vertical bar meter that fills from the bottom, painted from two colours and a value (no images).

    The shown value is the last value given, limited to 0..1 and quantised to a fixed number of steps; a new value
    that quantises to the shown one repaints nothing, and any other repaints only the strip between the old and the
    new fill edge. The meter has no ballistics of its own: its caller smooths. Opaque exactly when both colours are.
    Message thread only; allocates nothing after construction.
*/
class VectorVerticalMeter : public juce::Component
{
public:
    /** A meter named `name` of `steps` steps (at least 1) showing 0; the owner sizes it. */
    VectorVerticalMeter(const juce::Colour& fillColour, const juce::Colour& backgroundColour, int steps,
                        const juce::String& name);
    ~VectorVerticalMeter() override;

    /** Stores `value` and shows it quantised, repainting the strip between the old and the new edge when the
        quantised value changed. */
    virtual void setValue(float value);

    /** The last value given to setValue. */
    double getValue() const noexcept { return value; }
    /** The quantised value painted, 0..1. */
    double getDisplayedValue() const noexcept { return displayedValue; }

    /** Background above the fill edge at (1 - d) of the height, the fill colour below. */
    void paint(juce::Graphics& g) override;

private:
    double value = 0.0;
    double displayedValue = 0.0;
    juce::Colour fillColour;
    juce::Colour backgroundColour;
    juce::NormalisableRange<double> range;
};
