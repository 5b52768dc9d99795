/*
 * Drives the model selector panel through real JUCE windows, keyboard focus and modal state, and
 * checks its layout, its empty-list text and the ways it closes. A test builds the panel for a
 * slot, usually attaches a change counter, opens the panel modally and sends it an input. Closing
 * shows up as a change message together with lost visibility and modality; the message arrives
 * asynchronously, so the tests pump the message loop before they count. Panel and fixture share
 * one application, so the effect on a slot is read back from its controller.
 */
#include "ui/editor/tests/ModelSelectorTestSupport.h"

#include "app_framework/juce/tests/EditorTestSupport.h"
#include "product/ZelvikController.h"
#include "ui/editor/ModelSelectorComponent.h"
#include "ui/editor/ModelSelectorTableItem.h"

#include <gtest/gtest.h>

#include <memory>

using namespace MainEditorTesting;
using ToolkitTesting::deliverPendingMessages;
using ToolkitTesting::pumpUntil;
using Zelvik::Model;
using Zelvik::Slot;

namespace {

class ModelSelectorComponentTest : public MainEditorTest
{
protected:
    // A second call destroys the selector made by the first, so a reference from an earlier call
    // must not be used after it.
    ModelSelectorComponent& makeSelector(Slot::Value slot)
    {
        selector = std::make_unique<ModelSelectorComponent>(*application, slot, 1);
        return *selector;
    }

    /** Shows the selector on the desktop and makes it modal, as its owner does. */
    void open()
    {
        Vantor::juce_ext::testing::showOnDesktop(*selector);
        // The last argument tells JUCE not to delete the panel when it is dismissed. The
        // unique_ptr owns it, and the tests still query it after it has closed.
        selector->enterModalState(true, nullptr, false);
        ASSERT_TRUE(selector->isCurrentlyModal());
    }

    // A test may end with the panel still open, for instance after a failed ASSERT, so the modal
    // state is left before the panel is destroyed. The panel was built on *application and
    // therefore goes before the base teardown runs.
    void TearDown() override
    {
        if (selector != nullptr && selector->isCurrentlyModal())
            selector->exitModalState(0);
        selector.reset();
        MainEditorTest::TearDown();
    }

    // Comparing this pointer before and after an action shows whether the slot kept the very same
    // instance, not merely the same model.
    ZelvikModule::Instance* amplifier() { return application->controller.getSlotInstance(Slot::Amplifier); }

    std::unique_ptr<ModelSelectorComponent> selector;
};

class ModelSelectorLayoutTest : public ModelSelectorComponentTest, public ::testing::WithParamInterface<double>
{};

// All expected values are design coordinates times the scale. At 0.5 the panel is 800 x 420, the
// list is centred at (400, 135) and a row is 90 high. At either scale the list's height equals
// three rows: 540 = 3 * 180. Bounds are whole pixels, hence the tolerance of 1.
TEST_P(ModelSelectorLayoutTest, PlacesTheListAndTheDisclaimerAndSizesTheRowsByTheScale)
{
    const double s = GetParam();
    ModelSelectorComponent& panel = makeSelector(Slot::Amplifier);
    EXPECT_EQ(panel.getName(), "ModelSelectorView");
    EXPECT_FALSE(panel.isVisible());
    panel.setSize(static_cast<int>(1600 * s), static_cast<int>(840 * s));

    const juce::Rectangle<double> list = panel.tableListBox.getBounds().toDouble();
    EXPECT_NEAR(list.getCentreX(), 800 * s, 1.0);
    EXPECT_NEAR(list.getCentreY(), 270 * s, 1.0);
    EXPECT_NEAR(list.getWidth(), 1500 * s, 1.0);
    EXPECT_NEAR(list.getHeight(), 540 * s, 1.0);

    const juce::Rectangle<double> disclaimer = panel.disclaimerLabel.getBounds().toDouble();
    EXPECT_NEAR(disclaimer.getCentreX(), 800 * s, 1.0);
    EXPECT_NEAR(disclaimer.getCentreY(), 590 * s, 1.0);
    EXPECT_NEAR(panel.disclaimerLabel.getFont().getHeight(), 18 * s, 0.01);
    EXPECT_TRUE(panel.disclaimerLabel.getText().startsWith("Disclaimer:"));

    EXPECT_EQ(panel.tableListBox.getRowHeight(), static_cast<int>(s * 180));
    EXPECT_EQ(panel.tableListBox.getHeader().getColumnWidth(1), static_cast<int>(s * 1600));
    EXPECT_EQ(panel.tableListBox.getHeader().getNumColumns(true), 1);
    EXPECT_EQ(panel.tableListBox.getHeaderHeight(), 0);
}

INSTANTIATE_TEST_SUITE_P(Scales, ModelSelectorLayoutTest, ::testing::Values(1.0, 0.5));

TEST_F(ModelSelectorComponentTest, ShowsTheNoResultsTextFromTheNextIdleTickWhileTheListIsEmpty)
{
    ModelSelectorComponent& panel = makeSelector(Slot::Cabinet);
    EXPECT_EQ(panel.noResultsLabel.getText(), "No results found for the specified criteria");
    Vantor::juce_ext::testing::showOnDesktop(panel);
    EXPECT_EQ(panel.tableListBox.getNumRows(), 0);
    // An empty list alone does not show the label. Its visibility changes in refresh, so after
    // setSlot below the old state stays until the next refresh call.
    EXPECT_FALSE(panel.noResultsLabel.isVisible());
    panel.refresh(false);
    EXPECT_TRUE(panel.noResultsLabel.isVisible());

    panel.setSlot(Slot::Amplifier);
    EXPECT_TRUE(panel.noResultsLabel.isVisible());
    panel.refresh(false);
    EXPECT_FALSE(panel.noResultsLabel.isVisible());
}

TEST_F(ModelSelectorComponentTest, SettingTheSlotRebuildsTheRows)
{
    ModelSelectorComponent& panel = makeSelector(Slot::Amplifier);
    EXPECT_EQ(panel.tableListBox.getNumRows(), 3);
    panel.setSlot(Slot::Stompbox2);
    EXPECT_EQ(panel.tableListBox.getSlot(), Slot::Stompbox2);
    EXPECT_EQ(listedNames(panel.tableListBox),
              (std::vector<std::string>{"Basic Compressor", "Grelvane", "Ostrovel", "Sovrelle"}));
    EXPECT_EQ(panel.tableListBox.getNumRows(), 4);
}

enum class CloseBy
{
    Escape,
    ClickOutside,
    ListBackground
};

class ModelSelectorClosingTest : public ModelSelectorComponentTest, public ::testing::WithParamInterface<CloseBy>
{};

TEST_P(ModelSelectorClosingTest, ClosesOnceWithOneChangeMessageAndLeavesTheSlotAlone)
{
    ModelSelectorComponent& panel = makeSelector(Slot::Amplifier);
    ChangeCounter changes(panel);
    ZelvikModule::Instance* before = amplifier();
    open();
    ASSERT_TRUE(panel.isVisible());

    // Declared outside the switch so that the second window outlives its case and still exists
    // while the messages are pumped below.
    juce::Component elsewhere;
    switch (GetParam()) {
    case CloseBy::Escape: {
        panel.tableListBox.grabKeyboardFocus();
        ASSERT_TRUE(panel.tableListBox.hasKeyboardFocus(true));
        // The key goes where JUCE sends a key press: to the focused component, then up through its parents.
        juce::ComponentPeer* peer = panel.getPeer();
        ASSERT_NE(peer, nullptr);
        EXPECT_TRUE(peer->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey)));
        break;
    }
    case CloseBy::ClickOutside: {
        // Starts 20 pixels to the right of the panel, so the click cannot land on the panel
        // itself.
        elsewhere.setBounds(panel.getScreenX() + panel.getWidth() + 20, panel.getScreenY(), 50, 50);
        Vantor::juce_ext::testing::showOnDesktop(elsewhere);
        ASSERT_TRUE(elsewhere.isCurrentlyBlockedByAnotherModalComponent());
        elsewhere.getPeer()->handleMouseEvent(
            juce::MouseInputSource::InputSourceType::mouse, {10.0f, 10.0f}, juce::ModifierKeys::leftButtonModifier,
            juce::MouseInputSource::defaultPressure, 0.0f, juce::Time::currentTimeMillis());
        // The same position without a button modifier is the release. It completes the click, so
        // the shared mouse source is not left with its button down.
        elsewhere.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, {10.0f, 10.0f}, {},
                                              juce::MouseInputSource::defaultPressure, 0.0f,
                                              juce::Time::currentTimeMillis());
        break;
    }
    case CloseBy::ListBackground:
        panel.tableListBox.backgroundClicked(leftMouse(panel.tableListBox, {}, {}));
        break;
    }

    // Waiting for at least one message and then pumping for longer gives a second message the
    // chance to arrive, which the exact count would then catch.
    EXPECT_TRUE(pumpUntil([&] { return changes.count >= 1; }));
    deliverPendingMessages(50);
    EXPECT_EQ(changes.count, 1);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_FALSE(panel.isCurrentlyModal());
    EXPECT_EQ(amplifier(), before);
}

INSTANTIATE_TEST_SUITE_P(Events, ModelSelectorClosingTest,
                         ::testing::Values(CloseBy::Escape, CloseBy::ClickOutside, CloseBy::ListBackground),
                         [](const auto& info) {
                             switch (info.param) {
                             case CloseBy::Escape:
                                 return std::string("Escape");
                             case CloseBy::ClickOutside:
                                 return std::string("ClickOutside");
                             case CloseBy::ListBackground:
                                 return std::string("ListBackground");
                             }
                             return std::string();
                         });

TEST_F(ModelSelectorComponentTest, OtherKeysAndOtherBroadcastersLeaveThePanelOpen)
{
    ModelSelectorComponent& panel = makeSelector(Slot::Amplifier);
    ChangeCounter changes(panel);
    open();
    EXPECT_FALSE(panel.keyPressed(juce::KeyPress('a'), &panel));
    EXPECT_FALSE(panel.keyStateChanged(true, &panel));
    // The panel listens for changes, so a callback naming an unrelated broadcaster must not be
    // taken for a pick in its list.
    juce::ChangeBroadcaster stranger;
    panel.changeListenerCallback(&stranger);
    deliverPendingMessages(30);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(panel.isCurrentlyModal());
    EXPECT_EQ(changes.count, 0);
}

TEST_F(ModelSelectorComponentTest, PickingTheModelAlreadyInTheSlotReloadsItsReferenceProgramAndCloses)
{
    ModelSelectorComponent& panel = makeSelector(Slot::Amplifier);
    ChangeCounter changes(panel);
    ZelvikModule::Instance* placed = application->controller.setSlotModel(Model::Amp2, Slot::Amplifier);
    ASSERT_NE(placed, nullptr);
    ZelvikModule::Processor& reference = *placed->getProcessor(0);
    const float initial = reference.getParameterValue(0);
    // Picks a value at least 0.4 away from the initial one: 0.3 gives 0.9, and 0.5 gives 0.1. The
    // later comparison with the initial value can then pass only if the parameter was really
    // reset.
    const float changed = initial < 0.5f ? 0.9f : 0.1f;
    ASSERT_TRUE(reference.setParameterValue(0, changed));
    ASSERT_NEAR(reference.getParameterValue(0), changed, 1e-6);

    open();
    panel.setSize(1600, 840);
    // Column ids start at 1 and rows at 0, so this is the second row, which holds Amp 2 in the
    // sorted list.
    auto* item = dynamic_cast<ModelSelectorTableItem*>(panel.tableListBox.getCellComponent(1, 1));
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->getModel(), Model::Amp2);
    item->mouseDown(leftMouse(*item, {10.0f, 10.0f}, {10.0f, 10.0f}));

    // The slot and the parameter are checked before any message is pumped, so the reload has to
    // happen inside mouseDown. Only the change message is waited for.
    EXPECT_EQ(amplifier(), placed);
    EXPECT_NEAR(reference.getParameterValue(0), initial, 1e-6);
    EXPECT_TRUE(pumpUntil([&] { return changes.count == 1; }));
    EXPECT_FALSE(panel.isVisible());
    EXPECT_FALSE(panel.isCurrentlyModal());
}

} // namespace
