// The window's geometry as a user meets it, at the three window scales: in every view, popup and dialog no visible
// control covers another or the logo, no child leaves its parent, no view reaches under the footer, and the top bar's
// and the footer's buttons work when clicked through the window's own mouse handling.

#include "ui/editor/FooterComponent.h"
#include "ui/editor/ZelvikAudioApplicationEditor.h"
#include "ui/editor/ZelvikLauncher.h"
#include "ui/editor/tests/BankFileTestSupport.h"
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
    };
    for (const Popup& popup : popups) {
        popup.open();
        ToolkitTesting::deliverPendingMessages(10);
        ASSERT_TRUE(popup.component->isShowing()) << at(popup.name);
        const std::vector<Control> controls = controlsUnder(window, *popup.component);
        EXPECT_FALSE(controls.empty()) << at(popup.name);
        expectNoOverlaps(window, controls, at(popup.name));
        expectChildrenInside(*popup.component, at(popup.name), [](juce::Component&) { return false; });
        // The model selector (840 units high, centred 100 units below the middle) reaches 70 units below the window
        // by its placing rule; its controls must all lie inside.
        for (const Control& control : controls)
            EXPECT_TRUE(window.getLocalBounds().contains(control.area))
                << at(popup.name) << ": " << control.name << " " << control.area.toString() << " leaves the window";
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

INSTANTIATE_TEST_SUITE_P(Scales, EditorLayoutTest, ::testing::ValuesIn(scales),
                         [](const ::testing::TestParamInfo<float>& info) {
                             return "Percent" + std::to_string(static_cast<int>(info.param * 100.0f));
                         });

} // namespace
