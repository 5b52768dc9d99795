/*
 * Checks how MIDI-aware controls answer the mouse, fill their configuration menu and hand learn
 * requests to a listener, and how the MIDI learn alert ends. Most tests share a fixture that ties
 * a knob to a recording listener: they send synthetic mouse events straight to the knob or run
 * menu actions without showing the menu, then compare what the listener stored. Popups and modal
 * states finish through posted messages, so tests that leave one open pump the queue before they
 * end.
 */
#include "ui/toolkit/MidiAwareControls.h"

#include "ui/toolkit/FilmStripControls.h"
#include "ui/toolkit/KnobListeningValueLabel.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ToolkitTesting;

namespace {

const juce::ModifierKeys rightButton(juce::ModifierKeys::rightButtonModifier);

struct MenuLine
{
    juce::String text;
    bool enabled;
    bool ticked;
};

// Lists top-level items in menu order; the iterator does not enter submenus. A separator takes a
// line of its own, written as "-", so the two learn items and their separator count as 3 lines.
std::vector<MenuLine> linesOf(const juce::PopupMenu& menu)
{
    std::vector<MenuLine> lines;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
        const juce::PopupMenu::Item& item = it.getItem();
        lines.push_back({item.isSeparator ? juce::String("-") : item.text, item.isEnabled, item.isTicked});
    }
    return lines;
}

// Calls the action directly, without showing the menu or looking at the enabled flag. A text that
// matches no item does nothing and raises no failure, so a test that expects silence must spell
// the item exactly.
void choose(const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (it.getItem().text == text && it.getItem().action != nullptr)
            it.getItem().action();
}

class MidiAwareControlsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        target.parameterIndex = 9;
        target.min = 0.25f;
        target.tap = true;
        knob.setMidiLearnTarget(&learner, target, nullptr);
    }

    FilmStripKnob knob{greyStrip(128), 128, false, {}};
    RecordingMidiLearnListener learner;
    MidiLearnTarget target;
};

TEST_F(MidiAwareControlsTest, RightDragLeavesValueAndOpensLearnMenu)
{
    knob.setValue(0.4, juce::dontSendNotification);
    dragVertically(knob, rightButton, -100.0f);
    EXPECT_DOUBLE_EQ(knob.getValue(), 0.4);
    EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus()) << "the release opened the menu";
    deliverPendingMessages();

    const auto lines = linesOf(knob.getConfigurationMenu());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "MIDI Learn - Preset");
    EXPECT_EQ(lines[1].text, "MIDI Learn - Global");
    EXPECT_EQ(lines[2].text, "-");

    const juce::PopupMenu menu = knob.prepareConfigurationMenu();
    choose(menu, "MIDI Learn - Preset");
    choose(menu, "MIDI Learn - Global");
    // Preset is chosen first, so the order 0, 1 ties scope 0 to the preset item and scope 1 to the
    // global one.
    ASSERT_EQ(learner.scopes, (std::vector<int>{0, 1}));
    for (const auto& request : learner.requests) {
        EXPECT_EQ(request.parameterIndex, 9);
        EXPECT_FLOAT_EQ(request.min, 0.25f);
        EXPECT_FLOAT_EQ(request.max, 1.0f);
        EXPECT_TRUE(request.tap);
    }
}

TEST_F(MidiAwareControlsTest, ModifiedRightDragMovesKnob)
{
    knob.setValue(0.4, juce::dontSendNotification);
    dragVertically(
        knob, juce::ModifierKeys(juce::ModifierKeys::shiftModifier | juce::ModifierKeys::rightButtonModifier), -50.0f);
    // 50 pixels up add 0.2, which is 0.004 a pixel: 0.4 becomes 0.6.
    EXPECT_NEAR(knob.getValue(), 0.6, 1e-9);
    EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus()) << "no menu was opened";
}

TEST_F(MidiAwareControlsTest, PreparerChangesRequestBeforeListener)
{
    const MidiConfigurableControl::RequestPreparer preparer = [](MidiLearnTarget& request) {
        request.data = Vantor::Variant(Vantor::String("Bank A"));
    };
    // The knob gets the address of a local, which lives until the test ends and so outlasts the
    // action run below.
    knob.setMidiLearnTarget(&learner, target, &preparer);
    choose(knob.prepareConfigurationMenu(), "MIDI Learn - Global");
    ASSERT_EQ(learner.requests.size(), 1u);
    EXPECT_TRUE(learner.requests[0].data == Vantor::Variant(Vantor::String("Bank A")));
    EXPECT_TRUE(knob.getMidiLearnTarget().data.isVoid()) << "the control's own target stays as set";
}

TEST_F(MidiAwareControlsTest, GlobalOnlyCheckerDisablesOnlyPresetItem)
{
    // The added item lands after the two learn items and the separator, at index 3; the separator
    // at index 2 is left out of the enabled checks.
    knob.addConfigurationMenuItem("Reset", [] {});
    knob.setConfigurationMenuItemStatusChecker(&MidiConfigurableControl::getGlobalOnlyMenuItemStatusChecker());
    const auto lines = linesOf(knob.prepareConfigurationMenu());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_FALSE(lines[0].enabled);
    EXPECT_TRUE(lines[1].enabled);
    EXPECT_TRUE(lines[3].enabled);
    for (const auto& line : lines)
        EXPECT_FALSE(line.ticked) << line.text;
}

TEST_F(MidiAwareControlsTest, SecondListenerAddsNoItemsAndWins)
{
    RecordingMidiLearnListener second;
    knob.setMidiLearnListener(&second);
    EXPECT_EQ(linesOf(knob.getConfigurationMenu()).size(), 3u);
    choose(knob.prepareConfigurationMenu(), "MIDI Learn - Preset");
    EXPECT_TRUE(learner.scopes.empty());
    EXPECT_EQ(second.scopes, (std::vector<int>{0}));
}

// A listener alone, without a target, is enough to fill the menu and claim the plain right click;
// with Alt held the click still goes to the widget.
TEST_F(MidiAwareControlsTest, EmptyMenuLeavesRightClickToWidget)
{
    TextButtonMidiAware button("plain");
    EXPECT_FALSE(button.isConfigurationMenuRequest(rightButton));
    button.setMidiLearnListener(&learner);
    EXPECT_TRUE(button.isConfigurationMenuRequest(rightButton));
    EXPECT_FALSE(button.isConfigurationMenuRequest(
        juce::ModifierKeys(juce::ModifierKeys::altModifier | juce::ModifierKeys::rightButtonModifier)));
}

TEST_F(MidiAwareControlsTest, CtrlWheelMovesATenth)
{
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = 0.5f;
    const juce::Point<float> centre = knob.getLocalBounds().getCentre().toFloat();
    knob.setValue(0.5, juce::dontSendNotification);
    knob.mouseWheelMove(mouseEvent(knob, juce::ModifierKeys(), centre, centre), wheel);
    const double plainStep = knob.getValue() - 0.5;
    knob.setValue(0.5, juce::dontSendNotification);
    juce::Thread::sleep(5); // the slider ignores a second wheel event of the same time stamp
    knob.mouseWheelMove(mouseEvent(knob, juce::ModifierKeys(juce::ModifierKeys::ctrlModifier), centre, centre), wheel);
    const double ctrlStep = knob.getValue() - 0.5;
    // Without this guard two steps of 0 would pass the ratio check below.
    ASSERT_GT(plainStep, 0.0);
    EXPECT_NEAR(ctrlStep, plainStep * 0.1, 1e-6);
}

// The first click finds no linked label and must change nothing; the second finds one and opens
// its editor, again without moving the knob.
TEST_F(MidiAwareControlsTest, CtrlRightClickOpensLinkedLabelEditor)
{
    const juce::ModifierKeys ctrlRight(juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::rightButtonModifier);
    knob.setValue(0.3, juce::dontSendNotification);
    click(knob, ctrlRight);
    EXPECT_DOUBLE_EQ(knob.getValue(), 0.3);

    KnobListeningValueLabel label(nullptr);
    knob.setValueLabel(&label, Vantor::ParameterTextToValueMapper<double>(0.0, 10.0, 0, 1, "V"));
    click(knob, ctrlRight);
    EXPECT_TRUE(label.isVisible());
    EXPECT_TRUE(label.isBeingEdited());
    EXPECT_DOUBLE_EQ(knob.getValue(), 0.3);
}

// The menu outlives its control, so the stored actions have to notice that the control is gone.
// The learner still exists, which lets its empty list show that no request was sent.
TEST_F(MidiAwareControlsTest, ActionOfDeletedControlRunsNothing)
{
    auto doomed = std::make_unique<SliderMidiAware>(juce::Slider::RotaryVerticalDrag, "doomed");
    doomed->setMidiLearnTarget(&learner, target, nullptr);
    const juce::PopupMenu menu = doomed->prepareConfigurationMenu();
    doomed.reset();
    choose(menu, "MIDI Learn - Preset");
    choose(menu, "MIDI Learn - Global");
    EXPECT_TRUE(learner.scopes.empty());
}

TEST(ComboBoxWithClickCallbackTest, RefillsBeforeList)
{
    ComboBoxWithClickCallback box("box");
    box.onBeforePopup = [&box] {
        box.clear(juce::dontSendNotification);
        box.addItem("Fresh", 1);
    };
    box.addItem("Stale", 1);
    box.showPopup();
    EXPECT_EQ(box.getItemText(0), "Fresh");
    box.hidePopup();
    // Closes the list and pumps the queue while box still exists, so that no late callback meets a
    // destroyed combo box.
    juce::PopupMenu::dismissAllActiveMenus();
    deliverPendingMessages();
}

// How a modal alert ends: by its button, by Escape, or by a click elsewhere.
enum class Ending
{
    cancelButton,
    escape,
    clickElsewhere
};

class MidiLearnAlertWindowTest : public ::testing::TestWithParam<Ending>
{};

TEST_P(MidiLearnAlertWindowTest, EndsWithOne)
{
    juce::Component elsewhere;
    elsewhere.setBounds(0, 0, 50, 50);
    elsewhere.addToDesktop(0);
    elsewhere.setVisible(true);

    auto window = std::make_unique<MidiLearnAlertWindow>();
    EXPECT_EQ(window->getName(), "MIDI Learn");
    // -1 stands for no result yet; the pumping loop below depends on it.
    int result = -1;
    // The last argument keeps JUCE from deleting the window on dismissal: the unique_ptr owns it,
    // and its modal state is read afterwards.
    window->enterModalState(true, juce::ModalCallbackFunction::create([&result](int r) { result = r; }), false);
    ASSERT_TRUE(window->isCurrentlyModal());
    switch (GetParam()) {
    case Ending::cancelButton:
        // triggerClick posts the click rather than running it, so the result arrives only in the
        // pumping loop.
        for (juce::Component* child : window->getChildren())
            if (auto* button = dynamic_cast<juce::Button*>(child);
                button != nullptr && button->getButtonText() == "Cancel")
                button->triggerClick();
        break;
    case Ending::escape:
        static_cast<juce::Component&>(*window).keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        break;
    case Ending::clickElsewhere:
        window->inputAttemptWhenModal();
        break;
    }
    // Pumps at most 20 rounds of about 20 ms, some 400 ms, and stops as soon as the callback has
    // stored a result.
    for (int i = 0; i < 20 && result < 0; ++i)
        deliverPendingMessages();
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(window->isCurrentlyModal());
}

INSTANTIATE_TEST_SUITE_P(Endings, MidiLearnAlertWindowTest,
                         ::testing::Values(Ending::cancelButton, Ending::escape, Ending::clickElsewhere));

} // namespace
