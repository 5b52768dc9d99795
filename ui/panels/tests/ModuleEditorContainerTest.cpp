/*
 * Checks how a view built on ModuleEditorContainer hosts module panels it doesn't own. The fixture
 * installs the archives, starts a real application and creates views; a test then calls
 * updateModuleEditors, which asks the controller for the instance in each shown slot and takes
 * that instance's panel as a child. Placement goes through the resize helper in design
 * coordinates, so later size changes scale the panels. Since views and controller share the
 * panels, hosting has to follow each slot change, and views must go before the application.
 */
#include "ui/panels/ModuleEditorContainer.h"

#include "app_framework/juce/AudioApplicationEditor.h"
#include "product/ZelvikController.h"
#include "ui/panels/tests/PanelTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace PanelTesting;
using Zelvik::Model;
using Zelvik::Slot;

namespace {

// A hosting view as the main editor's module views are: panels of its slots side by side at y = 420 of its design
// space, re-hosted by the container's contract and refreshed in its idle step.
class TestModuleView : public Vantor::juce_ext::AudioApplicationEditor, public ModuleEditorContainer
{
public:
    // hosted is sized from slots, not from the moved-from shownSlots, so slots must stay declared
    // before hosted.
    TestModuleView(ZelvikAudioApplication& application, std::vector<Slot::Value> shownSlots)
        : AudioApplicationEditor(application, "Test module view"), ModuleEditorContainer(&application.controller),
          slots(std::move(shownSlots)), hosted(slots.size(), nullptr)
    {
        initialiseResizeHelper(designWidth(), designHeight);
    }

    // Detaches the panels without deleting them: they belong to the module instances and can be
    // hosted by another view afterwards.
    ~TestModuleView() override
    {
        for (ZelvikModulePanel* panel : hosted)
            if (panel != nullptr)
                removeChildComponent(panel);
    }

    int designWidth() const { return static_cast<int>(slots.size()) * 533; }

    void updateModuleEditors() override
    {
        // Old panels are all detached before new ones are added. Resetting each entry to null
        // matters because the second loop skips empty slots, which would otherwise keep a stale
        // pointer.
        for (ZelvikModulePanel*& panel : hosted) {
            if (panel != nullptr)
                removeChildComponent(panel);
            panel = nullptr;
        }
        for (std::size_t i = 0; i < slots.size(); ++i) {
            ZelvikModule::Instance* instance = controller->getSlotInstance(slots[i]);
            if (instance == nullptr)
                continue;
            ZelvikModulePanel* panel = instance->getEditor();
            panel->restoreOriginalSize();
            // Index 0 is the back of the z-order, so the view's own children stay in front and
            // each further panel goes behind the one before.
            addAndMakeVisible(panel, 0);
            hosted[i] = panel;
        }
        resizeContent();
    }

    void resizeContent() override
    {
        // These are design coordinates, not current pixels. With four slots the width is 2132,
        // giving centres at 266, 799, 1332 and 1865.
        const int width = designWidth();
        const int count = static_cast<int>(slots.size());
        for (int i = 0; i < count; ++i)
            if (hosted[static_cast<std::size_t>(i)] != nullptr)
                getResizeHelper()->setChildCentrePosition(*hosted[static_cast<std::size_t>(i)],
                                                          width / (2 * count) + i * width / count, 420);
    }

    void onIdle() override
    {
        for (ZelvikModulePanel* panel : hosted)
            if (panel != nullptr)
                panel->updateFromProcessor(false);
    }

    static constexpr int designHeight = 840;
    std::vector<Slot::Value> slots;
    // Runs parallel to slots, with null for a slot that had no instance at the last hosting. The
    // pointers don't own the panels.
    std::vector<ZelvikModulePanel*> hosted;
};

int childCount(const juce::Component& parent, const juce::Component* child)
{
    int count = 0;
    for (const juce::Component* each : parent.getChildren())
        count += each == child ? 1 : 0;
    return count;
}

class ModuleEditorContainerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(installGeneratedArchives());
        application = std::make_unique<ZelvikAudioApplication>(ZelvikProductAssembly::get());
    }

    void TearDown() override
    {
        // The views refer to the application and its controller, and their destructors touch
        // panels owned there, so they are destroyed first.
        views.clear();
        application.reset();
    }

    // The returned reference survives further calls, because the vector holds pointers and growing
    // it doesn't move the views. It ends when its entry is reset.
    TestModuleView& makeView(std::vector<Slot::Value> slots)
    {
        views.push_back(std::make_unique<TestModuleView>(*application, std::move(slots)));
        showOnDesktop(*views.back());
        return *views.back();
    }

    // Looks the panel up afresh, so a test can compare what a view hosts with what the slot holds
    // now.
    ZelvikModulePanel* panelIn(Slot::Value slot)
    {
        ZelvikModule::Instance* instance = application->controller.getSlotInstance(slot);
        return instance != nullptr ? instance->getEditor() : nullptr;
    }

    std::unique_ptr<ZelvikAudioApplication> application;
    std::vector<std::unique_ptr<TestModuleView>> views;
};

TEST_F(ModuleEditorContainerTest, EmptySlotLeavesItsPlaceEmpty)
{
    application->controller.clearSlot(Slot::Stompbox2);
    TestModuleView& view = makeView({Slot::Stompbox1, Slot::Stompbox2, Slot::Stompbox3, Slot::Stompbox4});
    view.updateModuleEditors();
    EXPECT_EQ(view.hosted[1], nullptr);
    const int width = view.getWidth();
    for (const std::size_t i : {0u, 2u, 3u}) {
        ASSERT_NE(view.hosted[i], nullptr) << i;
        EXPECT_EQ(view.hosted[i], panelIn(view.slots[i]));
        const juce::Point<int> centre = view.hosted[i]->getBoundsInParent().getCentre();
        EXPECT_NEAR(centre.x, width / 8 + static_cast<int>(i) * width / 4, 1) << i;
        EXPECT_NEAR(centre.y, 420, 1) << i;
    }
    EXPECT_EQ(view.getNumChildComponents(), 3);
}

TEST_F(ModuleEditorContainerTest, RehostingTwiceKeepsEachPanelOnceAtTheBack)
{
    TestModuleView& view = makeView({Slot::Effect1, Slot::Effect2, Slot::Effect3});
    juce::Component ownButton;
    view.addAndMakeVisible(ownButton);
    view.updateModuleEditors();
    view.updateModuleEditors();
    int hostedCount = 0;
    for (ZelvikModulePanel* panel : view.hosted) {
        if (panel == nullptr)
            continue;
        ++hostedCount;
        EXPECT_EQ(childCount(view, panel), 1);
        EXPECT_LT(view.getIndexOfChildComponent(panel), view.getIndexOfChildComponent(&ownButton));
    }
    // The loop above skips null entries and would pass with nothing hosted, so the count is
    // checked as well.
    EXPECT_EQ(hostedCount, 3) << "the default program fills the three effect slots";
    EXPECT_EQ(view.getIndexOfChildComponent(view.hosted.back()), 0) << "the last one hosted goes to the very back";
    const int width = view.getWidth();
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(view.hosted[static_cast<std::size_t>(i)]->getBoundsInParent().getCentreX(),
                    width / 6 + i * width / 3, 1);
    // The button is a local that dies with the test body, while the view lives on until TearDown.
    view.removeChildComponent(&ownButton);
}

TEST_F(ModuleEditorContainerTest, EnlargedPanelIsResetBeforeItIsScaledAgain)
{
    TestModuleView& first = makeView({Slot::Effect1, Slot::Effect2, Slot::Effect3});
    first.updateModuleEditors();
    first.setSize(first.getWidth() * 2, first.getHeight() * 2);
    ZelvikModulePanel* panel = first.hosted[0];
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->getWidth(), 1066);

    // A view that has never placed the panel records its size at the first placement: reset, it records 533.
    views.front().reset();
    TestModuleView& second = makeView({Slot::Effect1, Slot::Effect2, Slot::Effect3});
    // Enlarging before hosting makes the first placement happen at double scale. A panel still
    // 1066 wide from the first view would then be recorded at that size and come out at 2132.
    second.setSize(second.getWidth() * 2, second.getHeight() * 2);
    second.updateModuleEditors();
    EXPECT_EQ(panel->getWidth(), 1066);
    EXPECT_EQ(panel->getHeight(), 1066);
    second.setSize(second.designWidth(), TestModuleView::designHeight);
    EXPECT_EQ(panel->getWidth(), 533);
}

TEST_F(ModuleEditorContainerTest, PanelOfAModuleThatLeftStaysValidUntilRehosting)
{
    TestModuleView& view = makeView({Slot::Stompbox1, Slot::Stompbox2, Slot::Stompbox3, Slot::Stompbox4});
    view.updateModuleEditors();
    ZelvikModule::Instance* leaving = application->controller.getSlotInstance(Slot::Stompbox1);
    ASSERT_NE(leaving, nullptr);
    ZelvikModulePanel* oldPanel = leaving->getEditor();
    ASSERT_NE(application->controller.setSlotModel(Model::Ostrovel, Slot::Stompbox1), nullptr);

    // The replaced instance is kept among the spares, which is why its panel can still be painted
    // while the view holds it.
    const auto spares = application->controller.getSpareInstances();
    EXPECT_NE(std::find(spares.begin(), spares.end(), leaving), spares.end());
    EXPECT_EQ(oldPanel->getParentComponent(), &view);
    view.refresh(true);
    oldPanel->repaint();
    // Runs the message loop so that the requested repaint can be handled while the old panel is
    // still a child.
    deliverPendingMessages(20);

    view.updateModuleEditors();
    EXPECT_EQ(oldPanel->getParentComponent(), nullptr);
    EXPECT_EQ(view.hosted[0], panelIn(Slot::Stompbox1));
    EXPECT_NE(view.hosted[0], oldPanel);
}

} // namespace
