/*
 * Tests the label that shows a knob's value as text with a unit and lets the user type a new one.
 * A knob is linked to a label with setValueLabel and a mapper, which converts between the knob's 0
 * to 1 and the displayed range in both directions. Mouse events and editor callbacks are called
 * directly, without a window. Each label is destroyed before the knobs it was linked to, so the
 * knob has to cope with a label that is gone.
 */
#include "ui/toolkit/KnobListeningValueLabel.h"

#include "ui/toolkit/FilmStripControls.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ToolkitTesting;

namespace {

using Mapper = Vantor::ParameterTextToValueMapper<double>;

class KnobListeningValueLabelTest : public ::testing::Test
{
protected:
    void SetUp() override { parent.setSize(200, 200); }

    /** Opens the label's editor, types `text` and presses `key`. */
    void type(KnobListeningValueLabel& label, const juce::String& text, bool returnKey)
    {
        // Shown first, so that a test finding the label hidden afterwards knows the end of editing
        // did it.
        label.setVisible(true);
        label.showEditor();
        juce::TextEditor* editor = label.getCurrentTextEditor();
        // A failure leaves only this helper; the calling test runs on.
        ASSERT_NE(editor, nullptr);
        // Sets the text without a change message, so the key callback below is the only event the
        // label receives.
        editor->setText(text, false);
        if (returnKey)
            label.textEditorReturnKeyPressed(*editor);
        else
            label.textEditorEscapeKeyPressed(*editor);
    }

    juce::Component parent;
    FilmStripKnob knob{greyStrip(128), 128, false, {}};
};

TEST_F(KnobListeningValueLabelTest, ShowsUnitTextWhileDragged)
{
    KnobListeningValueLabel label(nullptr);
    parent.addChildComponent(label);
    parent.addAndMakeVisible(knob);
    // Half of -48 to 6 is -48 + 0.5 * 54 = -21, shown with one decimal.
    knob.setValueLabel(&label, Mapper(-48.0, 6.0, 0, 1, "dB"));
    knob.setValue(0.5, juce::dontSendNotification);
    const juce::Point<float> centre = knob.getLocalBounds().getCentre().toFloat();
    // Pressing alone must show the label; the mouse does not move.
    knob.mouseDown(mouseEvent(knob, juce::ModifierKeys::leftButtonModifier, centre, centre));
    EXPECT_TRUE(label.isVisible());
    EXPECT_EQ(label.getText(), "-21.0 dB");
    knob.mouseUp(mouseEvent(knob, juce::ModifierKeys::leftButtonModifier, centre, centre));
    EXPECT_FALSE(label.isVisible());
}

TEST_F(KnobListeningValueLabelTest, TypedCommaValueSetsKnob)
{
    KnobListeningValueLabel label(nullptr);
    parent.addChildComponent(label);
    knob.setValueLabel(&label, Mapper(1.0, 20.0, 0, 1, "ms"));
    type(label, "3,5", true);
    // The comma counts as a decimal point: (3.5 - 1) / 19 is about 0.1316. The label then writes
    // the value with a dot.
    EXPECT_NEAR(knob.getValue(), 2.5 / 19.0, 1e-6);
    EXPECT_FALSE(label.isVisible());
    EXPECT_FALSE(label.isBeingEdited());
    EXPECT_EQ(label.getText(), "3.5 ms");
}

struct UnchangedCase
{
    const char* name;
    const char* text;
    bool returnKey;
};

class KnobListeningValueLabelUnchangedTest : public KnobListeningValueLabelTest,
                                             public ::testing::WithParamInterface<UnchangedCase>
{};

TEST_P(KnobListeningValueLabelUnchangedTest, KnobKeepsValueAndLabelHides)
{
    KnobListeningValueLabel label(nullptr);
    parent.addChildComponent(label);
    knob.setValueLabel(&label, Mapper(1.0, 20.0, 0, 1, "ms"));
    // 0.3 stands for 6.7 ms. The 7 typed in the Escape row would give 6 / 19, about 0.316, so an
    // accepted entry would be noticed.
    knob.setValue(0.3, juce::dontSendNotification);
    type(label, GetParam().text, GetParam().returnKey);
    EXPECT_DOUBLE_EQ(knob.getValue(), 0.3);
    EXPECT_FALSE(label.isVisible());
    EXPECT_FALSE(label.isBeingEdited());
}

INSTANTIATE_TEST_SUITE_P(Rows, KnobListeningValueLabelUnchangedTest,
                         ::testing::Values(UnchangedCase{"EmptyReturn", "", true}, UnchangedCase{"Escape", "7", false},
                                           UnchangedCase{"Letters", "abc", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KnobListeningValueLabelTest, AlwaysVisibleStaysShown)
{
    KnobListeningValueLabel label(nullptr);
    parent.addChildComponent(label);
    knob.setValueLabel(&label, Mapper(1.0, 20.0, 0, 1, "ms"));
    label.alwaysVisible = true;
    label.setVisible(true);
    // The end of a drag normally hides the label, as does the end of typing below; the flag has to
    // stop both.
    dragVertically(knob, juce::ModifierKeys::leftButtonModifier, -20.0f);
    EXPECT_TRUE(label.isVisible());
    type(label, "5", true);
    EXPECT_TRUE(label.isVisible());
}

TEST_F(KnobListeningValueLabelTest, RelinkedLabelFollowsOnlySecondKnob)
{
    FilmStripKnob second(greyStrip(128), 128, false, {});
    KnobListeningValueLabel label(nullptr);
    knob.setValueLabel(&label, Mapper(0.0, 10.0, 0, 1, "V"));
    // Linking the label to a second knob replaces the first link along with its range, unit and
    // number of decimals.
    second.setValueLabel(&label, Mapper(0.0, 100.0, 0, 0, "%"));
    second.setValue(0.25, juce::sendNotificationSync);
    EXPECT_EQ(label.getText(), "25 %");
    // If the label still listened to the first knob, it would now read 9.0 V.
    knob.setValue(0.9, juce::sendNotificationSync);
    EXPECT_EQ(label.getText(), "25 %");
    EXPECT_EQ(label.getKnob(), &second);
}

TEST_F(KnobListeningValueLabelTest, KnobOutlivesItsLabel)
{
    auto label = std::make_unique<KnobListeningValueLabel>(nullptr);
    knob.setValueLabel(label.get(), Mapper(0.0, 10.0, 0, 1, "V"));
    label.reset();
    // A value change, a drag and a click with ctrl and the right button each run the knob's code
    // after the label's destruction; none may reach the old pointer.
    knob.setValue(0.7, juce::sendNotificationSync);
    dragVertically(knob, juce::ModifierKeys::leftButtonModifier, -10.0f);
    click(knob, juce::ModifierKeys(juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ(knob.getValueLabelComponent(), nullptr);
}

} // namespace
