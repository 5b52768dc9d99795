#include "ui/toolkit/DisplayImage.h"

#include "ui/toolkit/FilmStripControls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

constexpr int frameSize = 64;
constexpr int numFrames = 8;

/** A knob's film strip as the art draws them: on a transparent ground, an opaque grey disc with a soft edge and a
    light pointer whose angle moves with the frame, so that neighbouring frames differ only round the pointer. */
juce::Image knobStrip()
{
    juce::Image strip(juce::Image::ARGB, frameSize, frameSize * numFrames, true);
    juce::Graphics g(strip);
    for (int frame = 0; frame < numFrames; ++frame) {
        const float top = static_cast<float>(frame * frameSize);
        const juce::Rectangle<float> disc(6.0f, top + 6.0f, frameSize - 12.0f, frameSize - 12.0f);
        g.setColour(juce::Colour(0xff3a4450));
        g.fillEllipse(disc);
        g.setColour(juce::Colour(0xff9aa4b0));
        g.drawEllipse(disc.reduced(2.0f), 3.0f);
        const float angle = -2.4f + 4.8f * static_cast<float>(frame) / (numFrames - 1);
        const juce::Point<float> centre = disc.getCentre();
        g.setColour(juce::Colours::white);
        g.drawLine({centre, centre + juce::Point<float>(std::sin(angle), -std::cos(angle)) * 22.0f}, 5.0f);
    }
    return strip;
}

/** Frame `frame` of `strip` shrunk to half its size by averaging each 2 x 2 block of (premultiplied) pixels: the
    exact reference of a 2:1 reduction. */
juce::Image halfOfFrame(const juce::Image& strip, int frame)
{
    const int half = frameSize / 2;
    juce::Image result(juce::Image::ARGB, half, half, true);
    const juce::Image::BitmapData from(strip, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData to(result, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < half; ++y)
        for (int x = 0; x < half; ++x) {
            int sums[4] = {};
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const auto* p = reinterpret_cast<const juce::PixelARGB*>(
                        from.getPixelPointer(2 * x + dx, frame * frameSize + 2 * y + dy));
                    sums[0] += p->getAlpha();
                    sums[1] += p->getRed();
                    sums[2] += p->getGreen();
                    sums[3] += p->getBlue();
                }
            auto* q = reinterpret_cast<juce::PixelARGB*>(to.getPixelPointer(x, y));
            q->setARGB(static_cast<juce::uint8>((sums[0] + 2) / 4), static_cast<juce::uint8>((sums[1] + 2) / 4),
                       static_cast<juce::uint8>((sums[2] + 2) / 4), static_cast<juce::uint8>((sums[3] + 2) / 4));
        }
    return result;
}

/** `picture` drawn over black, as a window shows it. */
juce::Image overBlack(const juce::Image& picture)
{
    juce::Image result(juce::Image::RGB, picture.getWidth(), picture.getHeight(), true);
    juce::Graphics g(result);
    g.fillAll(juce::Colours::black);
    g.drawImageAt(picture, 0, 0);
    return result;
}

/** The mean and the largest difference of the colour channels of two pictures of one size. */
std::pair<double, int> differences(const juce::Image& a, const juce::Image& b)
{
    double sum = 0.0;
    int largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x) {
            const juce::Colour p = a.getPixelAt(x, y);
            const juce::Colour q = b.getPixelAt(x, y);
            for (const int d : {p.getRed() - q.getRed(), p.getGreen() - q.getGreen(), p.getBlue() - q.getBlue()}) {
                sum += std::abs(d);
                largest = std::max(largest, std::abs(d));
            }
        }
    return {sum / (3.0 * a.getWidth() * a.getHeight()), largest};
}

bool holds(int width, int height)
{
    const std::vector<std::pair<int, int>> sizes = DisplayImage::getSizesHeld();
    return std::find(sizes.begin(), sizes.end(), std::make_pair(width, height)) != sizes.end();
}

/** A knob at its strip's size, shown through the transform `scale` inside a black panel at the origin. */
struct ShownKnob
{
    explicit ShownKnob(const juce::Image& strip, float scale) : knob(strip, numFrames, false, {})
    {
        panel.setOpaque(true);
        panel.addAndMakeVisible(knob);
        knob.setTopLeftPosition(0, 0);
        knob.setTransform(juce::AffineTransform::scale(scale));
        const int shown = static_cast<int>(std::lround(frameSize * scale));
        panel.setSize(shown, shown);
    }

    /** What the panel shows with the knob on frame `frame`, rendered at `displayScale` device pixels per pixel. */
    juce::Image shows(int frame, float displayScale = 1.0f)
    {
        knob.setValue((frame + 0.5) / numFrames, juce::dontSendNotification);
        return panel.createComponentSnapshot(panel.getLocalBounds(), true, displayScale);
    }

    struct BlackPanel : juce::Component
    {
        void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::black); }
    };
    BlackPanel panel;
    FilmStripKnob knob;
};

} // namespace

TEST(DisplayImageTest, AKnobShownAtHalfItsStripHoldsItsStripAtTheShownSizeAndShowsTheSamePicture)
{
    const juce::Image strip = knobStrip();
    ShownKnob shown(strip, 0.5f);
    for (int frame = 0; frame < numFrames; ++frame) {
        SCOPED_TRACE(frame);
        const juce::Image picture = shown.shows(frame);
        ASSERT_EQ(picture.getWidth(), frameSize / 2);
        // A strip of every frame at 32 x 32, and nothing at the strip's own size.
        EXPECT_TRUE(holds(frameSize / 2, numFrames * frameSize / 2));

        const auto [mean, largest] = differences(picture, overBlack(halfOfFrame(strip, frame)));
        EXPECT_LT(mean, 2.0);
        EXPECT_LT(largest, 48) << "the soft edges may ring a little, never a wrong frame's pointer";
        // The tolerance tells frames apart: a neighbouring frame is far further off.
        const int other = frame == 0 ? 1 : frame - 1;
        EXPECT_GT(differences(picture, overBlack(halfOfFrame(strip, other))).first, 3.0 * mean + 2.0);
    }
}

TEST(DisplayImageTest, AKnobOnADisplayOfScaleTwoDrawsItsStripItselfAndHoldsNoCopy)
{
    const juce::Image strip = knobStrip();
    ShownKnob shown(strip, 0.5f);
    const juce::Image picture = shown.shows(3, 2.0f);
    ASSERT_EQ(picture.getWidth(), frameSize);
    EXPECT_FALSE(holds(frameSize / 2, numFrames * frameSize / 2));
    EXPECT_FALSE(holds(frameSize, numFrames * frameSize));
    // The 2x art at its own density: within the rounding of drawing it through two scales.
    const auto [mean, largest] = differences(picture, overBlack(strip.getClippedImage({0, 3 * frameSize, 64, 64})));
    EXPECT_LT(mean, 1.0);
    EXPECT_LT(largest, 40);
}

TEST(DisplayImageTest, HoldersOfOneSourceAndSizeShareOneCopyAndASizeChangeReleasesTheOldOne)
{
    const juce::Image strip = knobStrip();
    ShownKnob first(strip, 0.5f);
    ShownKnob second(strip, 0.5f);
    const size_t before = DisplayImage::getSizesHeld().size();
    first.shows(2);
    second.shows(5);
    EXPECT_EQ(DisplayImage::getSizesHeld().size(), before + 1) << "two knobs of one strip at one size share a copy";

    // The first window grows: its knob takes the new size; the old one stays while the second holds it.
    first.knob.setTransform(juce::AffineTransform::scale(0.75f));
    first.shows(2);
    EXPECT_TRUE(holds(48, 48 * numFrames));
    EXPECT_TRUE(holds(32, 32 * numFrames));
    second.knob.setTransform(juce::AffineTransform::scale(0.75f));
    second.shows(5);
    EXPECT_TRUE(holds(48, 48 * numFrames));
    EXPECT_FALSE(holds(32, 32 * numFrames)) << "no holder is left at the old size";
}

TEST(DisplayImageTest, APictureDrawnSmallerThanItIsIsHeldAtItsDevicePixelsOnlyWhileHeld)
{
    juce::Image picture(juce::Image::ARGB, 300, 200, true);
    {
        juce::Graphics g(picture);
        g.setGradientFill(
            juce::ColourGradient(juce::Colours::red, 0.0f, 0.0f, juce::Colours::blue, 300.0f, 200.0f, false));
        g.fillAll();
    }
    const auto drawnAt = [&picture](DisplayImage& holder, int width, int height, float displayScale) {
        juce::Image target(juce::Image::ARGB, static_cast<int>(width * displayScale),
                           static_cast<int>(height * displayScale), true);
        juce::Graphics g(target);
        g.addTransform(juce::AffineTransform::scale(displayScale));
        drawAtDisplaySize(g, holder, picture,
                          juce::Rectangle<float>(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)),
                          juce::RectanglePlacement::stretchToFit);
        return target;
    };
    {
        DisplayImage holder;
        const juce::Image shown = drawnAt(holder, 150, 100, 1.0f);
        EXPECT_TRUE(holds(150, 100));
        // Resampled, the gradient is the same gradient.
        const juce::Image reference = picture.rescaled(150, 100, juce::Graphics::highResamplingQuality);
        EXPECT_LT(differences(shown, reference).second, 4);

        drawnAt(holder, 120, 80, 1.0f);
        EXPECT_TRUE(holds(120, 80));
        EXPECT_FALSE(holds(150, 100)) << "a new size lets go of the last one";
        // Drawn at 150 x 100 on a display of scale 2, the picture covers more pixels than it has.
        drawnAt(holder, 150, 100, 2.0f);
        EXPECT_FALSE(holds(120, 80));
        EXPECT_FALSE(holds(300, 200));
        drawnAt(holder, 150, 100, 1.0f);
    }
    EXPECT_FALSE(holds(150, 100)) << "the copy goes with its last holder";
}
