/*
 * Checks which frame of a film strip each control shows for its value, toggle state or mouse
 * input, and how the strip is cut into frames. Most tests use greyStrip, whose frames have their
 * index as grey level, so shownLevel reads the drawn frame back from the picture. Values and
 * states are set without notification or through synthetic mouse events, and the tables give each
 * case its expected frame, states or size.
 */
#include "ui/toolkit/FilmStripControls.h"

#include "ui/toolkit/tests/ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ToolkitTesting;

namespace {

struct KnobFrameCase
{
    const char* name;
    bool reversed;
    int numSteps;
    double value;
    int expectedFrame;
};

class FilmStripKnobFrameTest : public ::testing::TestWithParam<KnobFrameCase>
{};

TEST_P(FilmStripKnobFrameTest, ValueShowsFrame)
{
    const KnobFrameCase& row = GetParam();
    FilmStripKnob knob(greyStrip(128), 128, row.reversed, {});
    knob.numSteps = row.numSteps;
    knob.setValue(row.value, juce::dontSendNotification);
    // The index and the drawn picture are checked separately, so a right index with a wrong source
    // area still fails.
    EXPECT_EQ(knob.getFrameIndex(), row.expectedFrame);
    EXPECT_EQ(shownLevel(knob), row.expectedFrame);
}

// Without steps the frame is value * 128 rounded down and held at 127; reversed, it is 127 minus
// that, so 0.5 gives 64 or 63. With four steps, 0.3 falls in the second, whose centre 0.375 gives
// frame 48. The first and last steps show the end frames 0 and 127, not their centres' frames 16
// and 112.
INSTANTIATE_TEST_SUITE_P(
    Rows, FilmStripKnobFrameTest,
    ::testing::Values(KnobFrameCase{"Minimum", false, 0, 0.0, 0}, KnobFrameCase{"Middle", false, 0, 0.5, 64},
                      KnobFrameCase{"Maximum", false, 0, 1.0, 127}, KnobFrameCase{"ReversedMinimum", true, 0, 0.0, 127},
                      KnobFrameCase{"ReversedMiddle", true, 0, 0.5, 63},
                      KnobFrameCase{"ReversedMaximum", true, 0, 1.0, 0}, KnobFrameCase{"StepCentre", false, 4, 0.3, 48},
                      KnobFrameCase{"FirstStep", false, 4, 0.1, 0}, KnobFrameCase{"LastStep", false, 4, 0.9, 127}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FilmStripMultiStateButtonTest, ClicksStepThroughStateCentresWritingOnce)
{
    FilmStripMultiStateButton button(greyStrip(3), 3, false, {});
    int writes = 0;
    button.onValueChange = [&writes] { ++writes; };
    // Three states have their centres at 1/6, 1/2 and 5/6. The button starts in the first state,
    // so one click gives 1/2 and the third wraps round to 1/6.
    const std::vector<double> expected{0.5, 5.0 / 6.0, 1.0 / 6.0};
    for (size_t i = 0; i < expected.size(); ++i) {
        click(button, juce::ModifierKeys::leftButtonModifier);
        EXPECT_NEAR(button.getValue(), expected[i], 1e-4) << "click " << i;
        EXPECT_EQ(writes, static_cast<int>(i) + 1);
    }
    EXPECT_EQ(shownLevel(button), 0);
}

TEST(FilmStripToggleButtonTest, PressedStateShowsOnlyWhileHeld)
{
    FilmStripToggleButton button(greyStrip(2), false, {});
    button.showPressedState = true;
    // A component starts out invisible, and a JUCE button takes on its pressed state only while
    // visible.
    button.setVisible(true);
    const juce::Point<float> centre = button.getLocalBounds().getCentre().toFloat();
    EXPECT_EQ(shownLevel(button), 0);
    button.mouseDown(mouseEvent(button, juce::ModifierKeys::leftButtonModifier, centre, centre));
    EXPECT_EQ(shownLevel(button), 1);
    EXPECT_FALSE(button.getToggleState());
    // The release switches the toggle state on, yet frame 0 returns: with showPressedState the
    // frame follows the press, not the toggle state.
    button.mouseUp(mouseEvent(button, juce::ModifierKeys::leftButtonModifier, centre, centre));
    EXPECT_EQ(shownLevel(button), 0);
    EXPECT_TRUE(button.getToggleState());
}

TEST(FilmStripToggleButtonTest, ToggleStateShowsFrameUnlessReversed)
{
    FilmStripToggleButton plain(greyStrip(2), false, {});
    FilmStripToggleButton reversed(greyStrip(2), true, {});
    plain.setToggleState(true, juce::dontSendNotification);
    reversed.setToggleState(true, juce::dontSendNotification);
    EXPECT_EQ(shownLevel(plain), 1);
    EXPECT_EQ(shownLevel(reversed), 0);
}

struct WheelCase
{
    const char* name;
    float threshold;
    std::vector<bool> expectedStates;
};

class FilmStripToggleWheelTest : public ::testing::TestWithParam<WheelCase>
{};

TEST_P(FilmStripToggleWheelTest, WheelSwitchesAtThreshold)
{
    const WheelCase& row = GetParam();
    FilmStripToggleButton button(greyStrip(2), false, {});
    button.setWheelThreshold(row.threshold);
    // The braces set the other wheel fields to zero or false, so deltaY alone drives the button.
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = 0.5f;
    const juce::Point<float> centre = button.getLocalBounds().getCentre().toFloat();
    for (size_t i = 0; i < row.expectedStates.size(); ++i) {
        button.mouseWheelMove(mouseEvent(button, juce::ModifierKeys(), centre, centre), wheel);
        EXPECT_EQ(button.getToggleState(), row.expectedStates[i]) << "step " << i;
    }
}

// Each event moves the wheel by 0.5. With threshold 1.0 the first leaves the button off and the
// second brings the sum to 1.0 and switches it on. Threshold 0 turns the wheel off.
INSTANTIATE_TEST_SUITE_P(Rows, FilmStripToggleWheelTest,
                         ::testing::Values(WheelCase{"DefaultThreshold", 1.0f, {false, true}},
                                           WheelCase{"WheelOff", 0.0f, {false, false, false}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FilmStripKickButtonTest, ReversedShowsFrameOneAtRest)
{
    FilmStripKickButton plain(greyStrip(2), false, {});
    FilmStripKickButton reversed(greyStrip(2), true, {});
    EXPECT_EQ(shownLevel(plain), 0);
    EXPECT_EQ(shownLevel(reversed), 1);
}

struct GeometryCase
{
    const char* name;
    int rows;
    int numFrames;
    int expectedWidth;
    int expectedHeight;
};

class FilmStripGeometryTest : public ::testing::TestWithParam<GeometryCase>
{};

TEST_P(FilmStripGeometryTest, FrameSizeAndPaint)
{
    const GeometryCase& row = GetParam();
    juce::Image strip(juce::Image::ARGB, 8, row.rows, true);
    strip.clear(strip.getBounds(), juce::Colours::white);
    FilmStripKnob knob(strip, row.numFrames, false, {});
    EXPECT_EQ(knob.getWidth(), row.expectedWidth);
    EXPECT_EQ(knob.getHeight(), row.expectedHeight);
    // A strip with fewer rows than frames gives a control of size 0 x 0, so a size is forced to
    // have something to paint. White frames then read as 255, and -1 stands for no frame drawn.
    knob.setSize(8, 8);
    knob.setValue(1.0, juce::dontSendNotification);
    EXPECT_EQ(shownLevel(knob), row.expectedHeight > 0 ? 255 : -1);
}

// The frame height is the whole-number quotient: 130 / 4 = 32, and 3 / 4 = 0, which leaves the
// width at 0 too. Frame counts below 1 are taken as 1.
INSTANTIATE_TEST_SUITE_P(Rows, FilmStripGeometryTest,
                         ::testing::Values(GeometryCase{"RemainderRowsDropped", 130, 4, 8, 32},
                                           GeometryCase{"ZeroFramesCountAsOne", 16, 0, 8, 16},
                                           GeometryCase{"NegativeFramesCountAsOne", 16, -3, 8, 16},
                                           GeometryCase{"ShorterThanCount", 3, 4, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FilmStripGeometryTest, RemainderRowsNeverShown)
{
    // 4 frames of 32 rows in a 130-row strip: the last frame is rows 96 to 127, rows 128 and 129 are never drawn.
    juce::Image strip = greyStrip(4, 4, 32, 2);
    // Red in the two spare rows would show up in the last frame's bottom row, checked below, if
    // the frame height were taken as 130 / 4 = 32.5.
    strip.clear({0, 128, 4, 2}, juce::Colours::red);
    FilmStripKnob knob(strip, 4, false, {});
    knob.setValue(1.0, juce::dontSendNotification);
    const juce::Image snapshot = knob.createComponentSnapshot(knob.getLocalBounds(), false);
    EXPECT_EQ(snapshot.getPixelAt(2, 31), juce::Colour(3, 3, 3));
}

TEST(FilmStripControlsTest, NullImageGivesEmptyControls)
{
    FilmStripToggleButton toggle(juce::Image(), false, {});
    FilmStripKickButton kick(juce::Image(), false, {});
    FilmStripIconButton icon(juce::Image(), 0.75f, false, {});
    // Size 0 could skip the painting code, so each control is enlarged before it paints. No check
    // follows the paint call: it only has to return without a frame to draw.
    for (juce::Component* control : std::vector<juce::Component*>{&toggle, &kick, &icon}) {
        EXPECT_EQ(control->getWidth(), 0);
        control->setSize(10, 10);
        juce::Image canvas(juce::Image::ARGB, 10, 10, true);
        juce::Graphics g(canvas);
        control->paintEntireComponent(g, false);
    }
}

TEST(FilmStripIconButtonTest, ToggleStateShowsFrameCentred)
{
    FilmStripIconButton button(greyStrip(2, 8, 8), 0.5f, false, {});
    button.setClickingTogglesState(true);
    button.setColour(juce::TextButton::buttonOnColourId, juce::Colours::white);
    button.setToggleState(true, juce::dontSendNotification);
    const juce::Image snapshot = button.createComponentSnapshot(button.getLocalBounds(), false);
    // Red level 1 is the grey of frame 1, shown in the middle. At x = 1 the pixel lies left of the
    // half-size icon, where the white button colour shows.
    EXPECT_EQ(snapshot.getPixelAt(4, 4).getRed(), 1);
    EXPECT_GT(snapshot.getPixelAt(1, 4).getRed(), 1);
}

} // namespace
