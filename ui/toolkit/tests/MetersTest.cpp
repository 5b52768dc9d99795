/*
 * Tests two meters that round their value to a fixed number of steps, by reading the displayed
 * value, the pixels of a snapshot and the repaints they ask for. The vertical meter repaints just
 * the strip its edge moved across; the tuner meter repaints as a whole, and only when its step
 * changes. Repaints are caught by a recorder installed as the component's cached image, which the
 * component owns from then on. Pixel tests paint into an image at scale 1, so pixel and component
 * coordinates agree.
 */
#include "ui/toolkit/VectorSimpleTunerMeterV2.h"
#include "ui/toolkit/VectorVerticalMeter.h"

#include "ui/toolkit/tests/ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

const juce::Colour fill(0xFF959595);
const juce::Colour background(0xFF333333);
// Pure red: the pixel count below recognises faint edge pixels of the needle by green and blue
// being 0.
const juce::Colour needle(0xFFFF0000);

/** Records the areas a component asks to repaint, as they are asked (it stands in for the component's image
    cache, which JUCE tells of every repaint). */
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    void paint(juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++wholeRepaints;
        // Returning false ends the repaint here, so it is not passed on to a parent or window.
        return false;
    }
    bool invalidate(const juce::Rectangle<int>& area) override
    {
        areas.push_back(area);
        return false;
    }
    void releaseResources() override {}

    std::vector<juce::Rectangle<int>> areas;
    int wholeRepaints = 0;
};

juce::Image snapshot(juce::Component& component)
{
    return component.createComponentSnapshot(component.getLocalBounds(), true, 1.0f);
}

struct QuantisationRow
{
    const char* name;
    float value;
    double expected;
};

class VerticalMeterQuantisationTest : public ::testing::TestWithParam<QuantisationRow>
{};

TEST_P(VerticalMeterQuantisationTest, ShowsTheValueInSteps)
{
    VectorVerticalMeter meter(fill, background, 48, "meter");
    // With 48 steps, 0.01 is 0.48 of a step and rounds to 0, while 0.011 is 0.528 and rounds to 1
    // / 48. Values outside 0 to 1, infinity included, end at the limits, and not-a-number shows as
    // 0.
    meter.setValue(GetParam().value);
    EXPECT_DOUBLE_EQ(meter.getDisplayedValue(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Values, VerticalMeterQuantisationTest,
                         ::testing::Values(QuantisationRow{"BelowHalfAStep", 0.01f, 0.0},
                                           QuantisationRow{"AboveHalfAStep", 0.011f, 1.0 / 48.0},
                                           QuantisationRow{"Middle", 0.5f, 0.5},
                                           QuantisationRow{"Negative", -0.5f, 0.0},
                                           QuantisationRow{"AboveOne", 1.5f, 1.0},
                                           QuantisationRow{"Infinite", std::numeric_limits<float>::infinity(), 1.0},
                                           QuantisationRow{"NotANumber", std::nanf(""), 0.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VerticalMeterTest, RepaintsOnlyTheStripBetweenOldAndNewEdge)
{
    VectorVerticalMeter meter(fill, background, 48, "meter");
    meter.setSize(24, 96);
    // JUCE passes repaints of a hidden component to nobody, so the recorder would stay empty.
    meter.setVisible(true);
    auto* recorder = new RepaintRecorder;
    // The meter takes ownership of the recorder; the raw pointer is good until the image is
    // replaced at the end.
    meter.setCachedComponentImage(recorder);
    // Installing the image causes a whole repaint of its own, which must not count.
    recorder->wholeRepaints = 0;

    struct Step
    {
        float value;
        std::vector<juce::Rectangle<int>> expected;
    };
    // 0.25 is 12 of 48 steps, its edge at 72; the strip reaches half a pixel past both edges, its ends rounded to
    // the nearest pixel, halves to even.
    const Step steps[] = {{0.25f, {{0, 72, 24, 24}}}, // from 0: 71.5 to 96.5
                          {0.25f, {}},
                          {0.251f, {}},               // the same step
                          {0.5f, {{0, 48, 24, 24}}},  // 47.5 to 72.5
                          {0.01f, {{0, 48, 24, 48}}}, // back to 0: 47.5 to 96.5
                          {-1.0f, {}}};
    // The steps build on each other: each expected strip starts at the edge the previous value
    // left.
    for (const Step& step : steps) {
        recorder->areas.clear();
        meter.setValue(step.value);
        EXPECT_EQ(recorder->areas, step.expected) << step.value;
    }
    EXPECT_EQ(recorder->wholeRepaints, 0);
    // The value is kept as it was set; only the displayed one is limited and rounded.
    EXPECT_FLOAT_EQ(static_cast<float>(meter.getValue()), -1.0f);
    // Deletes the recorder, so this has to follow the last check that reads it.
    meter.setCachedComponentImage(nullptr);
}

TEST(VerticalMeterTest, IsOpaqueOnlyWithTwoOpaqueColours)
{
    struct Row
    {
        juce::Colour fillColour;
        juce::Colour backgroundColour;
        bool opaque;
    };
    for (const Row& row : {Row{fill, background, true}, Row{fill.withAlpha(0.5f), background, false},
                           Row{fill, background.withAlpha(0.99f), false},
                           Row{juce::Colours::transparentBlack, juce::Colours::transparentBlack, false}}) {
        VectorVerticalMeter meter(row.fillColour, row.backgroundColour, 48, {});
        // An opaque component promises JUCE to cover its whole area, and what lies behind it is
        // not painted. One colour with an alpha just below 1 is enough to break that promise.
        EXPECT_EQ(meter.isOpaque(), row.opaque) << row.fillColour.toString() << " " << row.backgroundColour.toString();
    }
}

TEST(VerticalMeterTest, FillEdgeIsPaintedAtOneMinusTheValueOfTheHeight)
{
    struct Row
    {
        float value;
        int edge;
    };
    for (const Row& row : {Row{0.0f, 96}, Row{0.25f, 72}, Row{0.5f, 48}, Row{1.0f, 0}}) {
        VectorVerticalMeter meter(fill, background, 48, {});
        meter.setSize(10, 96);
        meter.setValue(row.value);
        const juce::Image image = snapshot(meter);
        // A full meter has no background row and an empty one no fill row, so each side is checked
        // only where it exists. For 0.25 the edge is 96 * 0.75 = 72: row 71 is background, row 72
        // fill.
        if (row.edge > 0) {
            EXPECT_EQ(image.getPixelAt(5, 0), background) << row.value;
            EXPECT_EQ(image.getPixelAt(5, row.edge - 1), background) << row.value;
        }
        if (row.edge < 96) {
            EXPECT_EQ(image.getPixelAt(5, row.edge), fill) << row.value;
            EXPECT_EQ(image.getPixelAt(5, 95), fill) << row.value;
        }
    }
}

// Tuning meter -------------------------------------------------------------------------------------------------

/** The meter painted on its own at `width` x `height` showing `value`. */
juce::Image tunerImage(VectorSimpleTunerMeterV2& meter, int width, int height, float value)
{
    meter.setSize(width, height);
    meter.setValue(value);
    return snapshot(meter);
}

bool near(juce::Colour a, juce::Colour b)
{
    // The tolerance of 8 per channel allows for blending at edges. The alpha limit applies to `a`
    // alone and keeps transparent pixels, whose colour channels are 0, from passing as black.
    return std::abs(a.getRed() - b.getRed()) <= 8 && std::abs(a.getGreen() - b.getGreen()) <= 8 &&
           std::abs(a.getBlue() - b.getBlue()) <= 8 && a.getAlpha() > 200;
}

/** The centre of the run of pixels near `colour` on row `y`, or -1. */
float runCentre(const juce::Image& image, int y, juce::Colour colour)
{
    int left = -1, right = -1;
    for (int x = 0; x < image.getWidth(); ++x)
        if (near(image.getPixelAt(x, y), colour)) {
            if (left < 0)
                left = x;
            right = x;
        }
    // The 1 accounts for the width of the last pixel: a run from 0 to 19 has its centre at 10.
    // Pixels between the two ends are not checked, so a line crossing the needle does no harm.
    return left < 0 ? -1.0f : 0.5f * static_cast<float>(left + right + 1);
}

struct NeedleRow
{
    const char* name;
    int width;
    int height;
    float value;
    bool inTune;
};

class TunerNeedleColourTest : public ::testing::TestWithParam<NeedleRow>
{};

TEST_P(TunerNeedleColourTest, IsGreenOnlyInTheBandWhileTouchingTheRing)
{
    const NeedleRow& row = GetParam();
    VectorSimpleTunerMeterV2 meter(needle, 400, {});
    const juce::Image image = tunerImage(meter, row.width, row.height, row.value);
    const int x = juce::roundToInt(static_cast<float>(row.width) * row.value);
    // A point inside the needle, clear of the white ring line.
    const juce::Colour pixel = image.getPixelAt(x + row.height / 5, row.height / 2);
    EXPECT_TRUE(near(pixel, row.inTune ? VectorSimpleTunerMeterV2::getInTuneColour() : needle)) << pixel.toString();
}

// On the 200 x 20 meter 0.46 and 0.44 lie 8 and 12 pixels from the middle, both near enough to
// overlap the ring, so the band alone decides. At 400 x 10 the same 0.46 is 16 pixels away, more
// than the height, and the needle stays red although it is in the band.
INSTANTIATE_TEST_SUITE_P(Positions, TunerNeedleColourTest,
                         ::testing::Values(NeedleRow{"InTune", 200, 20, 0.5f, true},
                                           NeedleRow{"JustInsideTheBand", 200, 20, 0.46f, true},
                                           NeedleRow{"LowOverlapping", 200, 20, 0.44f, false},
                                           NeedleRow{"HighOverlapping", 200, 20, 0.56f, false},
                                           NeedleRow{"InTheBandButOffTheRing", 400, 10, 0.46f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TunerMeterTest, NeedleCentreStopsHalfTheHeightFromTheEnds)
{
    for (float value : {0.0f, 1.0f}) {
        VectorSimpleTunerMeterV2 meter(needle, 400, {});
        meter.setBackgroundColour(juce::Colours::transparentBlack);
        meter.setOutlineColour(juce::Colours::transparentBlack);
        const juce::Image image = tunerImage(meter, 200, 20, value);
        // On a meter 20 high the centre runs from 10 to 190, not from 0 to 200, so the needle is
        // never cut off.
        EXPECT_NEAR(runCentre(image, 10, needle), value == 0.0f ? 10.0f : 190.0f, 1.0f) << value;
    }
}

TEST(TunerMeterTest, TransparentColoursLeaveOnlyNeedleAndWhiteRing)
{
    VectorSimpleTunerMeterV2 meter(needle, 400, {});
    meter.setBackgroundColour(juce::Colours::transparentBlack);
    meter.setOutlineColour(juce::Colours::transparentBlack);
    // At 0.1 the needle is near x = 20, well clear of the ring around x = 100, so the two colours
    // do not mix.
    const juce::Image image = tunerImage(meter, 200, 20, 0.1f);
    int other = 0, white = 0, red = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x) {
            const juce::Colour c = image.getPixelAt(x, y);
            if (c.getAlpha() == 0)
                continue;
            // The second condition takes in needle pixels of any strength, which near() would
            // refuse for their low alpha. Grey pixels count as ring only within 11 pixels of the
            // middle; anything else would be background or outline still being painted.
            if (near(c, needle) || (c.getGreen() == 0 && c.getBlue() == 0))
                ++red;
            else if (c.getRed() == c.getGreen() && c.getGreen() == c.getBlue() && x >= 89 && x <= 111)
                ++white;
            else
                ++other;
        }
    EXPECT_GT(red, 100);
    EXPECT_GT(white, 20);
    EXPECT_EQ(other, 0);
}

TEST(TunerMeterTest, NewOutlineAndBackgroundColoursShowAtTheNextPaint)
{
    VectorSimpleTunerMeterV2 meter(needle, 400, {});
    const juce::Image before = tunerImage(meter, 200, 20, 0.0f);
    // Row 0 lies on the outline and row 10 in the background. Column 60 is clear of the needle at
    // the left end and of the ring in the middle.
    EXPECT_EQ(before.getPixelAt(60, 0), juce::Colours::white);
    EXPECT_EQ(before.getPixelAt(60, 10), juce::Colours::black);

    meter.setOutlineColour(juce::Colours::yellow);
    meter.setBackgroundColour(juce::Colours::blue);
    // Taken without setting size or value again, so the colours alone must bring the change.
    const juce::Image after = snapshot(meter);
    EXPECT_EQ(after.getPixelAt(60, 0), juce::Colours::yellow);
    EXPECT_EQ(after.getPixelAt(60, 10), juce::Colours::blue);
}

TEST(TunerMeterTest, OnlyANewStepRepaintsTheWholeMeter)
{
    VectorSimpleTunerMeterV2 meter(needle, 100, {});
    meter.setSize(200, 20);
    meter.setVisible(true);
    auto* recorder = new RepaintRecorder;
    meter.setCachedComponentImage(recorder);
    recorder->wholeRepaints = 0;
    struct Step
    {
        float value;
        float shown;
        // The total so far, not the number for this step; unlike the strips of the vertical meter
        // it is not cleared between steps.
        int repaints;
    };
    // With 100 steps, 0.504 rounds to 50 and asks for nothing, while 0.506 rounds to 51 and
    // repaints. Going from 2.0 to 1.5 stays at the limit 1.0, so the count remains 3.
    for (const Step& step : {Step{0.5f, 0.5f, 1}, Step{0.504f, 0.5f, 1}, Step{0.506f, 0.51f, 2}, Step{2.0f, 1.0f, 3},
                             Step{1.5f, 1.0f, 3}, Step{-0.1f, 0.0f, 4}}) {
        meter.setValue(step.value);
        EXPECT_FLOAT_EQ(meter.getDisplayedValue(), step.shown) << step.value;
        EXPECT_EQ(recorder->wholeRepaints, step.repaints) << step.value;
    }
    EXPECT_TRUE(recorder->areas.empty());
    meter.setCachedComponentImage(nullptr);
}

} // namespace
