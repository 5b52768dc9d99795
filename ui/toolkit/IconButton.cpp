/*
 * Draws a picture over an ordinary text button and diverts configuration requests from the mouse
 * to a menu. The icon and its scale are the only state added; changing them through the setters
 * leads to a repaint, which fits the icon into a box computed from the current size.
 */
#include "ui/toolkit/IconButton.h"

IconButton::IconButton(const juce::String& name) : juce::TextButton(name) {}

IconButton::IconButton(juce::Image image, float scale, const juce::String& name)
    : juce::TextButton(name), icon(std::move(image)), iconScale(scale)
{
    setSize(icon.getWidth(), icon.getHeight());
}

IconButton::~IconButton() = default;

void IconButton::setIcon(juce::Image image, float scale)
{
    icon = std::move(image);
    setIconScale(scale);
}

void IconButton::setIconScale(float scale)
{
    if (scale < 0.0f)
        return;
    iconScale = scale;
    repaint();
}

juce::Rectangle<float> IconButton::getIconBox() const noexcept
{
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    // A 40 x 20 button at scale 0.75 gives a box of 30 x 15 at (5, 2.5).
    return {(width - iconScale * width) * 0.5f, (height - iconScale * height) * 0.5f, iconScale * width,
            iconScale * height};
}

void IconButton::paint(juce::Graphics& g)
{
    // The button's own look is painted first so that the icon lies on top.
    juce::Button::paint(g);
    if (icon.isValid())
        g.drawImage(icon, getIconBox(), juce::RectanglePlacement::centred, false);
}

void IconButton::mouseDown(const juce::MouseEvent& event)
{
    // The base class must not see a configuration gesture as a press, so all three mouse handlers
    // apply this test.
    if (!isConfigurationMenuRequest(event.mods))
        juce::TextButton::mouseDown(event);
}

void IconButton::mouseDrag(const juce::MouseEvent& event)
{
    if (!isConfigurationMenuRequest(event.mods))
        juce::TextButton::mouseDrag(event);
}

void IconButton::mouseUp(const juce::MouseEvent& event)
{
    if (isConfigurationMenuRequest(event.mods))
        showConfigurationMenu();
    else
        juce::TextButton::mouseUp(event);
}
