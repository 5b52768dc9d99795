/*
 * Drives the editor's footer inside a real editor window and checks its layout, section buttons,
 * meters, knobs, tuner power and MIDI learn prompt. A test first calls showEditor, because
 * footer() dereferences the editor that call creates. That call also stops the window's timer, so
 * the tests run the idle passes themselves and know which passes came before a check. State is
 * checked in both directions: a control is used and the session or host value read back, or a
 * value is stored and the control read after idle. MIDI enters through whole processed audio
 * blocks on the test's own thread, and results posted as messages need the message queue pumped
 * before they show.
 */
#include "ui/editor/tests/FooterTestSupport.h"

#include <stdexcept>

namespace {

using namespace FooterTesting;

// Layout -----------------------------------------------------------------------------------------------------------

struct PlacedRow
{
    const char* name;
    std::function<juce::Component&(FooterComponent&)> child;
    // Centre of the child in the footer at scale 1.0; the test multiplies x and y by the editor
    // scale.
    int x;
    int y;
    // Scale in the child's own transform. It stays the same at every editor scale, so it is
    // compared without being multiplied.
    float drawScale;
};

// Expands to two initialisers, the member's name and a lambda that fetches it, which fill the
// first two fields of a PlacedRow. Taking the footer as an argument lets the table exist before
// any editor does.
#define FOOTER_CHILD(member) #member, [](FooterComponent & f) -> juce::Component& { return f.member; }

// The design is 1600 units wide about x = 800: the outer meters at 40 and 1560, and the inner ones
// at 51 and 1549, each add up to 1600. A child missing from this table is not checked by the loop
// below.
const PlacedRow placedRows[] = {
    {FOOTER_CHILD(tunerButton), 480, 830, 0.5f},       {FOOTER_CHILD(stompsButton), 640, 830, 0.5f},
    {FOOTER_CHILD(amplifierButton), 800, 830, 0.5f},   {FOOTER_CHILD(cabinetButton), 960, 830, 0.5f},
    {FOOTER_CHILD(effectsButton), 1120, 830, 0.5f},    {FOOTER_CHILD(midiSettingsButton), 1280, 830, 0.5f},
    {FOOTER_CHILD(inputLevelKnob), 160, 830, 0.55f},   {FOOTER_CHILD(outputLevelKnob), 1440, 830, 0.55f},
    {FOOTER_CHILD(gateThresholdKnob), 320, 830, 0.5f}, {FOOTER_CHILD(inputLeftMeter), 40, 830, 1.0f},
    {FOOTER_CHILD(inputRightMeter), 51, 830, 1.0f},    {FOOTER_CHILD(outputLeftMeter), 1549, 830, 1.0f},
    {FOOTER_CHILD(outputRightMeter), 1560, 830, 1.0f}, {FOOTER_CHILD(inputLevelListenerButton), 210, 808, 1.0f},
    {FOOTER_CHILD(tunerCaption), 480, 880, 1.0f},      {FOOTER_CHILD(midiCaption), 1280, 880, 1.0f},
    {FOOTER_CHILD(inputCaption), 160, 880, 1.0f},      {FOOTER_CHILD(gateCaption), 320, 880, 1.0f},
    {FOOTER_CHILD(outputCaption), 1440, 880, 1.0f},    {FOOTER_CHILD(tunerPopup), 800, 450, 1.0f},
    {FOOTER_CHILD(midiSettingsPopup), 800, 450, 1.0f}, {FOOTER_CHILD(inputLevelListener), 800, 450, 1.0f},
};

class FooterLayoutTest : public FooterTest, public ::testing::WithParamInterface<double>
{};

TEST_P(FooterLayoutTest, PlacesEveryChildAtItsDesignPointAndDrawingScale)
{
    const double s = GetParam();
    showEditor(s);
    for (const PlacedRow& row : placedRows) {
        SCOPED_TRACE(row.name);
        juce::Component& child = row.child(footer());
        // The centre is taken after the child's transform, so knobs and buttons drawn at 0.5 or
        // 0.55 compare with the same design points as unscaled children. At s = 0.5 the stomps
        // button, designed at (640, 830), must be centred on (320, 415). One pixel of tolerance
        // absorbs rounding to whole pixels.
        const juce::Point<float> centre = drawnCentre(child);
        EXPECT_NEAR(centre.x, row.x * s, 1.0);
        EXPECT_NEAR(centre.y, row.y * s, 1.0);
        EXPECT_FLOAT_EQ(drawScale(child), row.drawScale);
    }
    for (VectorVerticalMeter* meter :
         {&footer().inputLeftMeter, &footer().inputRightMeter, &footer().outputLeftMeter, &footer().outputRightMeter}) {
        // Meters carry no drawing scale, so their real bounds must follow the editor scale: 8 by
        // 112 at full size, 4 by 56 at half.
        EXPECT_NEAR(meter->getWidth(), 8 * s, 0.5);
        EXPECT_NEAR(meter->getHeight(), 112 * s, 0.5);
    }
    for (juce::Label* caption : {&footer().inputCaption, &footer().stompsCaption, &footer().outputCaption})
        EXPECT_FLOAT_EQ(caption->getFont().getHeight(), static_cast<float>(16.0 * s));

    // The mini tuner is tied to the tuner button instead of to a fixed point, so moving the button
    // means moving both.
    const juce::Point<float> mini = drawnCentre(footer().tunerMini);
    const juce::Point<float> button = drawnCentre(footer().tunerButton);
    EXPECT_NEAR(mini.x, button.x, 1.0);
    EXPECT_NEAR(mini.y, button.y, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Scales, FooterLayoutTest, ::testing::Values(1.0, 0.5),
                         [](const ::testing::TestParamInfo<double>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so the number itself, with its decimal point, could not
                             // serve.
                             return info.param == 1.0 ? std::string("Full") : std::string("Half");
                         });

TEST_F(FooterTest, ClicksOnEmptyFooterAreaReachTheViewBelow)
{
    ZelvikAudioApplicationEditor& window = showEditor();
    // The second point lies between the tuner button at x = 480 and the stomps button at x = 640,
    // inside the footer's strip of controls but on none of them.
    for (const juce::Point<int> point : {juce::Point<int>(800, 400), juce::Point<int>(560, 860)}) {
        juce::Component* hit = window.getComponentAt(point);
        // A null hit would also pass the check below, as it is neither the footer nor one of its
        // descendants, so it has to be ruled out first.
        ASSERT_NE(hit, nullptr);
        EXPECT_FALSE(hit == &window.footer || window.footer.isParentOf(hit)) << point.toString();
    }
    // The counterpart: letting clicks through must not go so far that the footer's own buttons
    // stop receiving them.
    juce::Component* onButton = window.getComponentAt(800, 830);
    EXPECT_EQ(onButton, &window.footer.amplifierButton);
}

// Section buttons --------------------------------------------------------------------------------------------------

TEST_F(FooterTest, ASectionButtonSwitchesViewsFirstThenItsSection)
{
    ZelvikAudioApplicationEditor& window = showEditor();
    // Starts on another view with the stomps section on, so the first click can show that it
    // changes the view and leaves parameter 1 alone.
    window.setActiveView(1);
    setHostValue(1, 1.0f);
    idle();

    click(footer().stompsButton);
    EXPECT_EQ(window.activeView, 0);
    EXPECT_EQ(hostValue(1), 1.0f);
    idle();
    EXPECT_TRUE(footer().stompsButton.getToggleState());
    EXPECT_FALSE(footer().amplifierButton.getToggleState());
    EXPECT_FLOAT_EQ(footer().stompsButton.getAlpha(), 1.0f);

    // With its view now active, the same button switches the section. The parameter changes at
    // once, but the alpha stays at 1.0 until the next idle pass reads the parameter back.
    click(footer().stompsButton);
    EXPECT_EQ(hostValue(1), 0.0f);
    EXPECT_FLOAT_EQ(footer().stompsButton.getAlpha(), 1.0f);
    idle();
    EXPECT_FLOAT_EQ(footer().stompsButton.getAlpha(), 0.4f);
    // Two independent signs: the toggle state marks the active view, the alpha marks whether the
    // section is on. A section that is off can therefore still be the one shown.
    EXPECT_TRUE(footer().stompsButton.getToggleState());

    click(footer().stompsButton);
    EXPECT_EQ(hostValue(1), 1.0f);
    EXPECT_EQ(window.activeView, 0);
}

TEST_F(FooterTest, ASectionAtExactlyHalfCountsAsOn)
{
    ZelvikAudioApplicationEditor& window = showEditor();
    // The cabinet's view must be active already; otherwise the click below would only switch views
    // and leave parameter 3 at 0.5.
    window.setActiveView(2);
    setHostValue(3, 0.5f);
    idle();
    EXPECT_FLOAT_EQ(footer().cabinetButton.getAlpha(), 1.0f);
    click(footer().cabinetButton);
    // Going to 0 shows that the click treats 0.5 as on, in agreement with the alpha; had it
    // counted as off, the click would have turned the section on.
    EXPECT_EQ(hostValue(3), 0.0f);
}

// Meters -----------------------------------------------------------------------------------------------------------

struct MeterRow
{
    const char* name;
    // Stored peak levels. Input reaches full scale at 3.0 and output at 1.0, so 0.3 and 0.1 are
    // both a tenth of full scale and both show as 0.5.
    float input;
    float output;
    // Expected meter heights from 0 to 1; levels above full scale stay at 1.
    double shownInput;
    double shownOutput;
};

class FooterMeterTest : public FooterTest, public ::testing::WithParamInterface<MeterRow>
{};

TEST_P(FooterMeterTest, ShowsTheLevelsThroughTheDisplayCurve)
{
    showEditor();
    // Writes the levels the meters read directly, bypassing audio processing, so the exact curve
    // can be checked after a single idle pass.
    auto& levels = application->meterLevels;
    levels.inputLeft.store(GetParam().input);
    levels.inputRight.store(GetParam().input);
    levels.outputLeft.store(GetParam().output);
    levels.outputRight.store(GetParam().output);
    idle();
    EXPECT_NEAR(footer().inputLeftMeter.getDisplayedValue(), GetParam().shownInput, 1e-6);
    EXPECT_NEAR(footer().inputRightMeter.getDisplayedValue(), GetParam().shownInput, 1e-6);
    EXPECT_NEAR(footer().outputLeftMeter.getDisplayedValue(), GetParam().shownOutput, 1e-6);
    EXPECT_NEAR(footer().outputRightMeter.getDisplayedValue(), GetParam().shownOutput, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Table, FooterMeterTest,
                         ::testing::Values(MeterRow{"Silence", 0.0f, 0.0f, 0.0, 0.0},
                                           MeterRow{"TenthOfFullScaleAtHalfHeight", 0.3f, 0.1f, 0.5, 0.5},
                                           MeterRow{"FullScale", 3.0f, 1.0f, 1.0, 1.0},
                                           MeterRow{"AboveFullScale", 7.5f, 4.0f, 1.0, 1.0}),
                         [](const ::testing::TestParamInfo<MeterRow>& info) { return std::string(info.param.name); });

TEST_F(FooterTest, AMonoInputThroughTheBlockLeavesTheRightInputMeterEmpty)
{
    // The helper writes the same samples to both channels, so an empty right meter must come from
    // how the processor treats its input and not from a silent channel. Forty blocks of 512 make
    // 20480 samples, about 0.46 seconds at 44.1 kHz.
    showEditor();
    // 0.15 at the default input gain of 2 is an input peak of 0.3: half height.
    for (int i = 0; i < 40; ++i)
        block({}, [](int) { return 0.15f; });
    idle();
    // The tolerance, about 0.02, is much wider than in the table test because this level has
    // passed through real processing.
    EXPECT_NEAR(footer().inputLeftMeter.getDisplayedValue(), 0.5, 1.0 / 48.0);
    EXPECT_EQ(footer().inputRightMeter.getDisplayedValue(), 0.0);
}

// Knobs ------------------------------------------------------------------------------------------------------------

struct GateTextRow
{
    const char* name;
    // Normalised host value of parameter 0. Its lowest value reads as a word, not as a decibel
    // figure.
    float value;
    const char* text;
};

class FooterGateTextTest : public FooterTest, public ::testing::WithParamInterface<GateTextRow>
{};

TEST_P(FooterGateTextTest, TheGateLabelReadsTheThreshold)
{
    showEditor();
    setHostValue(0, GetParam().value);
    idle();
    footer().gateThresholdValueLabel.refreshText();
    EXPECT_EQ(footer().gateThresholdValueLabel.getText(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Table, FooterGateTextTest,
                         ::testing::Values(GateTextRow{"Off", 0.0f, "OFF"}, GateTextRow{"Half", 0.5f, "-46.0 dB"},
                                           GateTextRow{"Full", 1.0f, "0.0 dB"}),
                         [](const ::testing::TestParamInfo<GateTextRow>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(FooterTest, TheKnobsWriteAndFollowTheirSources)
{
    showEditor();
    // Synchronous notification runs the knob's listeners inside setValue, so the source can be
    // read on the next line without pumping messages. Input level lives in the session; the other
    // two knobs write host parameters 192 and 0.
    footer().inputLevelKnob.setValue(0.8, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ(session("InputLevel").toDouble(), 0.8);
    footer().outputLevelKnob.setValue(0.7, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(hostValue(192), 0.7f);
    footer().gateThresholdKnob.setValue(0.3, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(hostValue(0), 0.3f);

    // The opposite direction: the sources change behind the knobs' backs, and one idle pass must
    // bring all three into line.
    setSession("InputLevel", Vantor::Variant(0.25));
    setHostValue(192, 0.1f);
    setHostValue(0, 0.9f);
    idle();
    EXPECT_DOUBLE_EQ(footer().inputLevelKnob.getValue(), 0.25);
    // Host values are floats, and 0.1f widened to double is not exactly 0.1, hence the tolerance;
    // 0.25 has an exact binary form and can be compared directly.
    EXPECT_NEAR(footer().outputLevelKnob.getValue(), 0.1, 1e-6);
    EXPECT_NEAR(footer().gateThresholdKnob.getValue(), 0.9, 1e-6);
}

TEST_F(FooterTest, ADoubleClickReturnsEachKnobToItsDefault)
{
    showEditor();
    const struct
    {
        FilmStripKnob& knob;
        double defaultValue;
    } knobs[] = {{footer().inputLevelKnob, 0.5},
                 {footer().outputLevelKnob, application->getParameters()[192]->getDefaultValue()},
                 {footer().gateThresholdKnob, application->getParameters()[0]->getDefaultValue()}};
    for (const auto& entry : knobs) {
        // Moves the knob off its default first, so that the double click has something to undo.
        entry.knob.setValue(0.93, juce::sendNotificationSync);
        const juce::Point<float> centre = entry.knob.getLocalBounds().getCentre().toFloat();
        entry.knob.mouseDoubleClick(
            ToolkitTesting::mouseEvent(entry.knob, juce::ModifierKeys::leftButtonModifier, centre, centre, 2));
        EXPECT_NEAR(entry.knob.getValue(), entry.defaultValue, 1e-6) << entry.knob.getTitle();
    }
}

TEST_F(FooterTest, AnInputLevelThatIsNoFiniteNumberPutsTheKnobAtZero)
{
    showEditor();
    for (const Vantor::Variant& stored : {Vantor::Variant(std::nan("")), Vantor::Variant("loud")}) {
        // Lifts the knob off zero without telling its listeners, so the session is not written.
        // Without this the second round would start at the zero left by the first and pass even if
        // the text value were ignored.
        footer().inputLevelKnob.setValue(0.6, juce::dontSendNotification);
        setSession("InputLevel", stored);
        idle();
        EXPECT_EQ(footer().inputLevelKnob.getValue(), 0.0);
    }
}

// Tuner power ------------------------------------------------------------------------------------------------------

float tunerStatus(ZelvikAudioApplication& application)
{
    // Reads the tuner's own status, 1 when running and 0 when stopped, so the tests check the
    // processing and not just what is visible.
    return application.tuner.getParameterValue(Vantor::GuitarTuner::status);
}

TEST_F(FooterTest, TheTunerRunsWhileATunerViewShows)
{
    showEditor();
    setSession("TunerMiniVisibility", Vantor::Variant(true));
    idle();
    ASSERT_TRUE(footer().tunerMini.isShowing());

    click(footer().tunerButton);
    ASSERT_TRUE(footer().tunerPopup.isShowing());
    idle();
    // The popup replaces the mini tuner while open, although the session still asks for the mini
    // tuner; closing the popup brings it back.
    EXPECT_FALSE(footer().tunerMini.isVisible());
    EXPECT_EQ(tunerStatus(*application), 1.0f);
    EXPECT_TRUE(footer().tunerButton.getToggleState());

    click(footer().tunerPopup.closeButton);
    idle(2);
    EXPECT_TRUE(footer().tunerMini.isShowing());
    // The tuner must keep running across the handover, since the mini tuner is showing again.
    EXPECT_EQ(tunerStatus(*application), 1.0f);

    setSession("TunerMiniVisibility", Vantor::Variant(false));
    idle(2);
    EXPECT_FALSE(footer().tunerMini.isVisible());
    EXPECT_EQ(tunerStatus(*application), 0.0f);
}

TEST_F(FooterTest, ClosingThePopupWithoutTheMiniTunerStopsTheTuner)
{
    showEditor();
    // Here nothing turns the mini tuner on, so the popup is the tuner's only reason to run and
    // closing it must stop it.
    footer().toggleTunerView();
    idle();
    EXPECT_EQ(tunerStatus(*application), 1.0f);
    footer().toggleTunerView();
    idle();
    EXPECT_FALSE(footer().tunerMini.isVisible());
    EXPECT_EQ(tunerStatus(*application), 0.0f);
}

TEST_F(FooterTest, ToggleMiniTunerFlipsTheSessionValue)
{
    showEditor();
    // Builds a fresh menu on each call and runs the item's action directly, so no menu has to
    // open. The item is found by its text: if that text changes, nothing runs and the expectations
    // after the first call fail.
    const auto runItem = [this] {
        juce::PopupMenu menu = footer().tunerButton.prepareConfigurationMenu();
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            if (it.getItem().text == "Toggle Mini Tuner" && it.getItem().action)
                it.getItem().action();
    };
    runItem();
    EXPECT_TRUE(session("TunerMiniVisibility").getBool());
    // The mini tuner appears as soon as the action runs; the tuner itself is checked only after an
    // idle pass.
    EXPECT_TRUE(footer().tunerMini.isShowing());
    idle();
    EXPECT_EQ(tunerStatus(*application), 1.0f);
    runItem();
    EXPECT_FALSE(session("TunerMiniVisibility").getBool());
    EXPECT_FALSE(footer().tunerMini.isVisible());
}

TEST_F(FooterTest, ACcBoundToTheTunerTargetOpensAndClosesThePopup)
{
    showEditor();
    // This already sends CC 21 once to complete the learn. That message must only create the
    // binding, which is why the popup is expected to be still closed after pumping.
    bindGlobally(Vantor::MidiBinding::tunerShowHide, 21);
    ASSERT_FALSE(application->isMidiLearning());
    ToolkitTesting::deliverPendingMessages(20);
    EXPECT_FALSE(footer().tunerPopup.isVisible());
    controlChange(21);
    ToolkitTesting::deliverPendingMessages(20);
    EXPECT_TRUE(footer().tunerPopup.isShowing());
    // Sends the same value, 127, as before, so it is the arrival of the message that toggles the
    // popup, not a high or low value.
    controlChange(21);
    ToolkitTesting::deliverPendingMessages(20);
    EXPECT_FALSE(footer().tunerPopup.isVisible());
}

// Learn prompt -----------------------------------------------------------------------------------------------------

class FooterPromptTest : public FooterTest
{
protected:
    // Requests the learn through the knob's own listener and target, covering the wiring between
    // knob and footer. A failed ASSERT here leaves only this helper; the calling test goes on.
    void armFromGateKnob()
    {
        FilmStripKnob& knob = footer().gateThresholdKnob;
        knob.getMidiLearnListener()->midiLearnRequested(1, knob.getMidiLearnTarget());
        ASSERT_TRUE(application->isMidiLearning());
    }

    int globalRows() { return footer().midiSettingsPopup.globalTable.getNumRows(); }

    MidiLearnAlertWindow& prompt()
    {
        // An ASSERT macro cannot be used in a function that returns a reference. Throwing ends the
        // test with a failure, which GoogleTest reports by default, instead of dereferencing null.
        if (footer().midiLearnAlert == nullptr)
            throw std::runtime_error("no prompt was built");
        return *footer().midiLearnAlert;
    }

    juce::Button& cancelButton()
    {
        // The button is found among the prompt's children by its caption, so changing the caption
        // breaks the cancel test.
        for (juce::Component* child : prompt().getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*>(child); button && button->getButtonText() == "Cancel")
                return *button;
        throw std::runtime_error("the prompt has no Cancel button");
    }
};

// An alert goes on the desktop from its constructor; on a display without a window manager that ends a plug-in
// host's process. The prompt therefore exists only from the first learn on, inside the footer.
TEST_F(FooterPromptTest, ThePromptIsBuiltByTheFirstLearnAndStaysOffTheDesktop)
{
    // Counted before the editor opens, so the later total of one more is accounted for by the
    // editor window alone.
    const int onDesktop = juce::Desktop::getInstance().getNumComponents();
    showEditor();
    idle(2);
    EXPECT_EQ(footer().midiLearnAlert, nullptr);
    armFromGateKnob();
    idle();
    ASSERT_NE(footer().midiLearnAlert, nullptr);
    EXPECT_EQ(prompt().getParentComponent(), &footer());
    EXPECT_FALSE(prompt().isOnDesktop());
    EXPECT_TRUE(prompt().isAlwaysOnTop());
    EXPECT_EQ(prompt().getName(), "MIDI Learn");
    EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), onDesktop + 1) << "only the editor itself";
}

TEST_F(FooterPromptTest, ArmingALearnShowsThePromptOnce)
{
    showEditor();
    // The count is compared with what was there before, so other modal components do not disturb
    // the check.
    const int modalBefore = juce::ModalComponentManager::getInstance()->getNumModalComponents();
    armFromGateKnob();
    // Several passes run while the learn stays armed; a pass that entered the modal state again
    // would raise the count by more than one.
    idle(4);
    EXPECT_TRUE(prompt().isCurrentlyModal());
    EXPECT_TRUE(prompt().isShowing());
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), modalBefore + 1);
}

TEST_F(FooterPromptTest, ACcCompletesTheLearnAndTheTablesShowIt)
{
    showEditor();
    armFromGateKnob();
    idle();
    int result = -1;
    // The prompt must already be modal, hence the idle pass before: the manager attaches callbacks
    // only to components that are currently modal. The initial -1 differs from both real results,
    // 0 for a completed learn and 1 for a cancelled one.
    juce::ModalComponentManager::getInstance()->attachCallback(&prompt(), ToolkitTesting::recordResult(result));
    controlChange(7);
    idle();
    EXPECT_FALSE(prompt().isCurrentlyModal());
    // Modality ends within the idle pass, but hiding and the callback may need messages to be
    // delivered, so the result is read only after this wait.
    ASSERT_TRUE(ToolkitTesting::pumpUntil([this] { return !prompt().isVisible(); }));
    EXPECT_EQ(result, 0);
    ASSERT_EQ(globalRows(), 1);
    const auto& row = footer().midiSettingsPopup.globalTable.getEntries()[0];
    // Target 0 is the host index of the gate threshold, the knob that armed the learn.
    EXPECT_EQ(row.target, 0);
    EXPECT_EQ(row.getMidiMessageText(), "CC # 7");
}

TEST_F(FooterPromptTest, CancelOrEscapeEndsTheLearnAndLeavesTheTables)
{
    showEditor();
    // Both ways out run in the same editor, so the second round also shows that the prompt can be
    // armed and shown again after being dismissed.
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        armFromGateKnob();
        idle();
        ASSERT_TRUE(prompt().isCurrentlyModal());
        int result = -1;
        juce::ModalComponentManager::getInstance()->attachCallback(&prompt(), ToolkitTesting::recordResult(result));
        // Access is checked on the static type, so calling through Component compiles whatever
        // access the prompt gives its override, and virtual dispatch still reaches that override.
        if (escape)
            static_cast<juce::Component&>(prompt()).keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        else
            cancelButton().triggerClick();
        ASSERT_TRUE(ToolkitTesting::pumpUntil([&] { return !prompt().isVisible(); }));
        EXPECT_EQ(result, 1);
        EXPECT_FALSE(application->isMidiLearning());
        EXPECT_EQ(globalRows(), 0);
        EXPECT_FALSE(prompt().isCurrentlyModal());
    }
}

TEST_F(FooterPromptTest, ClosingTheEditorWhileArmedCancelsTheLearnAndNothingElse)
{
    showEditor();
    armFromGateKnob();
    idle();
    ASSERT_TRUE(prompt().isCurrentlyModal());
    // Destroys the editor, and the footer with it, while the prompt is modal. From here on
    // footer() and prompt() must not be used; the checks go through the application and its
    // handler.
    editor.reset();
    // Lets messages queued during destruction arrive, so that one still relying on the deleted
    // editor would show up here.
    ToolkitTesting::deliverPendingMessages(50);
    EXPECT_FALSE(application->isMidiLearning());
    // With the learn cancelled, this CC must not be captured; finding no binding for it shows that
    // the learn ended without a result.
    controlChange(7);
    EXPECT_EQ(handler().findBinding(Vantor::MidiBindingScope::global, Vantor::MidiMessageKind::controlChange, 0, 7),
              nullptr);
}

} // namespace
