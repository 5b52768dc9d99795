/*
 * Checks how the main editor mirrors application state and how its controls write back to it. Most
 * tests set a program or session value through the fixture, call an editor entry point such as
 * `onIdle()`, `refreshAllViews()` or `tapTempoAt()` directly, and read the widgets or the stored
 * value afterwards. Calling these directly keeps the results independent of timers and real
 * clicks. Changes made after the editor opens are picked up by an explicit idle step, so the order
 * of setting, stepping and reading matters.
 */
#include "ui/editor/tests/MainEditorTestSupport.h"

#include "app_framework/Program.h"
#include "app_framework/ProgramBank.h"
#include "app_framework/juce/JuceConversions.h"
#include "core/JSON.h"

#include <thread>

namespace {

using namespace MainEditorTesting;

// Idle step ---------------------------------------------------------------------------------------------------------

TEST_F(MainEditorTest, ALockedRoutingDisablesTheSelectorAndShowsTheLockedText)
{
    // Two output channels keep the stereo routings available, so only the lock can disable the
    // selector.
    application->setPlayConfigDetails(2, 2, 44100.0, 256);
    setProgramValue("Routing", Vantor::Variant("Mono"));
    ZelvikAudioApplicationEditor& window = openEditor();
    // Stored after the editor has opened, so the idle step has to pick it up. The program stays on
    // "Mono", which tells the locked text apart from the program's own.
    setSession("RoutingLocked", Vantor::Variant("Stereo"));
    window.onIdle();
    EXPECT_FALSE(window.routingSelector.isEnabled());
    EXPECT_EQ(window.routingSelector.getText(), "Stereo");
    EXPECT_EQ(window.routingSelector.getSelectedId(), 3);
    EXPECT_TRUE(window.routingLockButton.getToggleState());

    // A void value lifts the lock, and the selector returns to the routing that the program kept
    // all along.
    setSession("RoutingLocked", Vantor::Variant());
    window.onIdle();
    EXPECT_TRUE(window.routingSelector.isEnabled());
    EXPECT_EQ(window.routingSelector.getText(), "Mono");
    EXPECT_FALSE(window.routingLockButton.getToggleState());
}

TEST_F(MainEditorTest, AMonoOutputShowsMonoAndOffersOnlyMono)
{
    setProgramValue("Routing", Vantor::Variant("Stereo"));
    // One output channel overrides the stored "Stereo": the selector shows item 1, "Mono",
    // whatever the program asks for.
    application->setPlayConfigDetails(2, 1, 44100.0, 256);
    ZelvikAudioApplicationEditor& window = openEditor();
    window.onIdle();
    EXPECT_EQ(window.routingSelector.getSelectedId(), 1);
    EXPECT_EQ(window.routingSelector.getText(), "Mono");

    // The items are enabled or disabled just before the popup opens, so the callback has to run
    // before they are checked. It must not change the selection.
    window.routingSelector.onBeforePopup();
    EXPECT_TRUE(window.routingSelector.isItemEnabled(1));
    EXPECT_FALSE(window.routingSelector.isItemEnabled(2));
    EXPECT_FALSE(window.routingSelector.isItemEnabled(3));
    EXPECT_EQ(window.routingSelector.getSelectedId(), 1);
}

TEST_F(MainEditorTest, BeforeItsPopupTheRoutingSelectorOffersAllAndSelectsTheProgramRouting)
{
    application->setPlayConfigDetails(2, 2, 44100.0, 256);
    ZelvikAudioApplicationEditor& window = openEditor();
    // Starts on a different item than the program's routing, so the later id 2, "Mono/Stereo", can
    // only come from the callback.
    window.routingSelector.setSelectedId(1, juce::dontSendNotification);
    setProgramValue("Routing", Vantor::Variant("Mono/Stereo"));
    window.routingSelector.onBeforePopup();
    for (int id : {1, 2, 3})
        EXPECT_TRUE(window.routingSelector.isItemEnabled(id)) << id;
    EXPECT_EQ(window.routingSelector.getSelectedId(), 2);
    // The selection is on its way to the listener: the idle step leaves the text alone meanwhile.
    setProgramValue("Routing", Vantor::Variant("Stereo"));
    window.onIdle();
    EXPECT_EQ(window.routingSelector.getSelectedId(), 2);
}

TEST_F(MainEditorTest, PreviousAndNextNeedABankOfTwoPrograms)
{
    ZelvikAudioApplicationEditor& window = openEditor();
    Vantor::ProgramBank* bank = application->getProgramBankAggregator().getCurrentProgramBank();
    ASSERT_NE(bank, nullptr);
    // The bank may already hold enough programs; one is added only if there are fewer than two.
    if (bank->getNumPrograms() < 2)
        bank->addProgram(Vantor::Program(Vantor::String("Second"), 0, Vantor::String(), Vantor::String()), false);
    window.onIdle();
    EXPECT_TRUE(window.previousPresetButton.isEnabled());
    EXPECT_TRUE(window.nextPresetButton.isEnabled());

    // Removes from the end until one program is left, since with a single program there is nothing
    // to step to.
    while (bank->getNumPrograms() > 1)
        bank->removeProgram(bank->getNumPrograms() - 1);
    window.onIdle();
    EXPECT_FALSE(window.previousPresetButton.isEnabled());
    EXPECT_FALSE(window.nextPresetButton.isEnabled());
}

TEST_F(MainEditorTest, TheIdleStepStoresTheScaleADragLeftBehind)
{
    setSession("GUIScalingFactor", Vantor::Variant(0.75));
    ZelvikAudioApplicationEditor& window = openEditor();
    // The stored scale follows the height: 562 / 900 is about 0.6244, while 1000 / 1600 would give
    // 0.625. Resizing alone leaves the stored value at 0.75, and the idle step writes it.
    window.setSize(1000, 562);
    EXPECT_EQ(session("GUIScalingFactor").toDouble(), 0.75);
    window.onIdle();
    EXPECT_EQ(session("GUIScalingFactor").toDouble(), 562.0 / 900.0);
}

TEST_F(MainEditorTest, UndoAndRedoFollowTheUndoHandlerButAreNotShown)
{
    ZelvikAudioApplicationEditor& window = openEditor();
    // Opening the editor or preparing the program may have left actions in the history, so it is
    // emptied to give both buttons a known start.
    application->getUndoRedoHandler().clear();
    window.onIdle();
    EXPECT_FALSE(window.undoButton.isEnabled());
    EXPECT_FALSE(window.redoButton.isEnabled());

    setProgramValue("Preset BPM", Vantor::Variant(100.0));
    window.onIdle();
    EXPECT_TRUE(window.undoButton.isEnabled());
    EXPECT_FALSE(window.redoButton.isEnabled());

    ASSERT_TRUE(application->getUndoRedoHandler().undo());
    window.onIdle();
    EXPECT_EQ(window.redoButton.isEnabled(), application->getUndoRedoHandler().canRedo());
    EXPECT_TRUE(window.redoButton.isEnabled());
    EXPECT_EQ(window.undoButton.getParentComponent(), nullptr);
    EXPECT_EQ(window.redoButton.getParentComponent(), nullptr);
}

// The two buttons are not in the window, but the editor's click callback knows them: a later window that shows them
// needs only to add them and listen.
TEST_F(MainEditorTest, TheUndoAndRedoButtonsStepTheUndoHistory)
{
    ZelvikAudioApplicationEditor& window = openEditor();
    application->getUndoRedoHandler().clear();
    // With an empty history both clicks must leave the program as it is.
    window.buttonClicked(&window.undoButton);
    window.buttonClicked(&window.redoButton);
    const double initial = programValue("Preset BPM").toDouble();
    // If the tempo were 100 from the start, the undo from 100 back to the initial value could not
    // be seen.
    ASSERT_NE(initial, 100.0);
    setProgramValue("Preset BPM", Vantor::Variant(100.0));
    setProgramValue("Preset BPM", Vantor::Variant(140.0));

    // The third undo and the third redo run past the ends of the history and must leave the tempo
    // where it is.
    const struct
    {
        juce::Button* button;
        double tempo;
    } steps[] = {{&window.undoButton, 100.0}, {&window.undoButton, initial}, {&window.undoButton, initial},
                 {&window.redoButton, 100.0}, {&window.redoButton, 140.0},   {&window.redoButton, 140.0}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.button->getButtonText() + " to " + juce::String(step.tempo));
        window.buttonClicked(step.button);
        EXPECT_EQ(programValue("Preset BPM").toDouble(), step.tempo);
    }
}

// Resize button -------------------------------------------------------------------------------------------------------

TEST_F(MainEditorTest, TheResizeButtonCyclesThroughTheThreeScales)
{
    setSession("GUIScalingFactor", Vantor::Variant(0.75));
    ZelvikAudioApplicationEditor& window = openEditor();
    // Starting from 0.75 the button goes to 1.0, then 0.5, then back to 0.75, each multiplied by
    // 1600 by 900.
    const int expected[][2] = {{1600, 900}, {800, 450}, {1200, 675}};
    for (const auto& size : expected) {
        window.resizeButton.onClick();
        EXPECT_EQ(window.getWidth(), size[0]);
        EXPECT_EQ(window.getHeight(), size[1]);
    }
    // A dragged size between two steps, at a scale of about 0.62, goes to 0.75 and so joins the
    // cycle again.
    window.setSize(1000, 562);
    window.resizeButton.onClick();
    EXPECT_EQ(window.getWidth(), 1200);
    EXPECT_EQ(window.getHeight(), 675);
}

// Tap tempo and the typed tempo ---------------------------------------------------------------------------------------

TEST_F(MainEditorTest, TheThirdTapWithinTheIntervalSetsTheTempoAsOneUndoStep)
{
    ZelvikAudioApplicationEditor& window = openEditor();
    setProgramValue("Preset BPM", Vantor::Variant(100.0));
    const int stepsBefore = application->getUndoRedoHandler().getNumActions();
    // The taps carry their own times in milliseconds, so the test does not depend on a clock.
    const int64_t t0 = 10000;
    window.tapTempoAt(t0);
    window.tapTempoAt(t0 + 500);
    EXPECT_EQ(programValue("Preset BPM").toDouble(), 100.0);
    // Two intervals of 500 ms give 60000 / 500 = 120. The first two taps leave the tempo alone,
    // and the change counts as a single undo step.
    window.tapTempoAt(t0 + 1000);
    EXPECT_EQ(programValue("Preset BPM").toDouble(), 120.0);
    EXPECT_EQ(application->getUndoRedoHandler().getNumActions(), stepsBefore + 1);
    // Only the last three taps count: 750 ms over two intervals is 375 ms on average, so 60000 /
    // 375 = 160. All four taps together would give 144.
    window.tapTempoAt(t0 + 1250);
    EXPECT_EQ(programValue("Preset BPM").toDouble(), 160.0);
}

TEST_F(MainEditorTest, ALongPauseInTheHistoryKeepsTheTapsFromSettingATempo)
{
    ZelvikAudioApplicationEditor& window = openEditor();
    setProgramValue("Preset BPM", Vantor::Variant(100.0));
    const int64_t t0 = 20000;
    // The last three taps still span the pause of 3500 ms between 500 and 4000, so even the quick
    // tap at 4400 does not set a tempo.
    for (const int64_t offset : {0, 500, 4000, 4400})
        window.tapTempoAt(t0 + offset);
    EXPECT_EQ(programValue("Preset BPM").toDouble(), 100.0);
}

struct TypedTempoRow
{
    const char* name;
    const char* typed;
    double stored;
    // The label text afterwards. A clamped number stays as typed, so "1000" remains in view while
    // 960 is stored; rejected text is replaced by the default.
    const char* shown;
};

class MainEditorTypedTempoTest : public MainEditorTest, public ::testing::WithParamInterface<TypedTempoRow>
{};

TEST_P(MainEditorTypedTempoTest, StoresTheClampedNumberOrTheDefaultTempo)
{
    ZelvikAudioApplicationEditor& window = openEditor();
    setProgramValue("Preset BPM", Vantor::Variant(100.0));
    // A label notifies its listeners only when its text changes. The placeholder makes sure that
    // each typed text is a change, even one equal to what the label showed before.
    window.tempoValueLabel.setText("-", juce::dontSendNotification);
    window.tempoValueLabel.setText(GetParam().typed, juce::sendNotificationSync);
    EXPECT_EQ(programValue("Preset BPM").toDouble(), GetParam().stored);
    EXPECT_EQ(window.tempoValueLabel.getText(), GetParam().shown);
}

// Numbers are clamped to 2 to 960 and may follow a leading blank. Anything after the number, even
// a blank, makes the text invalid, as do letters, empty text and values that are not finite; these
// store 120.
INSTANTIATE_TEST_SUITE_P(
    Table, MainEditorTypedTempoTest,
    ::testing::Values(
        TypedTempoRow{"Plain", "130", 130.0, "130"}, TypedTempoRow{"LeadingBlank", " 130", 130.0, " 130"},
        TypedTempoRow{"Fraction", "97.5", 97.5, "97.5"}, TypedTempoRow{"AboveTheRange", "1000", 960.0, "1000"},
        TypedTempoRow{"BelowTheRange", "1", 2.0, "1"}, TypedTempoRow{"Letters", "abc", 120.0, "120.0"},
        TypedTempoRow{"Empty", "", 120.0, "120.0"}, TypedTempoRow{"TrailingWord", "130 bpm", 120.0, "120.0"},
        TypedTempoRow{"TrailingBlank", "130 ", 120.0, "120.0"}, TypedTempoRow{"NotANumber", "nan", 120.0, "120.0"},
        TypedTempoRow{"Infinite", "inf", 120.0, "120.0"}, TypedTempoRow{"Overflow", "1e999", 120.0, "120.0"}),
    [](const ::testing::TestParamInfo<TypedTempoRow>& info) { return std::string(info.param.name); });

// Entry points of the controller ------------------------------------------------------------------------------------

TEST_F(MainEditorTest, ALearnedTunerBindingTogglesTheFootersTunerThroughTheController)
{
    application->prepareToPlay(44100.0, 256);
    ZelvikAudioApplicationEditor& window = openEditor();
    // Sends one controller message through `processBlock` on a thread of its own, in the role of
    // the audio thread. The join comes first, so the pending actions are dispatched on the test's
    // thread only after the block is finished.
    const auto block = [&] {
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 21, 127), 0);
        std::thread audio([&] {
            juce::AudioBuffer<float> buffer(2, 256);
            buffer.clear();
            application->processBlock(buffer, midi);
        });
        audio.join();
        application->dispatchPendingMidiActions();
    };
    // The first block only teaches the binding and must not toggle anything. The second block
    // shows the tuner and the third hides it again.
    application->startMidiLearn(1, Vantor::MidiBinding::tunerShowHide, 0.0f, 1.0f, Vantor::Variant(), false);
    block();
    ASSERT_FALSE(application->isMidiLearning());
    EXPECT_FALSE(window.footer.isTunerViewVisible());
    block();
    EXPECT_TRUE(window.footer.isTunerViewVisible());
    block();
    EXPECT_FALSE(window.footer.isTunerViewVisible());
}

TEST_F(MainEditorTest, RefreshingAllViewsShowsTheNameUnlessASelectionIsOnItsWay)
{
    ZelvikAudioApplicationEditor& window = openEditor();
    const juce::String name = Vantor::toJuceString(application->getCurrentProgramObject()->getName());
    EXPECT_EQ(window.presetSelector.getText(), name);
    // Opening the editor may already have refreshed the views, so the count is compared with this
    // start and not with zero. The same start serves all three views.
    const int before = window.amplifierView.getNumRefreshes();
    // The cabinet view fills its cabinet menus only when it is refreshed.
    window.cabinetView.cabinetModelBox1.clear(juce::dontSendNotification);

    window.presetSelector.setText("Elsewhere", juce::dontSendNotification);
    window.refreshAllViews();
    EXPECT_EQ(window.presetSelector.getText(), name);
    EXPECT_EQ(window.stompboxesView.getNumRefreshes(), before + 1);
    EXPECT_EQ(window.amplifierView.getNumRefreshes(), before + 1);
    EXPECT_EQ(window.effectsView.getNumRefreshes(), before + 1);
    EXPECT_EQ(window.cabinetView.cabinetModelBox1.getItemText(0), "Disconnected");

    window.presetSelector.addItem("Queued", 7);
    // Asynchronous notification leaves the selection undelivered. The refresh must then keep
    // "Queued", or the listener would find the old name instead of the user's choice.
    window.presetSelector.setSelectedId(7, juce::sendNotificationAsync);
    window.refreshAllViews();
    EXPECT_EQ(window.presetSelector.getText(), "Queued");
}

TEST_F(MainEditorTest, TheIdleStepReachesTheShownCabinetView)
{
    ZelvikAudioApplicationEditor& window = openEditor();
    // The cabinet view has to be the active one in a showing window, because the test covers an
    // idle step that reaches the view on display.
    window.setActiveView(2);
    window.setVisible(true);
    window.addToDesktop(0);
    // The value 0.25 appears as 25% on the second label and as its complement, 75%, on the first.
    application->getParameters()[191]->setValueNotifyingHost(0.25f);
    window.onIdle();
    EXPECT_EQ(window.cabinetView.balanceLabel1.getText(), "75%");
    EXPECT_EQ(window.cabinetView.balanceLabel2.getText(), "25%");
    window.removeFromDesktop();
}

// MIDI learn --------------------------------------------------------------------------------------------------------

/** Records the requests the application would arm, in place of the application. */
struct RecordingLearnListener : Vantor::juce_ext::MidiLearnListener
{
    void midiLearnRequested(int scope, const Vantor::juce_ext::MidiLearnRequest& request) override
    {
        // Both lists grow together, so one index names the scope and the request of the same call.
        scopes.push_back(scope);
        requests.push_back(request);
    }
    std::vector<int> scopes;
    std::vector<Vantor::juce_ext::MidiLearnRequest> requests;
};

/** The item of `menu` with this text; asserts that it exists. */
juce::PopupMenu::Item findItem(const juce::PopupMenu& menu, const juce::String& itemText)
{
    for (juce::PopupMenu::MenuItemIterator items(menu); items.next();)
        if (items.getItem().text == itemText)
            return items.getItem();
    // The function has to return an item, so it records the failure and goes on. The empty item
    // has no action, which the caller's assertion on `action` catches.
    ADD_FAILURE() << "no item " << itemText;
    return {};
}

TEST_F(MainEditorTest, TheFourControlsLearnGlobalBindingsOfTheirTargets)
{
    ZelvikAudioApplicationEditor& window = openEditor();
    struct Row
    {
        MidiConfigurableControl* control;
        int32_t target;
    };
    // The expected target of each control; the learned request must carry the same number as its
    // `parameterIndex`.
    const Row rows[] = {{&window.tapTempoButton, 0x10005},
                        {&window.nextPresetButton, 0x10000},
                        {&window.previousPresetButton, 0x10001},
                        {&window.presetSelector, 0x10002}};
    for (const Row& row : rows) {
        // Checked before the recorder takes its place, to show that the editor connected the
        // control to the application.
        EXPECT_EQ(row.control->getMidiLearnListener(), application.get()) << row.target;
        RecordingLearnListener listener;
        // Swaps only the listener and keeps the control's own target. The preset selector also
        // needs its data provider, as its request has to name a bank and a preset.
        row.control->setMidiLearnTarget(&listener, row.control->getMidiLearnTarget(),
                                        row.target == 0x10002 ? &window.presetLearnDataProvider : nullptr);
        const juce::PopupMenu menu = row.control->prepareConfigurationMenu();
        EXPECT_FALSE(findItem(menu, MidiConfigurableControl::presetItemText).isEnabled) << row.target;
        const juce::PopupMenu::Item global = findItem(menu, MidiConfigurableControl::globalItemText);
        ASSERT_TRUE(global.isEnabled) << row.target;
        ASSERT_TRUE(global.action) << row.target;
        // Runs the item's action directly, as choosing it in the open menu would, so no menu has
        // to be shown.
        global.action();
        ASSERT_EQ(listener.requests.size(), 1u) << row.target;
        EXPECT_EQ(listener.scopes[0], 1);
        const Vantor::juce_ext::MidiLearnRequest& request = listener.requests[0];
        EXPECT_EQ(request.parameterIndex, row.target);
        EXPECT_EQ(request.min, 0.0f);
        EXPECT_EQ(request.max, 1.0f);
        EXPECT_FALSE(request.tap);
        // Only the preset selector's request carries data: "Bank" first, then "Preset", naming the
        // current selection. The other three controls must send a void value.
        if (row.target == 0x10002) {
            const Vantor::VariantObject& data = request.data.asObject();
            ASSERT_EQ(data.count(), 2);
            EXPECT_EQ(data.getPropertyName(0), Vantor::String("Bank"));
            EXPECT_EQ(text(data.getPropertyValue(0)), "Oskevar");
            EXPECT_EQ(data.getPropertyName(1), Vantor::String("Preset"));
            EXPECT_EQ(text(data.getPropertyValue(1)), "Amp 1 Rhythm 01");
        } else
            EXPECT_TRUE(request.data.isVoid()) << row.target;
    }
}

} // namespace
