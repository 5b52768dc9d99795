// The window's geometry as a user meets it, at the three window scales: in every view, popup and dialog no visible
// control covers another or the logo, no child leaves its parent, no view reaches under the footer, and the top bar's
// and the footer's buttons work when clicked through the window's own mouse handling.

#include "app_framework/ProgramBank.h"
#include "assembly/ZelvikProductAssembly.h"
#include "core/JSON.h"
#include "product/ZelvikController.h"
#include "product/ZelvikModule.h"
#include "ui/editor/FooterComponent.h"
#include "ui/editor/ModelSelectorComponent.h"
#include "ui/editor/ModelSelectorTableItem.h"
#include "ui/editor/ModuleColumnsComponent.h"
#include "ui/editor/StompboxesComponent.h"
#include "ui/editor/ZelvikAudioApplicationEditor.h"
#include "ui/editor/ZelvikLauncher.h"
#include "ui/editor/tests/BankFileTestSupport.h"
#include "ui/toolkit/tests/PopupTestSupport.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr float scales[] = {0.5f, 0.75f, 1.0f};

// A control a user sees: the component, its area in the editor's coordinates and a readable name.
struct Control
{
    juce::Component* component;
    juce::Rectangle<int> area;
    std::string name;
};

// Whether `control` draws a pixel of its own at `point` of `root`: a label's box is mostly empty and a knob's frame
// round its disc is clear, so two controls overlap only where both draw.
bool drawsAt(juce::Component& root, const Control& control, juce::Point<int> point, const juce::Image& snapshot)
{
    const juce::Point<int> local = control.component->getLocalPoint(&root, point);
    return snapshot.getBounds().contains(local) && snapshot.getPixelAt(local.x, local.y).getAlpha() > 48;
}

juce::Image snapshotOf(const Control& control)
{
    // Alone: the control's own drawing without its parent's backdrop.
    return control.component->createComponentSnapshot(control.component->getLocalBounds(), false, 1.0f);
}

bool overlapVisibly(juce::Component& root, const Control& a, const Control& b)
{
    const juce::Rectangle<int> common = a.area.getIntersection(b.area);
    if (common.isEmpty())
        return false;
    const juce::Image first = snapshotOf(a);
    const juce::Image second = snapshotOf(b);
    for (int y = common.getY(); y < common.getBottom(); ++y)
        for (int x = common.getX(); x < common.getRight(); ++x)
            if (drawsAt(root, a, {x, y}, first) && drawsAt(root, b, {x, y}, second))
                return true;
    return false;
}

std::string describe(juce::Component& component)
{
    juce::String name = component.getTitle().isNotEmpty() ? component.getTitle() : component.getName();
    if (auto* button = dynamic_cast<juce::Button*>(&component); button != nullptr && name.isEmpty())
        name = button->getButtonText();
    if (auto* label = dynamic_cast<juce::Label*>(&component); label != nullptr && name.isEmpty())
        name = label->getText();
    juce::String owner;
    for (juce::Component* parent = component.getParentComponent(); parent != nullptr && owner.isEmpty();
         parent = parent->getParentComponent())
        owner = parent->getName();
    return (owner + "/" + name).toStdString();
}

bool isControl(juce::Component& component)
{
    if (auto* label = dynamic_cast<juce::Label*>(&component))
        return label->getText().isNotEmpty();
    return dynamic_cast<juce::Button*>(&component) != nullptr || dynamic_cast<juce::Slider*>(&component) != nullptr ||
           dynamic_cast<juce::ComboBox*>(&component) != nullptr ||
           dynamic_cast<juce::TextEditor*>(&component) != nullptr ||
           dynamic_cast<juce::ImageComponent*>(&component) != nullptr;
}

// Every showing control under `root`, not looking inside controls (a selector's own label is part of it).
void collect(juce::Component& root, juce::Component& component, std::vector<Control>& into)
{
    for (juce::Component* child : component.getChildren()) {
        if (!child->isVisible() || dynamic_cast<juce::TooltipWindow*>(child) != nullptr)
            continue;
        const juce::Rectangle<int> area = root.getLocalArea(child, child->getLocalBounds());
        if (isControl(*child)) {
            if (!area.isEmpty())
                into.push_back({child, area, describe(*child)});
        } else {
            collect(root, *child, into);
        }
    }
}

std::vector<Control> controlsUnder(juce::Component& root, juce::Component& part)
{
    std::vector<Control> controls;
    collect(root, part, controls);
    return controls;
}

// Pairs of controls whose overlap a rule of the window itself imposes (the places and sizes are the window's
// contract), each with the reason.
struct Exception
{
    std::function<bool(const Control&, const Control&)> applies;
    const char* why;
};

template <typename First, typename Second>
bool pairOf(const Control& a, const Control& b, const std::function<bool(First&, Second&)>& test)
{
    auto* first = dynamic_cast<First*>(a.component);
    auto* second = dynamic_cast<Second*>(b.component);
    return first != nullptr && second != nullptr && test(*first, *second);
}

const std::vector<Exception> overlapExceptions = {
    // The cabinet panel's model boxes show no text of their own: the cabinet name label lies in front of each box
    // and shows its selection.
    {[](const Control& a, const Control& b) {
         const std::function<bool(juce::Label&, juce::ComboBox&)> inFront = [](juce::Label& label,
                                                                               juce::ComboBox& box) {
             return label.getParentComponent() == box.getParentComponent() &&
                    box.getBoundsInParent().contains(label.getBoundsInParent().getCentre());
         };
         return pairOf(a, b, inFront) || pairOf(b, a, inFront);
     },
     "cabinet name label in front of its model box"},
};

bool excepted(const Control& a, const Control& b)
{
    for (const Exception& exception : overlapExceptions)
        if (exception.applies(a, b))
            return true;
    return false;
}

void expectNoOverlaps(juce::Component& root, const std::vector<Control>& controls, const std::string& where)
{
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j)
            if (overlapVisibly(root, controls[i], controls[j]) && !excepted(controls[i], controls[j]))
                ADD_FAILURE() << where << ": " << controls[i].name << " " << controls[i].area.toString() << " overlaps "
                              << controls[j].name << " " << controls[j].area.toString();
}

// Children of `component` that leave it, at any depth below it; `skip` names parents whose children may lie outside
// by a rule of the window.
void expectChildrenInside(juce::Component& component, const std::string& where,
                          const std::function<bool(juce::Component&)>& skip)
{
    if (!component.isVisible())
        return;
    for (juce::Component* child : component.getChildren()) {
        if (!child->isVisible() || dynamic_cast<juce::TooltipWindow*>(child) != nullptr)
            continue;
        if (!skip(*child) && !child->getBounds().isEmpty()) {
            // One pixel of slack: centres and sizes are rounded separately.
            const juce::Rectangle<int> inParent = child->getBoundsInParent();
            EXPECT_TRUE(component.getLocalBounds().expanded(1).contains(inParent))
                << where << ": " << describe(*child) << " " << inParent.toString() << " leaves " << describe(component)
                << " " << component.getLocalBounds().toString();
        }
        if (dynamic_cast<juce::Viewport*>(&component) == nullptr)
            expectChildrenInside(*child, where, skip);
    }
}

// The stompbox panels are 533 units wide in columns 400 apart; the first and the last reach out of the view.
bool panelOfTheStompboxView(juce::Component& component)
{
    juce::Component* parent = component.getParentComponent();
    return parent != nullptr && parent->getName() == "StompboxesView" &&
           dynamic_cast<juce::Button*>(&component) == nullptr;
}

class EditorLayoutTest : public BankFileTesting::BankFileTest, public ::testing::WithParamInterface<float>
{
protected:
    // The standalone program shows the tempo controls too.
    MainEditorTesting::ScopedStandaloneProcess standalone;

    ZelvikAudioApplicationEditor& openScaled(float scale)
    {
        setSession("GUIScalingFactor", Vantor::Variant(static_cast<double>(scale)));
        ZelvikAudioApplicationEditor& window = openEditor();
        window.addToDesktop(0);
        window.setVisible(true);
        // A few idle steps: the panels show the controls their parameters select.
        ToolkitTesting::deliverPendingMessages(120);
        return window;
    }

    std::string at(const char* what) const { return std::string(what) + " at " + std::to_string(GetParam()); }

    // The top bar's and the footer's controls with those of `part` (a view or a popup), with the logo.
    std::vector<Control> screen(ZelvikAudioApplicationEditor& window, juce::Component& part)
    {
        std::vector<Control> controls;
        for (juce::Component* child : window.getChildren())
            if (child->isVisible() && child != &window.footer && child != &window.stompboxesViewport &&
                child != &window.amplifierView && child != &window.cabinetView && child != &window.effectsViewport &&
                child != &window.updatedVersionView && dynamic_cast<juce::TooltipWindow*>(child) == nullptr) {
                if (isControl(*child) || dynamic_cast<juce::ResizableCornerComponent*>(child) != nullptr)
                    controls.push_back({child, child->getBounds(), describe(*child)});
            }
        for (const Control& control : controlsUnder(window, window.footer))
            if (!part.isParentOf(control.component))
                controls.push_back(control);
        for (const Control& control : controlsUnder(window, part))
            controls.push_back(control);
        return controls;
    }

    // The bottom of the top bar's lowest visible control, in the editor's pixels.
    static int headerBottom(ZelvikAudioApplicationEditor& window)
    {
        int bottom = 0;
        for (juce::Component* child : window.getChildren())
            if (child->isVisible() && isControl(*child) && child != &window.updatedVersionView &&
                child->getHeight() < window.getHeight() / 2)
                bottom = std::max(bottom, child->getBottom());
        return bottom;
    }

    // The slot controls of the stompbox and effects views, which lie between the top bar and the panels.
    static std::vector<juce::Component*> slotControlsOf(ModuleColumnsComponent& view)
    {
        std::vector<juce::Component*> controls;
        for (int column = 0; column < view.getNumColumns(); ++column) {
            const auto index = static_cast<std::size_t>(column);
            controls.push_back(view.modelButtons[index].get());
            controls.push_back(view.swapButtons[index].get());
            controls.push_back(view.removeButtons[index].get());
        }
        return controls;
    }

    // The top of the footer's highest visible control, in the editor's pixels.
    static int footerTop(ZelvikAudioApplicationEditor& window)
    {
        int top = window.getHeight();
        for (juce::Component* child : window.footer.getChildren())
            if (child->isVisible() && isControl(*child) && child->getWidth() > 0 && child != &window.footer.tunerPopup)
                top = std::min(top, window.getLocalArea(child, child->getLocalBounds()).getY());
        return top;
    }
};

TEST_P(EditorLayoutTest, ViewsShowNoOverlapNoStrayChildAndNothingUnderTheFooter)
{
    ZelvikAudioApplicationEditor& window = openScaled(GetParam());
    ASSERT_EQ(window.getHeight(), static_cast<int>(900 * GetParam()));
    struct View
    {
        int index;
        const char* name;
        juce::Component* part;
    } views[] = {{0, "stompbox view", &window.stompboxesView},
                 {1, "amplifier view", &window.amplifierView},
                 {2, "cabinet view", &window.cabinetView},
                 {3, "effects view", &window.effectsView}};
    const int footerTopPx = footerTop(window);
    EXPECT_GT(footerTopPx, window.getHeight() / 2);
    for (const View& view : views) {
        window.setActiveView(view.index);
        // The window's idle step (its timer's, run here so that a loaded machine cannot delay it) brings the panels
        // of the view on screen up to date: they then show the controls their parameters select.
        window.onIdle();
        ToolkitTesting::deliverPendingMessages(50);
        const std::vector<Control> controls = screen(window, *view.part);
        EXPECT_GT(controls.size(), 20u) << at(view.name);
        expectNoOverlaps(window, controls, at(view.name));
        expectChildrenInside(window, at(view.name), panelOfTheStompboxView);
        for (const Control& control : controlsUnder(window, *view.part))
            EXPECT_LE(control.area.getBottom(), footerTopPx)
                << at(view.name) << ": " << control.name << " " << control.area.toString() << " runs under the footer";
    }

    // The slot controls show above every column, below the top bar, and are among the controls checked above.
    const int headerBottomPx = headerBottom(window);
    EXPECT_LT(headerBottomPx, window.getHeight() / 4);
    for (auto [index, view] : {std::pair<int, ModuleColumnsComponent*>{0, &window.stompboxesView},
                               std::pair<int, ModuleColumnsComponent*>{3, &window.effectsView}}) {
        window.setActiveView(index);
        window.onIdle();
        for (juce::Component* control : slotControlsOf(*view)) {
            ASSERT_TRUE(control->isShowing()) << at(view->getName().toRawUTF8()) << ": " << describe(*control);
            const juce::Rectangle<int> area = window.getLocalArea(control, control->getLocalBounds());
            EXPECT_GE(area.getY(), headerBottomPx) << at(view->getName().toRawUTF8()) << ": " << describe(*control)
                                                   << " " << area.toString() << " lies under the top bar";
        }
    }
}

// The footer's popups and the model selector, each with the controls it covers left out: a popup is modal.
TEST_P(EditorLayoutTest, PopupsShowNoOverlapAndNoStrayChild)
{
    ZelvikAudioApplicationEditor& window = openScaled(GetParam());
    FooterComponent& footer = window.footer;
    struct Popup
    {
        const char* name;
        juce::Component* component;
        std::function<void()> open;
    } popups[] = {
        {"tuner popup", &footer.tunerPopup, [&] { footer.tunerPopup.setVisible(true); }},
        {"MIDI settings popup", &footer.midiSettingsPopup, [&] { footer.midiSettingsPopup.setVisible(true); }},
        {"input level popup", &footer.inputLevelListener, [&] { footer.inputLevelListener.setVisible(true); }},
        {"update popup", &window.updatedVersionView, [&] { window.updatedVersionView.setVisible(true); }},
        {"amplifier model selector", &window.amplifierView.modelSelector,
         [&] {
             window.setActiveView(1);
             window.amplifierView.modelSelector.setVisible(true);
         }},
        // As a column's model button opens them.
        {"stompbox model selector", &window.stompboxesView.modelSelector,
         [&] {
             window.setActiveView(0);
             window.stompboxesView.modelClicked(3);
         }},
        {"effects model selector", &window.effectsView.modelSelector,
         [&] {
             window.setActiveView(3);
             window.effectsView.modelClicked(0);
         }},
    };
    const int headerBottomPx = headerBottom(window);
    const int footerTopPx = footerTop(window);
    for (const Popup& popup : popups) {
        popup.open();
        ToolkitTesting::deliverPendingMessages(10);
        ASSERT_TRUE(popup.component->isShowing()) << at(popup.name);
        const std::vector<Control> controls = controlsUnder(window, *popup.component);
        EXPECT_FALSE(controls.empty()) << at(popup.name);
        expectNoOverlaps(window, controls, at(popup.name));
        expectChildrenInside(*popup.component, at(popup.name), [](juce::Component&) { return false; });
        // The model selectors (840 units high) reach below the window by their placing rules, the amplifier's by 70
        // units and a column's by 60; their controls must all lie inside.
        for (const Control& control : controls)
            EXPECT_TRUE(window.getLocalBounds().contains(control.area))
                << at(popup.name) << ": " << control.name << " " << control.area.toString() << " leaves the window";
        // A column's selector opens below the top bar, across the view; its list and disclaimer lie above the
        // footer and fill the space down to it, with no blank band in sight (its empty lower part lies under the
        // footer).
        if (dynamic_cast<ModuleColumnsComponent*>(popup.component->getParentComponent()) != nullptr) {
            auto& selector = dynamic_cast<ModelSelectorComponent&>(*popup.component);
            const juce::Rectangle<int> area = window.getLocalArea(&selector, selector.getLocalBounds());
            EXPECT_GE(area.getY(), headerBottomPx) << at(popup.name) << " " << area.toString() << " under the top bar";
            EXPECT_GE(area.getWidth(), window.getWidth() - 2) << at(popup.name) << " " << area.toString();
            const juce::Rectangle<int> list =
                window.getLocalArea(&selector.tableListBox, selector.tableListBox.getLocalBounds());
            const juce::Rectangle<int> disclaimer =
                window.getLocalArea(&selector.disclaimerLabel, selector.disclaimerLabel.getLocalBounds());
            EXPECT_LE(list.getBottom(), footerTopPx) << at(popup.name) << " list " << list.toString();
            EXPECT_LE(disclaimer.getBottom(), footerTopPx) << at(popup.name) << " disclaimer " << disclaimer.toString();
            EXPECT_LT(footerTopPx - disclaimer.getBottom(), (footerTopPx - area.getY()) / 10)
                << at(popup.name) << ": a blank band from " << disclaimer.getBottom() << " to the footer at "
                << footerTopPx;
        }
        popup.component->exitModalState(0);
        popup.component->setVisible(false);
    }
}

// The dialog that the preset menu's "New Bank" opens.
TEST_P(EditorLayoutTest, DialogShowsNoOverlapAndNoStrayChild)
{
    ZelvikAudioApplicationEditor& window = openScaled(GetParam());
    window.refreshPresetMenu(false);
    window.presetSelector.setSelectedId(ZelvikAudioApplicationEditor::newBankId, juce::sendNotificationSync);
    ASSERT_NE(window.alertWindow, nullptr);
    juce::AlertWindow& dialog = *window.alertWindow;
    const std::vector<Control> controls = controlsUnder(dialog, dialog);
    EXPECT_GE(controls.size(), 3u);
    expectNoOverlaps(dialog, controls, at("new bank dialog"));
    expectChildrenInside(dialog, at("new bank dialog"), [](juce::Component&) { return false; });
    dialog.exitModalState(0);
}

// Clicks go through the window's peer, as the system's mouse events do: the peer finds the component under the
// pointer, so whatever lies in front of a button takes its click.
class Clicker
{
public:
    explicit Clicker(juce::Component& window) : window(window) {}

    void clickOn(juce::Component& target)
    {
        const juce::Point<float> centre = window.getLocalPoint(&target, target.getLocalBounds().getCentre()).toFloat();
        juce::ComponentPeer* peer = window.getPeer();
        ASSERT_NE(peer, nullptr);
        const auto send = [&](juce::ModifierKeys mods) {
            time += 50;
            peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, centre, mods,
                                   juce::MouseInputSource::defaultPressure, 0.0f, time);
        };
        send({});
        send(juce::ModifierKeys::leftButtonModifier);
        send({});
        // The window's idle step (every 30 ms) shows what the click changed.
        ToolkitTesting::deliverPendingMessages(100);
    }

private:
    juce::Component& window;
    juce::int64 time = juce::Time::currentTimeMillis();
};

/** Records every start of a program instead of starting it, for the scope. */
class RecordingStarter
{
public:
    RecordingStarter()
        : previous(ZelvikLauncher::setStarter([this](const juce::StringArray& arguments) {
              ++calls;
              return true;
          }))
    {}
    ~RecordingStarter() { ZelvikLauncher::setStarter(previous); }
    RecordingStarter(const RecordingStarter&) = delete;
    RecordingStarter& operator=(const RecordingStarter&) = delete;

    int calls = 0;

private:
    ZelvikLauncher::Starter previous;
};

TEST_P(EditorLayoutTest, TopBarButtonsDoTheirJobWhenClicked)
{
    restartWith({BankFileTesting::makeBank("Alpha", {"A1", "A2", "A3"})});
    ZelvikAudioApplicationEditor& window = openScaled(GetParam());
    Clicker clicker(window);

    // The resize button: 50 % gives 75 %, 75 % gives 100 % and 100 % gives 50 %.
    const int expectedHeight = GetParam() < 0.74f ? 675 : GetParam() < 0.99f ? 900 : 450;
    clicker.clickOn(window.resizeButton);
    EXPECT_EQ(window.getHeight(), expectedHeight) << "resize button at " << GetParam();
    window.setSize(static_cast<int>(1600 * GetParam()), static_cast<int>(900 * GetParam()));

    const juce::String first = window.presetSelector.getText();
    clicker.clickOn(window.nextPresetButton);
    const juce::String second = window.presetSelector.getText();
    EXPECT_NE(second, first) << "next preset at " << GetParam();
    clicker.clickOn(window.previousPresetButton);
    EXPECT_EQ(window.presetSelector.getText(), first) << "previous preset at " << GetParam();

    const bool locked = window.routingLockButton.getToggleState();
    clicker.clickOn(window.routingLockButton);
    EXPECT_NE(window.routingLockButton.getToggleState(), locked) << "routing lock at " << GetParam();
    EXPECT_EQ(session("RoutingLocked").isVoid(), locked);

    // The manual: either it opens, or (none installed here) the window says why.
    RecordingStarter starter;
    clicker.clickOn(window.manualButton);
    bool alertShown = false;
    for (juce::Component* child : window.getChildren())
        alertShown = alertShown || (dynamic_cast<juce::AlertWindow*>(child) != nullptr && child->isVisible());
    EXPECT_TRUE(starter.calls == 1 || alertShown) << "manual button at " << GetParam();

    if (window.tapTempoButton.isVisible()) {
        for (int tap = 0; tap < 3; ++tap) {
            clicker.clickOn(window.tapTempoButton);
            juce::Thread::sleep(150);
        }
        EXPECT_NE(window.tempoValueLabel.getText(), juce::String()) << "tap tempo at " << GetParam();
    }
}

TEST_P(EditorLayoutTest, FooterButtonsDoTheirJobWhenClicked)
{
    ZelvikAudioApplicationEditor& window = openScaled(GetParam());
    FooterComponent& footer = window.footer;
    Clicker clicker(window);
    struct ViewButton
    {
        juce::Button* button;
        int view;
    } viewButtons[] = {{&footer.stompsButton, 0},
                       {&footer.amplifierButton, 1},
                       {&footer.cabinetButton, 2},
                       {&footer.effectsButton, 3}};
    for (const ViewButton& row : viewButtons) {
        clicker.clickOn(*row.button);
        EXPECT_EQ(window.activeView, row.view) << describe(*row.button) << " at " << GetParam();
    }

    struct PopupButton
    {
        juce::Button* button;
        juce::Component* popup;
    } popupButtons[] = {{&footer.tunerButton, &footer.tunerPopup},
                        {&footer.midiSettingsButton, &footer.midiSettingsPopup},
                        {&footer.inputLevelListenerButton, &footer.inputLevelListener}};
    for (const PopupButton& row : popupButtons) {
        ASSERT_FALSE(row.popup->isVisible());
        clicker.clickOn(*row.button);
        EXPECT_TRUE(row.popup->isVisible()) << describe(*row.button) << " at " << GetParam();
        row.popup->exitModalState(0);
        row.popup->setVisible(false);
        ToolkitTesting::deliverPendingMessages(10);
    }
}

// The pedal row arranged with the slot controls, every click through the window's peer: the chain plays the new
// order at once, "Save" stores it, and the processor's state (the host's session) brings it back.
class SlotControlsClickTest : public BankFileTesting::BankFileTest
{
protected:
    ZelvikController& controller() { return application->controller; }
    int32_t modelIn(Zelvik::Slot::Value slot)
    {
        const ZelvikModule::Instance* instance = controller().getSlotInstance(slot);
        return instance != nullptr ? instance->getModel() : -1;
    }
};

TEST_F(SlotControlsClickTest, RemoveSwapAndChooseReachTheChainTheSavedPresetAndTheSession)
{
    using Zelvik::Model;
    using Zelvik::Slot;
    restartWith({BankFileTesting::makeBank("Oskevar", {"Row"})});
    const struct
    {
        Slot::Value slot;
        int32_t model;
    } row[] = {{Slot::Stompbox1, Model::BasicCompressor},
               {Slot::Stompbox2, Model::Grelvane},
               {Slot::Stompbox3, Model::Ostrovel}};
    for (const auto& placed : row)
        ASSERT_NE(controller().setSlotModel(placed.model, placed.slot), nullptr);
    controller().clearSlot(Slot::Stompbox4);

    setSession("GUIScalingFactor", Vantor::Variant(0.75));
    ZelvikAudioApplicationEditor& window = openEditor();
    window.addToDesktop(0);
    window.setVisible(true);
    window.refreshAllViews();
    Clicker clicker(window);
    clicker.clickOn(window.footer.stompsButton);
    ASSERT_EQ(window.activeView, 0);
    StompboxesComponent& view = window.stompboxesView;
    ASSERT_TRUE(view.removeButtons[0]->isShowing());

    clicker.clickOn(*view.removeButtons[0]);
    EXPECT_EQ(modelIn(Slot::Stompbox1), -1);
    EXPECT_EQ(view.slotEditors[0], nullptr);
    EXPECT_EQ(view.modelButtons[0]->getButtonText(), "Select...");
    EXPECT_FALSE(view.removeButtons[0]->isEnabled());

    clicker.clickOn(*view.swapButtons[1]);
    EXPECT_EQ(view.getPendingSwapSlot(), 1);
    clicker.clickOn(*view.swapButtons[2]);
    EXPECT_EQ(view.getPendingSwapSlot(), -1);
    EXPECT_EQ(modelIn(Slot::Stompbox2), Model::Ostrovel);
    EXPECT_EQ(modelIn(Slot::Stompbox3), Model::Grelvane);
    EXPECT_EQ(view.modelButtons[1]->getButtonText(), "Ostrovel");
    EXPECT_EQ(view.modelButtons[2]->getButtonText(), "Grelvane");

    clicker.clickOn(*view.modelButtons[0]);
    ModelSelectorComponent& selector = view.modelSelector;
    ASSERT_TRUE(selector.isShowing());
    ASSERT_TRUE(selector.isCurrentlyModal());
    // A pedal in sight other than the one just removed.
    ModelSelectorTableItem* chosen = nullptr;
    for (int r = 0; r < selector.tableListBox.getNumRows() && chosen == nullptr; ++r)
        if (auto* item = dynamic_cast<ModelSelectorTableItem*>(selector.tableListBox.getCellComponent(1, r));
            item != nullptr && item->getModel() != Model::BasicCompressor && item->isShowing())
            chosen = item;
    ASSERT_NE(chosen, nullptr) << "the stompbox list shows a second pedal";
    const int32_t chosenModel = chosen->getModel();
    const Zelvik::Model::Descriptor* descriptor = Zelvik::Model::getDescriptor(chosen->getModel());
    ASSERT_NE(descriptor, nullptr);
    const juce::String chosenName = descriptor->name;
    clicker.clickOn(*chosen);
    ASSERT_TRUE(ToolkitTesting::pumpUntil([&] { return view.slotEditors[0] != nullptr; }));
    EXPECT_FALSE(selector.isVisible());
    EXPECT_EQ(modelIn(Slot::Stompbox1), chosenModel);
    EXPECT_EQ(view.modelButtons[0]->getButtonText(), chosenName);

    // What the chain processes is what the window shows.
    for (Slot::Value slot : {Slot::Stompbox1, Slot::Stompbox2, Slot::Stompbox3, Slot::Stompbox4})
        EXPECT_EQ(application->audioProcessor.getSlotInstance(slot), controller().getSlotInstance(slot)) << slot;
    EXPECT_EQ(application->audioProcessor.getSlotInstance(Slot::Stompbox4), nullptr);

    const auto entryOf = [](const Vantor::Program& program, const char* key) {
        return Vantor::JSON::toString(program.getMetadataValue(Vantor::String(key))).toStdString();
    };
    const auto programOf = [&](Slot::Value slot) {
        Vantor::Variant expected(Vantor::Variant::Type::Object);
        controller().getSlotInstance(slot)->getProcessor(0)->getCurrentProgram().toJSON(expected);
        return Vantor::JSON::toString(expected).toStdString();
    };
    pick(ZelvikAudioApplicationEditor::savePresetId);
    const std::optional<Vantor::ProgramBank> file = BankFileTesting::readBankFile("Oskevar");
    ASSERT_TRUE(file.has_value());
    const Vantor::Program* saved = file->getProgram(file->indexOfProgram(Vantor::String("Row")));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(entryOf(*saved, "Stompbox 1"), programOf(Slot::Stompbox1));
    EXPECT_EQ(entryOf(*saved, "Stompbox 2"), programOf(Slot::Stompbox2));
    EXPECT_EQ(entryOf(*saved, "Stompbox 3"), programOf(Slot::Stompbox3));
    EXPECT_TRUE(saved->getMetadataValue(Vantor::String("Stompbox 4")).isVoid());
    EXPECT_NE(entryOf(*saved, "Stompbox 1"), entryOf(*saved, "Stompbox 2"));

    juce::MemoryBlock state;
    application->getStateInformation(state);
    ZelvikAudioApplication restored(ZelvikProductAssembly::get());
    restored.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    const int32_t expected[] = {chosenModel, Model::Ostrovel, Model::Grelvane, -1};
    for (int32_t s = Slot::Stompbox1; s <= Slot::Stompbox4; ++s) {
        const ZelvikModule::Instance* instance = restored.controller.getSlotInstance(static_cast<Slot::Value>(s));
        EXPECT_EQ(instance != nullptr ? instance->getModel() : -1, expected[s - Slot::Stompbox1]) << s;
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, EditorLayoutTest, ::testing::ValuesIn(scales),
                         [](const ::testing::TestParamInfo<float>& info) {
                             return "Percent" + std::to_string(static_cast<int>(info.param * 100.0f));
                         });

} // namespace
