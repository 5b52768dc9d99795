/*
 * Paints a window button in layers, back to front: an opaque-or-scheme background, a hover fill,
 * then one of two paths picked by the toggle state. The background is looked up at each paint, so
 * a changed colour scheme shows at the next repaint.
 */
#include "ui/toolkit/ZelvikLookAndFeelImplDocumentWindowButton.h"

ZelvikLookAndFeelImplDocumentWindowButton::ZelvikLookAndFeelImplDocumentWindowButton(const juce::String& name,
                                                                                     juce::Colour shapeColourToUse,
                                                                                     juce::Colour hoverColourToUse,
                                                                                     const juce::Path& normal,
                                                                                     const juce::Path& toggled)
    : juce::Button(name), shapeColour(shapeColourToUse), hoverColour(hoverColourToUse), normalShape(normal),
      toggledShape(toggled)
{}

void ZelvikLookAndFeelImplDocumentWindowButton::paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                                                            bool shouldDrawButtonAsDown)
{
    // Grey remains when no resizable window encloses the button or that window's look-and-feel is
    // not V4-based.
    juce::Colour background = juce::Colours::grey;
    if (auto* window = findParentComponentOfClass<juce::ResizableWindow>())
        if (auto* v4 = dynamic_cast<juce::LookAndFeel_V4*>(&window->getLookAndFeel()))
            background = v4->getCurrentColourScheme().getUIColour(juce::LookAndFeel_V4::ColourScheme::widgetBackground);

    g.fillAll(background);

    // withAlpha replaces the colour's own alpha rather than scaling it; the colour reaches the
    // screen only if the button is highlighted.
    g.setColour((!isEnabled() || shouldDrawButtonAsDown) ? hoverColour.withAlpha(0.6f) : hoverColour);
    if (shouldDrawButtonAsHighlighted)
        g.fillAll();

    const juce::Path& shape = getToggleState() ? toggledShape : normalShape;
    const float side = static_cast<float>(getHeight());
    // Sized from the height alone: at height 30, 9 pixels come off each side, leaving a centred 12
    // x 12 square.
    const auto square = getLocalBounds().toFloat().withSizeKeepingCentre(side, side).reduced(0.3f * side);
    g.setColour(shapeColour);
    g.fillPath(shape, shape.getTransformToScaleToFit(square, true));
}
