/*
 * Tests the tuner popup and the small tuner in the footer against the running application. Input
 * goes in through the widgets, the session values or generated audio, and results are read from
 * the processor, the labels or rendered pixels. The popup copies part of its state during idle, so
 * several tests call idle() between a change and the check. Tables of rows cover the reference
 * frequency, the ways to close the popup and the needle colour.
 */
#include "ui/editor/tests/FooterTestSupport.h"

#include "ui/toolkit/ZelvikLookAndFeelImpl.h"

#include <cmath>

namespace {

using namespace FooterTesting;

class TunerTest : public FooterTest
{
protected:
    TunerComponent& popup() { return footer().tunerPopup; }

    // When the ASSERT fails it returns from this helper alone, and the test continues with the
    // failure recorded.
    void openPopup()
    {
        click(footer().tunerButton);
        ASSERT_TRUE(popup().isShowing());
    }

    // Reads the processor's parameter rather than the button, so the tests see whether the sound
    // is really muted.
    float mute() { return application->tuner.getParameterValue(Vantor::GuitarTuner::mute); }
};

// Reference ----------------------------------------------------------------------------------------------------------

struct ReferenceRow
{
    const char* name;
    const char* text;
    double reference;
    // The text in the field after Return, which can differ from the reference in use: 440.9 is
    // shown as "440".
    const char* shown;
};

class TunerReferenceTest : public TunerTest, public ::testing::WithParamInterface<ReferenceRow>
{};

TEST_P(TunerReferenceTest, ReturnAppliesAValidNumberAndShowsTheReference)
{
    showEditor();
    openPopup();
    // The text is set without a notification, so it is the Return key on the next line that
    // applies it.
    popup().referenceEditor.setText(GetParam().text, juce::dontSendNotification);
    popup().referenceEditor.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    ToolkitTesting::deliverPendingMessages(20);
    // The tuner keeps its reference in single precision.
    EXPECT_NEAR(application->tuner.getReferenceFrequency(), GetParam().reference, 1e-4);
    EXPECT_EQ(popup().referenceEditor.getText(), GetParam().shown);
}

// The limits are 200 and 600: "1000" ends at 600 and "100" at 200. The fraction row keeps 440.9 as
// the reference while the display cuts it to 440 instead of rounding to 441. Letters, "nan", "inf"
// and an empty field must all end at 440, so a value that is not finite does not reach the tuner.
INSTANTIATE_TEST_SUITE_P(
    Table, TunerReferenceTest,
    ::testing::Values(ReferenceRow{"InRange", "415", 415.0, "415"}, ReferenceRow{"AboveRange", "1000", 600.0, "600"},
                      ReferenceRow{"BelowRange", "100", 200.0, "200"}, ReferenceRow{"Fraction", "440.9", 440.9, "440"},
                      ReferenceRow{"LeadingBlanks", "  432", 432.0, "432"},
                      ReferenceRow{"Letters", "abc", 440.0, "440"}, ReferenceRow{"WithUnit", "440 Hz", 440.0, "440"},
                      ReferenceRow{"NotANumber", "nan", 440.0, "440"}, ReferenceRow{"Infinite", "inf", 440.0, "440"},
                      ReferenceRow{"Empty", "", 440.0, "440"}),
    [](const ::testing::TestParamInfo<ReferenceRow>& info) { return std::string(info.param.name); });

// Mute -----------------------------------------------------------------------------------------------------------

enum class CloseBy
{
    button,
    escape,
    toggleTuner
};

class TunerMuteTest : public TunerTest, public ::testing::WithParamInterface<CloseBy>
{};

TEST_P(TunerMuteTest, ClosingThePopupUnmutes)
{
    showEditor();
    openPopup();
    click(popup().muteButton);
    EXPECT_EQ(mute(), 1.0f);
    switch (GetParam()) {
    case CloseBy::button:
        click(popup().closeButton);
        break;
    case CloseBy::escape:
        popup().keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        ToolkitTesting::deliverPendingMessages(20);
        break;
    // No messages are delivered after this call, so hiding the popup and clearing the mute must
    // happen within toggleTuner itself.
    case CloseBy::toggleTuner:
        editor->toggleTuner();
        break;
    }
    EXPECT_FALSE(popup().isVisible());
    EXPECT_EQ(mute(), 0.0f);
    // Opens the popup again to check that the button agrees with the parameter; a button left on
    // would claim a mute that is no longer there.
    openPopup();
    idle();
    EXPECT_FALSE(popup().muteButton.getToggleState());
}

// GoogleTest needs unique names made of letters and digits for the cases. The toggleTuner case
// leaves the switch and takes the final return, which also gives the function a result on its last
// path.
std::string closeByName(const ::testing::TestParamInfo<CloseBy>& info)
{
    switch (info.param) {
    case CloseBy::button:
        return "CloseButton";
    case CloseBy::escape:
        return "Escape";
    case CloseBy::toggleTuner:
        break;
    }
    return "ToggleTuner";
}

INSTANTIATE_TEST_SUITE_P(Ways, TunerMuteTest, ::testing::Values(CloseBy::button, CloseBy::escape, CloseBy::toggleTuner),
                         closeByName);

// Needle -----------------------------------------------------------------------------------------------------------

struct NeedleRow
{
    const char* name;
    // A fraction of the meter's width, with 0.5 in the middle.
    float position;
    bool inTune;
};

class TunerNeedleTest : public TunerTest, public ::testing::WithParamInterface<NeedleRow>
{};

TEST_P(TunerNeedleTest, TheNeedleIsLimeOnlyInTune)
{
    showEditor();
    openPopup();
    VectorSimpleTunerMeterV2& meter = popup().deviationMeter;
    meter.setValue(GetParam().position);
    // Draws the meter into an image, so the colour is tested as painted and not as stored in some
    // field.
    const juce::Image snapshot = meter.createComponentSnapshot(meter.getLocalBounds(), true);
    // Half-way between the needle's centre and its edge, clear of the white centre ring.
    const int x = juce::roundToInt(GetParam().position * meter.getWidth());
    // A quarter of the height above the middle. With a height of 40 this is 20 - 10 = 10.
    const int y = meter.getHeight() / 2 - meter.getHeight() / 4;
    const juce::Colour pixel = snapshot.getPixelAt(x, y);
    const juce::Colour expected =
        GetParam().inTune ? juce::Colour(50, 205, 50) : ZelvikLookAndFeelImpl::getPaletteGrey();
    // The margin of 4 per channel allows for slight blending at the needle's edges, yet lime and
    // grey stay clearly apart.
    EXPECT_NEAR(pixel.getRed(), expected.getRed(), 4);
    EXPECT_NEAR(pixel.getGreen(), expected.getGreen(), 4);
    EXPECT_NEAR(pixel.getBlue(), expected.getBlue(), 4);
}

// Flat and sharp lie 0.06 to either side of the centre, so the in-tune zone has to be narrower
// than that.
INSTANTIATE_TEST_SUITE_P(Table, TunerNeedleTest,
                         ::testing::Values(NeedleRow{"InTune", 0.5f, true}, NeedleRow{"Flat", 0.44f, false},
                                           NeedleRow{"Sharp", 0.56f, false}),
                         [](const ::testing::TestParamInfo<NeedleRow>& info) { return std::string(info.param.name); });

// Sensitivity, scale, notes -----------------------------------------------------------------------------------------

TEST_F(TunerTest, HalfSensitivitySetsTheKnobMidWayAtOneHundredPercent)
{
    // The session value is set before the editor exists, so this checks the way from session to
    // knob. The setValue call further down checks the way back, and its synchronous notification
    // means the session must hold 0.75 straight away.
    setSession("TunerSensitivity", Vantor::Variant(0.5));
    showEditor();
    openPopup();
    idle();
    EXPECT_DOUBLE_EQ(popup().sensitivityKnob.getValue(), 0.5);
    EXPECT_EQ(popup().sensitivityKnob.getFrameIndex(), 55);
    popup().sensitivityValueLabel.refreshText();
    EXPECT_EQ(popup().sensitivityValueLabel.getText(), "100 %");

    popup().sensitivityKnob.setValue(0.75, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ(session("TunerSensitivity").toDouble(), 0.75);
}

TEST_F(TunerTest, ASensitivityThatIsNoFiniteNumberPutsTheKnobAtZero)
{
    setSession("TunerSensitivity", Vantor::Variant(std::nan("")));
    showEditor();
    openPopup();
    // Zero is checked both before and after idle, because a later refresh from the session could
    // bring the bad value back. NaN is unequal to every number, so it could not pass this
    // comparison.
    EXPECT_EQ(popup().sensitivityKnob.getValue(), 0.0);
    idle();
    EXPECT_EQ(popup().sensitivityKnob.getValue(), 0.0);
}

TEST_F(TunerTest, AtHalfScaleTheCaptionsShrinkAndTheNoteKeepsItsFont)
{
    showEditor(0.5);
    openPopup();
    // The factor is taken from the real height, which is rounded to whole pixels. At 166 pixels it
    // is 166 / 331 = 0.5015, giving a caption font of 10.03; the tolerance of 1e-3 would reject a
    // plain 10.0.
    const double s = popup().getHeight() / 331.0;
    EXPECT_NEAR(s, 0.5, 0.01);
    EXPECT_NEAR(popup().muteCaption.getFont().getHeight(), 20.0 * s, 1e-3);
    EXPECT_NEAR(popup().titleLabel.getFont().getHeight(), 24.0 * s, 1e-3);
    EXPECT_FLOAT_EQ(popup().noteLabel.getFont().getHeight(), 40.0f);
    EXPECT_NEAR(popup().getWidth(), 500, 1);
    EXPECT_NEAR(drawnCentre(popup().referenceEditor).x, 441.0, 1.0);
}

TEST(TunerNoteNameTest, EveryNoteClassHasItsName)
{
    const char* names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    for (int noteClass = 0; noteClass < 12; ++noteClass)
        EXPECT_EQ(TunerComponent::getNoteName(noteClass), names[noteClass]);
    // The numbers just outside 0 to 11 must give "Error" and not wrap round to "C" or "B".
    EXPECT_EQ(TunerComponent::getNoteName(12), "Error");
    EXPECT_EQ(TunerComponent::getNoteName(-1), "Error");
}

TEST_F(TunerTest, ASineOfOneHundredAndTenHertzShowsA)
{
    showEditor();
    openPopup();
    idle();
    // Lives outside the loop and is captured by reference, so the sine runs on without a jump from
    // one block to the next. One sample advances it by 2 * pi * 110 / 44100, about 0.0157, or some
    // 401 samples per cycle. The tone lies two octaves below 440 Hz, so the note is A.
    double phase = 0.0;
    for (int i = 0; i < 60; ++i)
        block({}, [&phase](int) {
            phase += 2.0 * juce::MathConstants<double>::pi * 110.0 / 44100.0;
            return static_cast<float>(0.3 * std::sin(phase));
        });
    idle();
    EXPECT_EQ(popup().noteLabel.getText(), "A");
    footer().tunerMini.refresh(true);
    EXPECT_EQ(footer().tunerMini.noteLabel.getText(), "A");
}

// Mini tuner ---------------------------------------------------------------------------------------------------------

TEST_F(TunerTest, TheMiniTunerLaysOutItsMeterAndNoteAndTakesNoClicks)
{
    ZelvikAudioApplicationEditor& window = showEditor();
    setSession("TunerMiniVisibility", Vantor::Variant(true));
    idle();
    TunerMiniComponent& mini = footer().tunerMini;
    ASSERT_TRUE(mini.isShowing());
    // The bounds below are pixel values for this height, so another height stops the test here.
    ASSERT_EQ(mini.getHeight(), 92);
    // A 57 by 12 rectangle centred on (32, 9) has its corner at (4, 3), as integer division halves
    // 57 to 28. The note's 44 by 44 square starts at (10, 24).
    EXPECT_EQ(mini.deviationMeter.getBounds(), juce::Rectangle<int>(57, 12).withCentre({32, 9}));
    EXPECT_EQ(mini.noteLabel.getBounds(), juce::Rectangle<int>(44, 44).withCentre({32, 46}));
    EXPECT_FLOAT_EQ(mini.noteLabel.getFont().getHeight(), 34.0f);

    const juce::Point<int> centre = mini.getBoundsInParent().getCentre();
    // The hit test in the middle of the mini tuner must find the button beneath it, so that a
    // click there still opens the popup.
    EXPECT_EQ(window.getComponentAt(centre), &footer().tunerButton);
}

} // namespace
