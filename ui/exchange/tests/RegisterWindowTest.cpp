/*
 * Tests the panel in which a user name is chosen: where its children sit, which fonts and texts
 * they have, and how it ends. The panel comes from ZelvikMirrexWindows and is sized directly for
 * the layout and font checks. For the ending it is placed in a parent in modal state, because
 * Save, Cancel and the keys end the parent's modal state and not one of its own. That result
 * arrives through the message loop, so finish pumps before reading it.
 */
#include "ui/exchange/ZelvikMirrexWindows.h"
#include "ui/toolkit/ZelvikLookAndFeelImpl.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

struct LayoutRow
{
    const char* name;
    int height;
    // Picks the child to measure. A function is stored because the panel does not exist yet when
    // the table is built, and it returns the base class because the children are of different
    // types.
    juce::Component& (*child)(RegisterWindow&);
    juce::Rectangle<int> bounds;
};

class RegisterWindowLayoutTest : public ::testing::TestWithParam<LayoutRow>
{};

TEST_P(RegisterWindowLayoutTest, PlacesTheChild)
{
    const std::unique_ptr<RegisterWindow> panel = ZelvikMirrexWindows::instance().createRegisterWindow();
    panel->setSize(350, GetParam().height);
    EXPECT_EQ(GetParam().child(*panel).getBounds(), GetParam().bounds);
}

juce::Component& title(RegisterWindow& w)
{
    return w.titleLabel;
}
juce::Component& subtitle(RegisterWindow& w)
{
    return w.subtitleLabel;
}
juce::Component& save(RegisterWindow& w)
{
    return w.saveButton;
}
juce::Component& cancel(RegisterWindow& w)
{
    return w.cancelButton;
}
juce::Component& field(RegisterWindow& w)
{
    return w.usernameEditor;
}
juce::Component& hint(RegisterWindow& w)
{
    return w.hintLabel;
}
juce::Component& note(RegisterWindow& w)
{
    return w.profileNoteLabel;
}

// The width stays at 350, so x and width do not change between the two heights. Child heights
// shrink with the panel, 40 to 38 and 13 to 12, while the buttons keep their tops at 215 and 263.
// The field moves from 116 to 115 and the note below it from 158 to 154.
INSTANTIATE_TEST_SUITE_P(Table, RegisterWindowLayoutTest,
                         ::testing::Values(LayoutRow{"Title340", 340, &title, {20, 5, 309, 13}},
                                           LayoutRow{"Subtitle340", 340, &subtitle, {20, 28, 309, 40}},
                                           LayoutRow{"Save340", 340, &save, {79, 215, 191, 40}},
                                           LayoutRow{"Cancel340", 340, &cancel, {79, 263, 191, 40}},
                                           LayoutRow{"Editor340", 340, &field, {20, 116, 309, 40}},
                                           LayoutRow{"Hint340", 340, &hint, {20, 101, 309, 13}},
                                           LayoutRow{"Note340", 340, &note, {20, 158, 309, 13}},
                                           LayoutRow{"Title325", 325, &title, {20, 5, 309, 12}},
                                           LayoutRow{"Save325", 325, &save, {79, 215, 191, 38}},
                                           LayoutRow{"Cancel325", 325, &cancel, {79, 263, 191, 38}},
                                           LayoutRow{"Editor325", 325, &field, {20, 115, 309, 38}},
                                           LayoutRow{"Hint325", 325, &hint, {20, 101, 309, 12}},
                                           LayoutRow{"Note325", 325, &note, {20, 154, 309, 12}}),
                         [](const ::testing::TestParamInfo<LayoutRow>& info) { return std::string(info.param.name); });

// The numbers belong to a height of 340. The scaled sizes are compared with a tolerance of 0.01,
// whereas the subtitle's 22 is compared as an exact float value.
TEST(RegisterWindowTest, FontsFollowTheHeight)
{
    const std::unique_ptr<RegisterWindow> panel = ZelvikMirrexWindows::instance().createRegisterWindow();
    panel->setSize(350, 340);
    EXPECT_NEAR(panel->titleLabel.getFont().getHeight(), 13.04f, 0.01f);
    EXPECT_NEAR(panel->hintLabel.getFont().getHeight(), 13.04f, 0.01f);
    EXPECT_NEAR(panel->profileNoteLabel.getFont().getHeight(), 13.04f, 0.01f);
    EXPECT_FLOAT_EQ(panel->subtitleLabel.getFont().getHeight(), 22.0f);
    EXPECT_NEAR(panel->usernameEditor.getFont().getHeight(), 17.05f, 0.01f);
    EXPECT_EQ(panel->titleLabel.getFont().getTypefaceName(), ZelvikLookAndFeelImpl::getInterBoldTypeface()->getName());
    EXPECT_EQ(panel->usernameEditor.getFont().getTypefaceName(),
              ZelvikLookAndFeelImpl::getInterMediumTypeface()->getName());
}

/** The panel inside a modal parent, as the sign-up window holds it; `result` is the parent's modal result. */
class RegisterWindowModalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parent.setSize(350, 340);
        parent.addAndMakeVisible(*panel);
        panel->setSize(350, 340);
        // The last argument keeps JUCE from deleting the parent when it is dismissed, as it is a
        // member of the fixture. The callback writes into this fixture, so it must have run before
        // the fixture is destroyed.
        parent.enterModalState(false, juce::ModalCallbackFunction::create([this](int value) { result = value; }),
                               false);
    }
    void TearDown() override
    {
        // Ends a modal state the test left open; the pumping below then delivers the callback
        // while its target still exists.
        if (parent.isCurrentlyModal())
            parent.exitModalState(0);
        ToolkitTesting::deliverPendingMessages();
    }

    // Button clicks and modal callbacks are delivered by the message loop, so the result is not
    // there right after the action.
    std::optional<int> finish()
    {
        ToolkitTesting::deliverPendingMessages();
        return result;
    }

    juce::Component parent;
    std::unique_ptr<RegisterWindow> panel = ZelvikMirrexWindows::instance().createRegisterWindow();
    // Empty until the modal state has ended, which keeps "still open" apart from a result of 0.
    std::optional<int> result;
};

struct KeyRow
{
    const char* name;
    const char* typed;
    int key;
    int expected;
};

class RegisterWindowKeyTest : public RegisterWindowModalTest, public ::testing::WithParamInterface<KeyRow>
{};

// Return ends with 1 whatever was typed: nothing, 3 characters or 40, although the hint asks for 6
// to 30. The panel does not judge the length; that is left to whoever reads the name afterwards.
// Escape gives 0 and keeps the text as well.
TEST_P(RegisterWindowKeyTest, EndsTheParentsModalState)
{
    panel->usernameEditor.setText(GetParam().typed);
    // The key goes straight to the field, so the test does not depend on keyboard focus.
    panel->usernameEditor.keyPressed(juce::KeyPress(GetParam().key));
    EXPECT_EQ(finish(), std::optional<int>(GetParam().expected));
    // The typed name stays as it was typed, for the owner to read.
    EXPECT_EQ(panel->usernameEditor.getText(), juce::String(GetParam().typed));
}

INSTANTIATE_TEST_SUITE_P(Keys, RegisterWindowKeyTest,
                         ::testing::Values(KeyRow{"ReturnWithName", "player1", juce::KeyPress::returnKey, 1},
                                           KeyRow{"ReturnWhenEmpty", "", juce::KeyPress::returnKey, 1},
                                           KeyRow{"ReturnWithThreeCharacters", "abc", juce::KeyPress::returnKey, 1},
                                           KeyRow{"ReturnWithFortyCharacters",
                                                  "abcdefghijabcdefghijabcdefghijabcdefghij", juce::KeyPress::returnKey,
                                                  1},
                                           KeyRow{"Escape", "player1", juce::KeyPress::escapeKey, 0}),
                         [](const ::testing::TestParamInfo<KeyRow>& info) { return std::string(info.param.name); });

TEST_F(RegisterWindowModalTest, SaveEndsWithOne)
{
    panel->saveButton.triggerClick();
    EXPECT_EQ(finish(), std::optional<int>(1));
}

TEST_F(RegisterWindowModalTest, CancelEndsWithZero)
{
    panel->cancelButton.triggerClick();
    EXPECT_EQ(finish(), std::optional<int>(0));
}

TEST(RegisterWindowTest, ShowsTheTextsAndTheHint)
{
    const std::unique_ptr<RegisterWindow> panel = ZelvikMirrexWindows::instance().createRegisterWindow();
    EXPECT_EQ(panel->titleLabel.getText(), "Join the community");
    EXPECT_EQ(panel->subtitleLabel.getText(), "Create a username for your profile");
    EXPECT_EQ(panel->hintLabel.getText(), "Use between 6-30 characters.");
    EXPECT_EQ(panel->profileNoteLabel.getText(), "This appears in your Orvane Exchange profile.");
    EXPECT_EQ(panel->saveButton.getButtonText(), "Save username");
    EXPECT_EQ(panel->cancelButton.getButtonText(), "Cancel");
    EXPECT_EQ(panel->usernameEditor.getTextToShowWhenEmpty(), "Create username");
    EXPECT_EQ(panel->getNumChildComponents(), 7);
    // Indexes start at 0 and follow the z-order from back to front, so the Cancel button is the
    // last and frontmost of the seven children.
    EXPECT_EQ(panel->getChildComponent(6), &panel->cancelButton);
}

} // namespace
