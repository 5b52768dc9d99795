#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A horizontal tuning meter: a round needle moving along a pill-shaped track, with a white ring marking the
    centre. The needle turns the in-tune colour (lime green) inside the centre band while it still touches the ring.

    The shown value is the last value given, limited to 0..1 and quantised to a fixed number of steps; only a change
    of the quantised value repaints. Not opaque. Message thread only; allocates nothing after construction.
*/
class VectorSimpleTunerMeterV2 : public juce::Component
{
public:
    /** A meter named `name` of `steps` steps (at least 1) with that needle colour, a white outline, a black track
        and the value 0. */
    VectorSimpleTunerMeterV2(const juce::Colour& needleColour, int steps, const juce::String& name);
    ~VectorSimpleTunerMeterV2() override;

    /** Stores `value` (0.5 in tune) and repaints the whole meter when its quantised value changed. */
    void setValue(float value);
    /** Colour of the track's rectangular outline; shown from the next paint. */
    void setOutlineColour(const juce::Colour& colour);
    /** Colour of the track; shown from the next paint. */
    void setBackgroundColour(const juce::Colour& colour);

    /** The last value given to setValue. */
    float getValue() const noexcept { return value; }
    /** The quantised value painted, 0..1. */
    float getDisplayedValue() const noexcept { return displayedValue; }
    /** The needle's colour inside the centre band. */
    static juce::Colour getInTuneColour() { return juce::Colours::limegreen; }

    void paint(juce::Graphics& g) override;

private:
    float value = 0.0f;
    float displayedValue = 0.0f;
    juce::Colour needleColour;
    juce::Colour inTuneColour = juce::Colours::limegreen;
    juce::Colour outlineColour = juce::Colours::white;
    juce::Colour backgroundColour = juce::Colours::black;
    juce::NormalisableRange<float> range;
};
