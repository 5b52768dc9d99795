/*
 * Checks that the amplifier, stompbox and effects views show the panels that the controller holds
 * for their slots. A test usually places models through the controller, refreshes or idles a view,
 * then compares the view's panel pointers, child list, bounds and button states with the
 * controller's side. A refresh settles which panel sits in which column, while captions and knob
 * values follow on an idle pass. Closing the selector reaches the view as a message, so those
 * tests pump until the result appears. Where a window's timer is stopped, idle passes come from
 * explicit onIdle calls.
 */
#include "ui/editor/tests/ModelSelectorTestSupport.h"

#include "app_framework/juce/JuceConversions.h"
#include "app_framework/juce/tests/EditorTestSupport.h"
#include "product/ZelvikController.h"
#include "product/ZelvikModulePanel.h"
#include "ui/editor/AmplifierComponent.h"
#include "ui/editor/EffectsComponent.h"
#include "ui/editor/ModelSelectorTableItem.h"
#include "ui/editor/StompboxesComponent.h"
#include "ui/toolkit/ZelvikLookAndFeelImpl.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace MainEditorTesting;
using ToolkitTesting::deliverPendingMessages;
using ToolkitTesting::pumpUntil;
using Zelvik::Model;
using Zelvik::Slot;

namespace {

// Compares addresses without dereferencing the child, so a pointer to a panel that has since been
// replaced can still be looked up.
int timesChildOf(const juce::Component& parent, const juce::Component* child)
{
    int count = 0;
    for (const juce::Component* each : parent.getChildren())
        count += each == child ? 1 : 0;
    return count;
}

// Fixture that reaches slots through the controller and not through a view, which gives each test
// an independent answer to compare the view with.
class ModuleViewsTest : public MainEditorTest
{
protected:
    ZelvikController& controller() { return application->controller; }
    // Null stands for an empty slot as well as for an instance without an editor. A comparison
    // with a view's panel therefore also succeeds when both are null, and tests that use the panel
    // afterwards check it first.
    ZelvikModulePanel* panelIn(Slot::Value slot)
    {
        ZelvikModule::Instance* instance = controller().getSlotInstance(slot);
        return instance != nullptr ? instance->getEditor() : nullptr;
    }
    // Puts a model in a slot and returns its panel. A refused placement is recorded as a non-fatal
    // failure naming the model id, and null comes back.
    ZelvikModulePanel* place(int32_t model, Slot::Value slot)
    {
        ZelvikModule::Instance* instance = controller().setSlotModel(model, slot);
        EXPECT_NE(instance, nullptr) << model;
        return instance != nullptr ? instance->getEditor() : nullptr;
    }
    void emptyAll()
    {
        // Walks the slot numbers from 0 to count - 1 and clears each one but the cabinet, which
        // keeps whatever it holds.
        for (int32_t slot = 0; slot < Slot::count; ++slot)
            if (slot != Slot::Cabinet)
                controller().clearSlot(static_cast<Slot::Value>(slot));
    }
    /** The design size of a panel, from its resize helper. */
    static juce::Point<int> designSize(const ZelvikModulePanel& panel)
    {
        const auto* helper = panel.getComponentResizeHelper();
        // Without a helper the size is 0 by 0, so a size expectation on a real panel fails instead
        // of dereferencing null.
        return helper != nullptr ? juce::Point<int>(helper->getOriginalWidth(), helper->getOriginalHeight())
                                 : juce::Point<int>();
    }
};

// Amplifier view -----------------------------------------------------------------------------------------------------

TEST_F(ModuleViewsTest, AnEmptyAmplifierSlotShowsOnlyTheModelButtonReadingSelect)
{
    ZelvikAudioApplicationEditor& window = openEditor();
    AmplifierComponent& view = window.amplifierView;
    EXPECT_EQ(view.getName(), "AmpView");
    controller().clearSlot(Slot::Amplifier);
    window.refreshAllViews();
    // The caption is brought up to date by the idle pass, so it is run before the button text is
    // read.
    view.onIdle();

    EXPECT_EQ(view.slotEditor, nullptr);
    EXPECT_EQ(view.modelButton.getButtonText(), "Select...");
    int visibleChildren = 0;
    // Counts over all direct children, so a stray visible component fails the test even when the
    // button and the selector are both in the right state.
    for (const juce::Component* child : view.getChildren())
        visibleChildren += child->isVisible() ? 1 : 0;
    EXPECT_EQ(visibleChildren, 1);
    EXPECT_TRUE(view.modelButton.isVisible());
    EXPECT_FALSE(view.modelSelector.isVisible());
}

TEST_F(ModuleViewsTest, ChoosingAnAmplifierReplacesThePanelAfterTheSelectorCloses)
{
    ZelvikAudioApplicationEditor& window = openEditor();
    // With the timer running, an idle pass could slip in while messages are pumped below and
    // change the caption before the test has seen the old one.
    window.stopTimer();
    window.setActiveView(1);
    Vantor::juce_ext::testing::showOnDesktop(window);
    AmplifierComponent& view = window.amplifierView;
    place(Model::Amp1, Slot::Amplifier);
    window.refreshAllViews();
    view.onIdle();
    EXPECT_EQ(view.modelButton.getButtonText(), "Amp 1");
    // Places are given in a design 900 units high and scaled by the view's height. At a height of
    // 450, s is 0.5 and the button centre (800, 236) lands on (400, 118). The tolerance of one
    // pixel absorbs rounding to whole-pixel bounds.
    const double s = view.getHeight() / 900.0;
    EXPECT_NEAR(view.modelButton.getBounds().toDouble().getCentreX(), 800 * s, 1.0);
    EXPECT_NEAR(view.modelButton.getBounds().toDouble().getCentreY(), 236 * s, 1.0);

    // JUCE delivers a triggered click as a posted message, so the selector is not yet open when
    // this call returns.
    view.modelButton.triggerClick();
    ASSERT_TRUE(pumpUntil([&] { return view.modelSelector.isCurrentlyModal(); }));
    EXPECT_TRUE(view.modelSelector.isVisible());
    EXPECT_NEAR(view.modelSelector.getBounds().toDouble().getCentreX(), 800 * s, 1.0);
    EXPECT_NEAR(view.modelSelector.getBounds().toDouble().getCentreY(), 550 * s, 1.0);

    ZelvikModulePanel* old = view.slotEditor;
    // Table column ids start at 1 and rows at 0, so this is the second row. The checks below make
    // sure it is the expected model before it is pressed.
    auto* item = dynamic_cast<ModelSelectorTableItem*>(view.modelSelector.tableListBox.getCellComponent(1, 1));
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->getModel(), Model::Amp2);
    item->mouseDown(leftMouse(*item, {5.0f, 5.0f}, {5.0f, 5.0f}));
    // Placed at once; the view takes the new panel only after the selector's close message.
    EXPECT_EQ(view.slotEditor, old);
    // The slot's panel is looked up again on each poll. The condition is false while the view
    // still holds the old panel and turns true once the close message has made it refresh.
    ASSERT_TRUE(pumpUntil([&] { return view.slotEditor == panelIn(Slot::Amplifier); }));
    EXPECT_FALSE(view.modelSelector.isVisible());
    EXPECT_FALSE(view.modelSelector.isCurrentlyModal());
    EXPECT_EQ(timesChildOf(view, view.slotEditor), 1);
    EXPECT_EQ(timesChildOf(view, old), 0);
    // The refresh has exchanged the panel, but the caption still names the previous model until
    // the idle pass below.
    EXPECT_EQ(view.modelButton.getButtonText(), "Amp 1");
    view.onIdle();
    EXPECT_EQ(view.modelButton.getButtonText(), "Amp 2");

    // The choice is also written to the program, where the slot's entry stores the model by its
    // name.
    const Vantor::Variant& entry = programValue("Amplifier");
    ASSERT_TRUE(entry.isObject());
    EXPECT_EQ(text(entry.asObject().getProperty(Vantor::String("Model"))), "Amp 2");
}

TEST_F(ModuleViewsTest, DismissingTheAmplifierSelectorRefreshesAndChangesNothing)
{
    ZelvikAudioApplicationEditor& window = openEditor();
    window.stopTimer();
    window.setActiveView(1);
    Vantor::juce_ext::testing::showOnDesktop(window);
    AmplifierComponent& view = window.amplifierView;
    place(Model::Amp3, Slot::Amplifier);
    window.refreshAllViews();
    ZelvikModulePanel* panel = view.slotEditor;
    ASSERT_NE(panel, nullptr);
    // Taken before opening, so the wait below measures the refreshes caused by this one open and
    // dismiss.
    const int refreshes = view.getNumRefreshes();

    view.openModelSelector();
    ASSERT_TRUE(view.modelSelector.isCurrentlyModal());
    // The key is handed straight to the handler, which needs no keyboard focus. A true result
    // means that the selector consumed it.
    EXPECT_TRUE(view.modelSelector.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey), &view.modelSelector));
    ASSERT_TRUE(pumpUntil([&] { return view.getNumRefreshes() == refreshes + 1; }));
    // Dismissal goes through the same refresh as a choice, so the panel must survive it: same
    // pointer in the view and in the slot, still parented once.
    EXPECT_EQ(view.slotEditor, panel);
    EXPECT_EQ(panelIn(Slot::Amplifier), panel);
    EXPECT_EQ(timesChildOf(view, panel), 1);

    // Another broadcaster's message is not the selector's.
    juce::ChangeBroadcaster stranger;
    view.changeListenerCallback(&stranger);
    EXPECT_EQ(view.getNumRefreshes(), refreshes + 1);
}

// Stompbox and effects views
// -------------------------------------------------------------------------------------------

class StompboxLayoutTest : public ModuleViewsTest, public ::testing::WithParamInterface<int>
{};

// The parameter is the view's width and the height stays 450, half of the 900-unit design.
// Positions and sizes must follow the height alone, so each width expects the same numbers.
TEST_P(StompboxLayoutTest, PanelsSitInTheirColumnsAtHalfSizeWhateverTheWidth)
{
    const int32_t models[] = {Model::BasicCompressor, Model::Grelvane, Model::Ostrovel, Model::Sovrelle};
    for (int i = 0; i < 4; ++i)
        place(models[i], static_cast<Slot::Value>(i));
    // Built directly on the application and not taken from an editor window, so no surrounding
    // layout overrides the size set next.
    StompboxesComponent view(*application, "StompboxesView");
    view.setSize(GetParam(), 450);
    view.refresh();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ZelvikModulePanel* panel = view.slotEditors[static_cast<std::size_t>(i)];
        // Stops the test on a mismatch, because the lines below dereference the panel.
        ASSERT_EQ(panel, panelIn(static_cast<Slot::Value>(i)));
        EXPECT_EQ(panel->getParentComponent(), &view);
        const juce::Rectangle<double> bounds = panel->getBounds().toDouble();
        // The columns are 400 design units apart starting at 200, halved here to 100, 300, 500 and
        // 700.
        EXPECT_NEAR(bounds.getCentreX(), 100 + 200 * i, 1.0);
        EXPECT_NEAR(bounds.getCentreY(), 210, 1.0);
        EXPECT_NEAR(bounds.getWidth(), designSize(*panel).x / 2.0, 1.0);
        EXPECT_NEAR(bounds.getHeight(), designSize(*panel).y / 2.0, 1.0);
    }
}

// At 800 the four half-size columns fill the view. At 1600 and 2400 the last centre is still 700,
// so the extra width stays empty on the right and the panels are neither stretched nor recentred.
INSTANTIATE_TEST_SUITE_P(Widths, StompboxLayoutTest, ::testing::Values(800, 1600, 2400));

TEST_F(ModuleViewsTest, EffectPanelsSitInThreeColumnsAndTheFourthEffectHasNone)
{
    emptyAll();
    const int32_t models[] = {Model::ParametricEq, Model::DigitalDelay, Model::DigitalReverb};
    for (int i = 0; i < 3; ++i)
        place(models[i], static_cast<Slot::Value>(Slot::Effect1 + i));
    // The same model as in the second effect slot, so the two panels differ by pointer and not by
    // model.
    ZelvikModulePanel* fourth = place(Model::DigitalDelay, Slot::Effect4);
    ASSERT_NE(fourth, nullptr);

    ZelvikAudioApplicationEditor& window = openEditor();
    window.stopTimer();
    EffectsComponent& view = window.effectsView;
    // A height of 900 gives a scale of 1, which is why panel widths are compared with the design
    // size undivided.
    view.setSize(1600, 900);
    view.refresh();
    // Three columns 533 apart: 266, 799 and 1332.
    const int xs[] = {266, 799, 1332};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ZelvikModulePanel* panel = view.slotEditors[static_cast<std::size_t>(i)];
        ASSERT_EQ(panel, panelIn(static_cast<Slot::Value>(Slot::Effect1 + i)));
        EXPECT_NEAR(panel->getBounds().toDouble().getCentreX(), xs[i], 1.0);
        EXPECT_NEAR(panel->getBounds().toDouble().getCentreY(), 420, 1.0);
        EXPECT_EQ(panel->getWidth(), designSize(*panel).x);
    }
    // The fourth effect has a panel, but no view may adopt it, so all three are searched. The
    // casts give the braced list a single element type, which the loop needs to deduce it.
    for (const juce::Component* parent :
         {static_cast<juce::Component*>(&window.stompboxesView), static_cast<juce::Component*>(&window.amplifierView),
          static_cast<juce::Component*>(&window.effectsView)})
        EXPECT_EQ(timesChildOf(*parent, fourth), 0) << parent->getName();
}

TEST_F(ModuleViewsTest, AProgramThatMovesAPanelShowsItOnceInItsNewColumn)
{
    emptyAll();
    place(Model::Grelvane, Slot::Stompbox2);
    ZelvikAudioApplicationEditor& window = openEditor();
    window.stopTimer();
    StompboxesComponent& view = window.stompboxesView;
    ASSERT_NE(view.slotEditors[1], nullptr);

    // Held by value, unlike a plain look at an entry, because the original entry is overwritten
    // below while this one is still in use.
    const Vantor::Variant entry = programValue("Stompbox 2");
    ASSERT_TRUE(entry.isObject());
    setProgramValue("Stompbox 4", entry);
    // A void value is how the program expresses an empty slot.
    setProgramValue("Stompbox 2", Vantor::Variant());
    // The timer is stopped and no refresh or pumping follows, so the view has to be up to date by
    // the time this call returns.
    controller().applyProgram();

    ZelvikModulePanel* moved = panelIn(Slot::Stompbox4);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(view.slotEditors[1], nullptr);
    EXPECT_EQ(view.slotEditors[3], moved);
    // Counts panels by type, which also catches a leftover whose pointer the test does not know.
    int panels = 0;
    for (const juce::Component* child : view.getChildren())
        panels += dynamic_cast<const ZelvikModulePanel*>(child) != nullptr ? 1 : 0;
    EXPECT_EQ(panels, 1);
    EXPECT_EQ(timesChildOf(view, moved), 1);
    // The fourth column's design centre is 200 + 3 * 400 = 1400.
    const double s = view.getHeight() / 900.0;
    EXPECT_NEAR(moved->getBounds().toDouble().getCentreX(), 1400 * s, 1.0);
}

TEST_F(ModuleViewsTest, AHiddenViewsPanelsCatchUpOnTheFirstIdlePassAfterItShows)
{
    emptyAll();
    place(Model::Grelvane, Slot::Stompbox1);
    ZelvikAudioApplicationEditor& window = openEditor();
    window.stopTimer();
    // Activating the amplifier view leaves the stompboxes hidden, while their panels already exist
    // and can be inspected.
    window.setActiveView(1);
    Vantor::juce_ext::testing::showOnDesktop(window);
    window.onIdle();

    auto* panel = dynamic_cast<ZelvikModuleEditor*>(window.stompboxesView.slotEditors[0]);
    ASSERT_NE(panel, nullptr);
    juce::Slider* knob = nullptr;
    int index = -1;
    // Finds the first slider tied to a parameter. A negative binding marks a slider without one,
    // and moving a parameter would tell nothing about it.
    for (juce::Component* child : panel->getChildren())
        if (auto* slider = dynamic_cast<juce::Slider*>(child);
            slider != nullptr && panel->getSliderBinding(slider) >= 0) {
            knob = slider;
            index = panel->getSliderBinding(slider);
            break;
        }
    ASSERT_NE(knob, nullptr);
    // The value is set on the processor and bypasses the knob, so the knob can show it only once
    // the view has caught up.
    ZelvikModule::Processor& reference = *controller().getSlotInstance(Slot::Stompbox1)->getProcessor(0);
    // Picks a target on the far side of the middle: 0.2 goes to 0.85 and 0.7 goes to 0.15. The
    // step is at least 0.35, so a knob that failed to move cannot pass within the tolerance below.
    const float target = reference.getParameterValue(index) < 0.5f ? 0.85f : 0.15f;
    const double before = knob->getValue();
    ASSERT_TRUE(reference.setParameterValue(index, target));

    // Several passes, so an update that merely lags by a pass or two would also be caught. The
    // exact comparison afterwards demands that the hidden knob was not touched.
    for (int pass = 0; pass < 3; ++pass)
        window.onIdle();
    EXPECT_EQ(knob->getValue(), before);

    window.setActiveView(0);
    // A component counts as showing when it and its parents are visible and the top one is on the
    // desktop, which is why the window was put there first.
    ASSERT_TRUE(window.stompboxesView.isShowing());
    window.onIdle();
    EXPECT_NEAR(knob->getValue(), target, 1e-3);
}

// Slot controls ------------------------------------------------------------------------------------------------------

TEST_F(ModuleViewsTest, SlotControlsSitAboveEachColumnInFrontOfThePanelsAndBehindTheSelector)
{
    StompboxesComponent view(*application, "StompboxesView");
    view.setSize(800, 450);
    view.refresh();
    ASSERT_EQ(view.modelButtons.size(), 4u);
    // A child's index rises from back to front, so a lower index means being drawn behind. The
    // order required below is panel, then slot controls, then selector.
    const int selectorIndex = view.getIndexOfChildComponent(&view.modelSelector);
    for (int i = 0; i < 4; ++i) {
        const auto index = static_cast<std::size_t>(i);
        // Half the design places at half the size: centres (c, 140), (c - 126, 140) and (c + 126, 140).
        const int c = (200 + 400 * i) / 2;
        // For the second column c is 300: the model button starts at 250, the swap button at 228
        // and the remove button at 354. The top edge 61 plus half the height of 18 gives the
        // centre 70, half of 140.
        const struct
        {
            juce::Component* control;
            juce::Rectangle<int> bounds;
        } expected[] = {{view.modelButtons[index].get(), {c - 50, 61, 100, 18}},
                        {view.swapButtons[index].get(), {c - 63 - 9, 61, 18, 18}},
                        {view.removeButtons[index].get(), {c + 63 - 9, 61, 18, 18}}};
        for (const auto& row : expected) {
            EXPECT_EQ(row.control->getParentComponent(), &view) << i;
            EXPECT_TRUE(row.control->isVisible()) << i;
            EXPECT_EQ(row.control->getBounds(), row.bounds) << i;
            EXPECT_LT(view.getIndexOfChildComponent(row.control), selectorIndex) << i;
        }
        // The slots are not filled by this test, so a column may have no panel to compare with.
        if (view.slotEditors[index] != nullptr) {
            EXPECT_LT(view.getIndexOfChildComponent(view.slotEditors[index]),
                      view.getIndexOfChildComponent(view.modelButtons[index].get()));
        }
        EXPECT_EQ(view.swapButtons[index]->getTitle(), "Swap Slot " + juce::String(i + 1) + " Model");
        EXPECT_EQ(view.removeButtons[index]->getTitle(), "Remove Slot " + juce::String(i + 1) + " Model");
    }
    EXPECT_EQ(view.modelSelector.getParentComponent(), &view);
    EXPECT_FALSE(view.modelSelector.isVisible());
    // Before any column is clicked, the selector is set to the first slot of its view.
    EXPECT_EQ(view.modelSelector.tableListBox.getSlot(), Slot::Stompbox1);
    EffectsComponent effects(*application, "EffectsView");
    EXPECT_EQ(effects.modelSelector.tableListBox.getSlot(), Slot::Effect1);
    // There are three sets of controls, although a fourth effect slot exists, matching the three
    // effect columns.
    EXPECT_EQ(effects.swapButtons.size(), 3u);
    EXPECT_EQ(effects.swapButtons[2]->getParentComponent(), &effects);
}

TEST_F(ModuleViewsTest, ASwapOverAnEmptySlotIsTheControllersGapFillingMoveAndRemoveEmptiesTheSlot)
{
    emptyAll();
    // The instances are kept so that the later checks can show that the same objects moved, and
    // were not recreated from their models.
    ZelvikModule::Instance* first = controller().setSlotModel(Model::Grelvane, Slot::Stompbox1);
    ZelvikModule::Instance* third = controller().setSlotModel(Model::Ostrovel, Slot::Stompbox3);
    StompboxesComponent view(*application, "StompboxesView");
    view.refresh();

    // The first click marks a column as pending and the second carries out the swap. Columns are
    // numbered from 0, with -1 for none pending.
    view.swapClicked(0);
    EXPECT_EQ(view.getPendingSwapSlot(), 0);
    view.swapClicked(2);
    EXPECT_EQ(view.getPendingSwapSlot(), -1);
    // Slots 1 to 3 go from Grelvane, empty, Ostrovel to empty, Ostrovel, Grelvane. A plain
    // exchange would have left the middle slot empty; here the model from slot 3 moves into the
    // gap instead.
    EXPECT_EQ(controller().getSlotInstance(Slot::Stompbox1), nullptr);
    EXPECT_EQ(controller().getSlotInstance(Slot::Stompbox2), third);
    EXPECT_EQ(controller().getSlotInstance(Slot::Stompbox3), first);
    // The view already shows the new arrangement without a refresh from the test, so the click
    // handler has to bring it about.
    EXPECT_EQ(view.slotEditors[0], nullptr);
    EXPECT_EQ(view.slotEditors[1], third->getEditor());
    EXPECT_EQ(view.slotEditors[2], first->getEditor());

    // A second click on the pending column cancels.
    view.swapClicked(1);
    view.swapClicked(1);
    EXPECT_EQ(view.getPendingSwapSlot(), -1);
    EXPECT_EQ(controller().getSlotInstance(Slot::Stompbox2), third);

    // Removal has to reach three places at once: the controller's slot, the view's column and the
    // program's entry.
    view.removeClicked(1);
    EXPECT_EQ(controller().getSlotInstance(Slot::Stompbox2), nullptr);
    EXPECT_EQ(view.slotEditors[1], nullptr);
    EXPECT_EQ(timesChildOf(view, third->getEditor()), 0);
    EXPECT_TRUE(programValue("Stompbox 2").isVoid());
}

// The slot's current model reads as chosen when the selector opens for it, and no other row does.
TEST_F(ModuleViewsTest, TheSelectorMarksTheColumnsCurrentModelAsChosen)
{
    emptyAll();
    place(Model::Grelvane, Slot::Stompbox2);
    StompboxesComponent view(*application, "StompboxesView");
    view.refresh();
    Vantor::juce_ext::testing::showOnDesktop(view);

    // Collects the models of the rows that read as chosen. The table returns null for rows without
    // a component, such as those scrolled out of sight, and the cast lets them be skipped.
    const auto chosenModels = [&] {
        std::vector<int32_t> chosen;
        ModelSelectorTableListBox& list = view.modelSelector.tableListBox;
        for (int r = 0; r < list.getNumRows(); ++r)
            if (auto* item = dynamic_cast<ModelSelectorTableItem*>(list.getCellComponent(1, r));
                item != nullptr && item->isChosen()) {
                chosen.push_back(item->getModel());
                // Chosen, not greyed: white text on a lit row.
                EXPECT_EQ(item->nameLabel.findColour(juce::Label::textColourId),
                          ZelvikLookAndFeelImpl::getPaletteWhite());
                // Paints the row into an image at scale 1, so image and component pixels match.
                // For a row 200 wide and 30 high, the sample is taken at (199, 15), the right edge
                // at mid height.
                const juce::Image row = item->createComponentSnapshot(item->getLocalBounds(), false, 1.0f);
                EXPECT_EQ(row.getPixelAt(item->getWidth() - 1, item->getHeight() / 2),
                          ZelvikLookAndFeelImpl::getPaletteWhite());
            }
        return chosen;
    };
    view.modelClicked(1);
    // Rows need to be on screen to have a component, so the list is brought to its top before it
    // is read.
    view.modelSelector.tableListBox.scrollToEnsureRowIsOnscreen(0);
    EXPECT_EQ(chosenModels(), std::vector<int32_t>{Model::Grelvane});
    // One selector serves all columns of the view, so it is closed before being opened for
    // another.
    view.modelSelector.close();

    view.modelClicked(0);
    EXPECT_TRUE(chosenModels().empty()) << "an empty slot has no chosen model";
    view.modelSelector.close();
}

// One case of the swap button table. The test fills just the first slot, so holdsPanel has to be
// true exactly when column is 0.
struct SwapColourRow
{
    const char* name;
    // The column whose swap button is clicked first, or -1 to leave no swap pending.
    int pending;
    int column;
    bool holdsPanel;
    juce::Colour colour;
    // The opacity of the whole button, separate from any transparency carried in the colour.
    float swapAlpha;
    bool swapEnabled;
};

// GoogleTest finds this by argument type and prints the row's name in failure messages instead of
// its raw bytes.
void PrintTo(const SwapColourRow& row, std::ostream* os)
{
    *os << row.name;
}

class SwapColourTest : public ModuleViewsTest, public ::testing::WithParamInterface<SwapColourRow>
{};

TEST_P(SwapColourTest, SwapButtonsFollowThePendingSwap)
{
    const SwapColourRow& row = GetParam();
    emptyAll();
    place(Model::Grelvane, Slot::Stompbox1);
    StompboxesComponent view(*application, "StompboxesView");
    view.refresh();
    if (row.pending >= 0)
        view.swapClicked(row.pending);
    // The states are read after an idle pass, so that buttons updated there have settled.
    view.onIdle();

    const auto column = static_cast<std::size_t>(row.column);
    IconButton& swap = *view.swapButtons[column];
    EXPECT_EQ(swap.findColour(ModuleColumnsComponent::swapColourId), row.colour);
    EXPECT_FLOAT_EQ(swap.getAlpha(), row.swapAlpha);
    EXPECT_EQ(swap.isEnabled(), row.swapEnabled);
    // Removing depends on the column's own panel and not on a pending swap, so these expectations
    // use holdsPanel alone.
    EXPECT_EQ(view.removeButtons[column]->isEnabled(), row.holdsPanel);
    EXPECT_FLOAT_EQ(view.removeButtons[column]->getAlpha(), row.holdsPanel ? 1.0f : 0.4f);
    EXPECT_EQ(view.modelButtons[column]->getButtonText(), row.holdsPanel ? "Grelvane" : "Select...");
}

const juce::Colour charcoal(32, 36, 40);
// The 0.4 here belongs to the colour. While a swap is pending the button itself stays at alpha
// 1.0, whereas an idle empty column has an opaque colour on a button at alpha 0.4.
const juce::Colour greyPending = juce::Colour(149, 149, 149).withAlpha(0.4f);
const juce::Colour slateOther = juce::Colour(54, 69, 75).withAlpha(0.4f);

// With no swap pending, an empty column cannot start one and its button is disabled. Once a swap
// is pending even empty columns are enabled, since an empty slot is a valid target. The last
// argument names each case after its row, so the names must be unique and usable as identifiers.
INSTANTIATE_TEST_SUITE_P(Table, SwapColourTest,
                         ::testing::Values(SwapColourRow{"NoSwapFilled", -1, 0, true, charcoal, 1.0f, true},
                                           SwapColourRow{"NoSwapEmpty", -1, 1, false, charcoal, 0.4f, false},
                                           SwapColourRow{"PendingColumn", 0, 0, true, greyPending, 1.0f, true},
                                           SwapColourRow{"OtherFilledWhilePending", 2, 0, true, slateOther, 1.0f, true},
                                           SwapColourRow{"EmptyPendingColumn", 1, 1, false, greyPending, 1.0f, true},
                                           SwapColourRow{"EmptyOtherWhilePending", 0, 3, false, slateOther, 1.0f,
                                                         true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModuleViewsTest, TheColumnSelectorLocksTheViewportUntilItClosesAndHidingTheViewportCancelsASwap)
{
    emptyAll();
    ZelvikAudioApplicationEditor& window = openEditor();
    window.stopTimer();
    window.setActiveView(0);
    Vantor::juce_ext::testing::showOnDesktop(window);
    StompboxesComponent& view = window.stompboxesView;
    juce::Viewport& viewport = window.stompboxesViewport;
    ASSERT_EQ(view.getViewport(), &viewport);

    // Column index 2 is the third stompbox slot.
    view.modelClicked(2);
    ASSERT_TRUE(view.modelSelector.isCurrentlyModal());
    EXPECT_TRUE(view.modelSelector.isVisible());
    EXPECT_EQ(view.modelSelector.tableListBox.getSlot(), Slot::Stompbox3);
    // While the selector is open, neither the scroll bars nor dragging can move the content under
    // it.
    EXPECT_FALSE(viewport.isVerticalScrollBarShown());
    EXPECT_FALSE(viewport.isHorizontalScrollBarShown());
    EXPECT_EQ(viewport.getScrollOnDragMode(), juce::Viewport::ScrollOnDragMode::never);
    const double s = view.getHeight() / 900.0;
    // The view area is in the coordinates of the scrolled content, as are the selector's bounds.
    // The selector is centred on the visible part and not on the whole view: a visible area
    // starting at 100 and 800 wide expects 500. The integer halving is one reason for the wider
    // tolerance.
    const juce::Rectangle<int> visible = viewport.getViewArea();
    EXPECT_NEAR(view.modelSelector.getBounds().toDouble().getCentreX(), (visible.getX() + visible.getWidth() / 2), 2.0);
    // Below the top bar, at the selector's own design size scaled with the view.
    EXPECT_NEAR(view.modelSelector.getBounds().toDouble().getCentreY(), ModuleColumnsComponent::selectorCentreY * s,
                1.0);
    EXPECT_NEAR(view.modelSelector.getHeight(), ModelSelectorComponent::designHeight * s, 1.0);
    EXPECT_NEAR(view.modelSelector.getWidth(), ModelSelectorComponent::columnDesignWidth * s, 1.0);

    auto* item = dynamic_cast<ModelSelectorTableItem*>(view.modelSelector.tableListBox.getCellComponent(1, 1));
    ASSERT_NE(item, nullptr);
    item->mouseDown(leftMouse(*item, {5.0f, 5.0f}, {5.0f, 5.0f}));
    // The panel arrives after the selector's close message, so the unlocked viewport is checked
    // once this wait has succeeded.
    ASSERT_TRUE(pumpUntil([&] { return view.slotEditors[2] != nullptr; }));
    EXPECT_EQ(controller().getSlotInstance(Slot::Stompbox3)->getModel(), Model::Grelvane);
    // Unlocking does not switch everything on: the horizontal bar comes back and the vertical one
    // stays hidden.
    EXPECT_FALSE(viewport.isVerticalScrollBarShown());
    EXPECT_TRUE(viewport.isHorizontalScrollBarShown());
    EXPECT_EQ(viewport.getScrollOnDragMode(), juce::Viewport::ScrollOnDragMode::all);

    view.swapClicked(2);
    ASSERT_EQ(view.getPendingSwapSlot(), 2);
    // Hiding the stompboxes must drop the pending swap within this call, as no idle pass or
    // message pumping follows.
    window.setActiveView(1);
    EXPECT_EQ(view.getPendingSwapSlot(), -1);
}

} // namespace
