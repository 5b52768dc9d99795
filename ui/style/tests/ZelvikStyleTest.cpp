#include "ui/style/ZelvikStyle.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// `text` drawn white on black in the seven-segment typeface at a fixed place.
juce::Image drawn(const juce::String& text)
{
    juce::Image image(juce::Image::ARGB, 200, 200, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    g.fillAll(juce::Colours::black);
    g.setColour(juce::Colours::white);
    g.setFont(ZelvikStyle::fontOn(ZelvikStyle::alarmClock(), 150.0f));
    g.drawText(text, image.getBounds(), juce::Justification::centredLeft, false);
    return image;
}

juce::Rectangle<int> inkBounds(const juce::Image& image)
{
    int left = image.getWidth(), right = 0, top = image.getHeight(), bottom = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getBrightness() > 0.5f) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return {left, top, right - left + 1, bottom - top + 1};
}

// Whether the top, middle and bottom segments of `text` are lit, judged inside the box of the digit 8, whose seven
// segments are all lit: a horizontal segment lights the middle third of the box's width at its height.
struct Segments
{
    bool top = false;
    bool middle = false;
    bool bottom = false;
};

Segments segmentsOf(const juce::String& text)
{
    const juce::Rectangle<int> box = inkBounds(drawn("8"));
    const juce::Image image = drawn(text);
    const auto lit = [&](int fromY, int toY) {
        for (int y = fromY; y < toY; ++y)
            for (int x = box.getX() + box.getWidth() / 3; x < box.getRight() - box.getWidth() / 3; ++x)
                if (image.getPixelAt(x, y).getBrightness() > 0.5f)
                    return true;
        return false;
    };
    const int band = box.getHeight() / 10;
    return {lit(box.getY(), box.getY() + band), lit(box.getCentreY() - band / 2, box.getCentreY() + band / 2),
            lit(box.getBottom() - band, box.getBottom())};
}

// The tuner shows the note C with no signal: it must read as a capital, its top and bottom segments lit and its
// middle one dark, while the rest of the face is unchanged (the 8 keeps all its segments, the E its middle).
TEST(ZelvikStyleTest, SevenSegmentTypefaceDrawsACapitalC)
{
    const Segments capital = segmentsOf("C");
    EXPECT_TRUE(capital.top);
    EXPECT_FALSE(capital.middle);
    EXPECT_TRUE(capital.bottom);
    const Segments e = segmentsOf("E");
    EXPECT_TRUE(e.top && e.middle && e.bottom);
    // A small c lights its middle segment and not its top one: the check tells the two apart.
    const Segments small = segmentsOf("c");
    EXPECT_FALSE(small.top);
    EXPECT_TRUE(small.middle);
}

} // namespace
