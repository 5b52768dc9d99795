/*
 * Checks where IconButton places its picture, which scales it accepts, when it asks for a repaint
 * and that a null picture adds nothing to the button. Placement and painting are judged from
 * snapshots, repaint requests from a counter installed as the button's cached image.
 */
#include "ui/toolkit/IconButton.h"

#include "ui/toolkit/tests/ToolkitTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Counts the repaint requests of the component it is installed on: JUCE hands every request of a visible component
// to its cached image first, synchronously, so nothing depends on when a window system delivers the paint.
struct RepaintRequestCounter : juce::CachedComponentImage
{
    void paint(juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++requests;
        // Returning true lets JUCE carry on with the repaint; false would stop it here.
        return true;
    }
    bool invalidate(const juce::Rectangle<int>&) override
    {
        ++requests;
        return true;
    }
    void releaseResources() override {}
    int requests = 0;
};

juce::Image solid(int width, int height, juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    image.clear(image.getBounds(), colour);
    return image;
}

juce::Image paint(IconButton& button)
{
    return button.createComponentSnapshot(button.getLocalBounds(), false);
}

TEST(IconButtonTest, ScaledIconFitsCentredBox)
{
    IconButton button("");
    button.setSize(80, 40);
    button.setColour(juce::TextButton::buttonColourId, juce::Colours::black);
    button.setIcon(solid(10, 10, juce::Colours::red), 0.75f);
    // The box is 0.75 of each side, centred: 60 x 30, with margins of 10 and 5.
    EXPECT_EQ(button.getIconBox(), juce::Rectangle<float>(10.0f, 5.0f, 60.0f, 30.0f));
    const juce::Image snapshot = paint(button);
    // A square picture in a 60 x 30 box is fitted to 30 x 30 at (25, 5).
    EXPECT_EQ(snapshot.getPixelAt(40, 20), juce::Colours::red);
    EXPECT_EQ(snapshot.getPixelAt(26, 6), juce::Colours::red);
    // This point is inside the icon box but left of the fitted picture, so a stretched picture
    // would fail here.
    EXPECT_NE(snapshot.getPixelAt(23, 20), juce::Colours::red);
    EXPECT_NE(snapshot.getPixelAt(40, 3), juce::Colours::red);
}

TEST(IconButtonTest, NegativeScaleIgnored)
{
    IconButton button(solid(10, 10, juce::Colours::red), 0.5f, "");
    EXPECT_EQ(button.getWidth(), 10);
    button.setIconScale(-1.0f);
    EXPECT_FLOAT_EQ(button.getIconScale(), 0.5f);
    // The new picture is taken although its scale is refused, so the old scale of 0.5 stays.
    button.setIcon(solid(10, 10, juce::Colours::blue), -2.0f);
    EXPECT_FLOAT_EQ(button.getIconScale(), 0.5f);
    EXPECT_EQ(button.getIcon().getPixelAt(0, 0), juce::Colours::blue);
}

TEST(IconButtonTest, OnlyValidScaleRequestsRepaint)
{
    IconButton button("");
    button.setBounds(0, 0, 50, 50);
    // JUCE drops repaint requests of an invisible component before they reach the counter.
    button.setVisible(true);
    auto* counter = new RepaintRequestCounter;
    // The button takes ownership of the counter. Setting nullptr at the end deletes it, so it must
    // not be read after that.
    button.setCachedComponentImage(counter);
    const int before = counter->requests;
    button.setIconScale(-1.0f);
    EXPECT_EQ(counter->requests, before);
    button.setIconScale(0.5f);
    EXPECT_EQ(counter->requests, before + 1);
    button.setCachedComponentImage(nullptr);
}

TEST(IconButtonTest, NullIconPaintsOnlyButton)
{
    IconButton withIcon("");
    IconButton without("");
    for (IconButton* button : {&withIcon, &without}) {
        button->setSize(40, 40);
        button->setColour(juce::TextButton::buttonColourId, juce::Colours::black);
    }
    // The scale is a valid one, so the null picture alone must keep the icon from being drawn.
    without.setIcon(juce::Image(), 0.75f);
    const juce::Image plain = paint(without);
    IconButton reference("");
    reference.setSize(40, 40);
    reference.setColour(juce::TextButton::buttonColourId, juce::Colours::black);
    const juce::Image expected = paint(reference);
    for (int y = 0; y < 40; y += 5)
        for (int x = 0; x < 40; x += 5)
            EXPECT_EQ(plain.getPixelAt(x, y), expected.getPixelAt(x, y)) << x << "," << y;
}

} // namespace
