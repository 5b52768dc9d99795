#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A title-bar button of a document window drawn in the product's style: the window's widget background, a hover
    plate and a white shape. Message thread. */
class ZelvikLookAndFeelImplDocumentWindowButton : public juce::Button
{
public:
    /** A button named `name` drawing `normalShape` (or `toggledShape` while toggled on) in `shapeColour`, with a
        `hoverColour` plate while highlighted. The shapes are scaled to fit; allocates. */
    ZelvikLookAndFeelImplDocumentWindowButton(const juce::String& name, juce::Colour shapeColour,
                                              juce::Colour hoverColour, const juce::Path& normalShape,
                                              const juce::Path& toggledShape);

    void paintButton(juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    juce::Colour shapeColour;
    juce::Colour hoverColour;
    juce::Path normalShape;
    juce::Path toggledShape;
};
