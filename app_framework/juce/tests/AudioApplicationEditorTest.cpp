/*
 * Tests how an AudioApplicationEditor connects controls to parameters, when it runs its refresh
 * hooks and how it scales children from a design size. RecordingEditor logs its callbacks by name,
 * and the fixture puts a new one on a new TestApplication before each test. Bound controls are
 * checked from two sides, the value the host holds and the steps in the undo history. Button
 * clicks and timer ticks arrive through the JUCE message loop, so those tests run it for a while
 * before they look at the result. The snapshot test compares single pixels of a painted editor.
 */
#include "app_framework/juce/AudioApplicationEditor.h"

#include "app_framework/juce/tests/EditorTestSupport.h"
#include "app_framework/juce/tests/TestApplication.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Vantor::juce_ext::testing {
namespace {

/** Records the order in which its hooks run. */
class RecordingEditor : public AudioApplicationEditor
{
public:
    explicit RecordingEditor(AudioApplication& application) : AudioApplicationEditor(application, "Recording")
    {
        // This may already count a layout, so a test has to compare layouts with an earlier
        // reading and not with 0.
        setSize(200, 100);
    }

    void onRefreshTick() override { calls.push_back("tick"); }
    void onIdle() override { calls.push_back("idle"); }
    void resizeContent() override { ++layouts; }
    void sliderValueChanged(juce::Slider*) override { calls.push_back("slider"); }
    void buttonClicked(juce::Button*) override { calls.push_back("button"); }
    void comboBoxChanged(juce::ComboBox*) override { calls.push_back("combo box"); }

    std::vector<std::string> calls;
    int layouts = 0;
};

/** The test application (Level default 0.25, Tone 0.75, Delay 0.0) with an editor. */
class AudioApplicationEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        application = std::make_unique<TestApplication>();
        editor = std::make_unique<RecordingEditor>(*application);
    }

    void TearDown() override
    {
        // The editor was built on a reference to the application, so it has to go first.
        editor.reset();
        application.reset();
    }

    AudioApplication::UndoRedoHandler& history() { return application->getUndoRedoHandler(); }

    // Indices into the application's getParameters(), in the order Level, Tone, Delay.
    static constexpr int level = 2;
    static constexpr int tone = 3;
    static constexpr int delay = 4;

    std::unique_ptr<TestApplication> application;
    std::unique_ptr<RecordingEditor> editor;
};

TEST_F(AudioApplicationEditorTest, ABoundSliderSendsItsPositionInItsRangeInsideGestures)
{
    // The control is a local, so it is destroyed before TearDown destroys the editor; a JUCE
    // component leaves its parent in its destructor.
    juce::Slider slider;
    slider.setRange(0.0, 10.0);
    editor->addMakeVisibleAndBind(slider, level, -1, 0.25f);
    EXPECT_EQ(slider.getParentComponent(), editor.get());
    EXPECT_TRUE(slider.isVisible());
    EXPECT_EQ(slider.getTitle(), juce::String("Level"));

    // The parameter gets the slider's position within 0..10, so 7.5 arrives as 0.75. Each row
    // differs from the value before it, starting from the default 0.25, which gives every drag a
    // change to record.
    const struct
    {
        double sliderValue;
        float parameterValue;
    } moves[] = {{7.5, 0.75f}, {10.0, 1.0f}, {0.0, 0.0f}, {2.5, 0.25f}, {1.0, 0.1f}};
    int steps = 0;
    for (const auto& move : moves) {
        {
            // Sends the drag start when constructed and the drag end when destroyed. The inner
            // block therefore closes the gesture before the checks that expect none pending.
            juce::Slider::ScopedDragNotification drag(slider);
            slider.setValue(move.sliderValue, juce::sendNotificationSync);
            EXPECT_EQ(history().getNumPendingGestures(), 1) << "the drag opened a gesture";
        }
        ++steps;
        EXPECT_FLOAT_EQ(application->hostValue(level), move.parameterValue) << move.sliderValue;
        EXPECT_FLOAT_EQ(application->programValue(level), move.parameterValue) << "the host notified the program";
        EXPECT_EQ(history().getNumPendingGestures(), 0);
        EXPECT_EQ(history().getNumActions(), steps) << "each drag is one undo step";
    }

    // The drags wrote 0.75, 1.0, 0.0, 0.25 and 0.1, so the first undo goes from 0.1 to 0.25 and
    // the second from 0.25 to 0.0.
    ASSERT_TRUE(history().undo());
    EXPECT_FLOAT_EQ(application->hostValue(level), 0.25f) << "undo returns to the value before the last drag";
    ASSERT_TRUE(history().undo());
    EXPECT_FLOAT_EQ(application->hostValue(level), 0.0f);
}

TEST_F(AudioApplicationEditorTest, DoubleAndAltClicksReturnASliderToItsNormalisedDefault)
{
    // The default is normalised, so the slider lands at minimum + default x (maximum - minimum):
    // for -5..5 and 0.25 that is -5 + 2.5 = -2.5. The last row binds without a default, and its
    // defaultValue is not used.
    const struct
    {
        const char* what;
        double minimum;
        double maximum;
        bool explicitDefault;
        float defaultValue;
        double expectedSliderValue;
        float expectedParameter;
    } cases[] = {
        {"range 0..10, default 0.25", 0.0, 10.0, true, 0.25f, 2.5, 0.25f},
        {"range -5..5, default 0.25", -5.0, 5.0, true, 0.25f, -2.5, 0.25f},
        {"the host parameter's own default (Tone, 0.75)", 0.0, 10.0, false, 0.0f, 7.5, 0.75f},
    };
    for (const auto& c : cases) {
        for (const bool altClick : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (altClick ? ", Alt-click" : ", double-click"));
            juce::Slider slider;
            slider.setRange(c.minimum, c.maximum);
            slider.setValue(c.maximum, juce::dontSendNotification);
            if (c.explicitDefault)
                editor->addMakeVisibleAndBind(slider, tone, -1, c.defaultValue);
            else
                editor->addMakeVisibleAndBind(slider, tone, -1);
            // 0.5 equals none of the expected results, so the click has to write a new value. The
            // steps are counted after this write, which keeps it out of the comparison below.
            application->getParameters()[tone]->setValueNotifyingHost(0.5f);
            const int stepsBefore = history().getNumActions();

            const juce::Point<float> centre = slider.getLocalBounds().getCentre().toFloat();
            // The events go straight to the slider's handlers, so no message loop is needed here.
            if (altClick)
                slider.mouseDown(mouseEventOn(
                    slider, centre,
                    juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier), 1));
            else
                slider.mouseDoubleClick(mouseEventOn(slider, centre, juce::ModifierKeys(), 2));

            EXPECT_DOUBLE_EQ(slider.getValue(), c.expectedSliderValue);
            EXPECT_FLOAT_EQ(application->hostValue(tone), c.expectedParameter);
            EXPECT_EQ(history().getNumActions(), stepsBefore + 1) << "the return is one gesture";
            editor->removeChildComponent(&slider);
        }
    }
}

TEST_F(AudioApplicationEditorTest, ABoundToggleButtonSendsOneOrZeroEachInItsOwnGesture)
{
    juce::ToggleButton button("Delay");
    editor->addMakeVisibleAndBind(button, delay, -1);
    EXPECT_EQ(button.getParentComponent(), editor.get());
    EXPECT_EQ(button.getTitle(), juce::String("Delay"));

    // Delay starts at 0.0, so the first click switches the button on.
    const struct
    {
        bool toggleAfterClick;
        float parameterValue;
    } clicks[] = {{true, 1.0f}, {false, 0.0f}, {true, 1.0f}};
    int steps = 0;
    for (const auto& click : clicks) {
        // A click arrives as a posted message, as from the mouse or the keyboard.
        button.triggerClick();
        runMessageLoop(50);
        ++steps;
        EXPECT_EQ(button.getToggleState(), click.toggleAfterClick);
        EXPECT_FLOAT_EQ(application->hostValue(delay), click.parameterValue);
        EXPECT_EQ(history().getNumActions(), steps);
        EXPECT_EQ(history().getNumPendingGestures(), 0);
    }

    // The clicks wrote 1, 0 and 1 over a starting 0, so stepping back meets 0, 1 and 0.
    const float afterEachUndo[] = {0.0f, 1.0f, 0.0f};
    for (const float expected : afterEachUndo) {
        ASSERT_TRUE(history().undo());
        EXPECT_FLOAT_EQ(application->hostValue(delay), expected);
    }
}

TEST_F(AudioApplicationEditorTest, ListenedControlsBecomeVisibleChildrenInTheirZOrderAndReachTheEditor)
{
    juce::Slider slider;
    juce::TextButton button("b");
    juce::ComboBox comboBox;
    comboBox.addItem("One", 1);
    // -1 adds a control in front of those already there. The combo box comes last but goes in at
    // index 0, which moves the slider and the button up by one.
    editor->addMakeVisibleAndListen(slider, -1);
    editor->addMakeVisibleAndListen(&button, -1);
    editor->addMakeVisibleAndListen(comboBox, 0);
    ASSERT_EQ(editor->getNumChildComponents(), 3);
    EXPECT_EQ(editor->getChildComponent(0), &comboBox) << "z-order 0 puts it at the back";
    EXPECT_EQ(editor->getChildComponent(1), &slider);
    EXPECT_EQ(editor->getChildComponent(2), &button);
    EXPECT_TRUE(slider.isVisible() && button.isVisible() && comboBox.isVisible());

    // JUCE notifies only when the value changes. A new slider stands at its minimum, so the
    // maximum is a change.
    slider.setValue(slider.getMaximum(), juce::sendNotificationSync);
    comboBox.setSelectedId(1, juce::sendNotificationSync);
    // The click is posted and delivered only when the loop runs, while the two calls above notify
    // at once. That is why the button comes last in the log.
    button.triggerClick();
    runMessageLoop(50);
    EXPECT_EQ(editor->calls, (std::vector<std::string>{"slider", "combo box", "button"}));
    EXPECT_EQ(history().getNumActions(), 0) << "listening is not binding: no parameter was written";
}

TEST_F(AudioApplicationEditorTest, TicksRunOnlyWhileShowingUnlessForced)
{
    // The editor is not on the desktop yet, so neither the timer nor an unforced refresh may run
    // the hooks.
    editor->timerCallback();
    editor->refresh(false);
    EXPECT_TRUE(editor->calls.empty()) << "not showing";
    EXPECT_EQ(editor->getTickCount(), 0u);

    editor->refresh(true);
    EXPECT_EQ(editor->calls, (std::vector<std::string>{"tick", "idle"}));
    EXPECT_EQ(editor->getTickCount(), 1u);

    showOnDesktop(*editor);
    ASSERT_TRUE(editor->isShowing());
    // Each of these two calls adds one tick with its idle call, which takes the count from 1 to 3.
    editor->timerCallback();
    editor->refresh(false);
    EXPECT_EQ(editor->calls, (std::vector<std::string>{"tick", "idle", "tick", "idle", "tick", "idle"}));
    EXPECT_EQ(editor->getTickCount(), 3u);

    editor->setVisible(false);
    editor->timerCallback();
    EXPECT_EQ(editor->getTickCount(), 3u) << "hidden again";
    editor->setVisible(true);
    // The tick skipped while hidden is not made up for: the count goes from 3 to 4.
    editor->timerCallback();
    EXPECT_EQ(editor->getTickCount(), 4u) << "the next tick after showing runs";
}

TEST_F(AudioApplicationEditorTest, TheTimerAtThirtyHertzDrivesTheHooksOnTheMessageLoop)
{
    showOnDesktop(*editor);
    editor->startTimerHz(30);
    // JUCE turns the rate into whole milliseconds: 1000 / 30 gives 33.
    EXPECT_EQ(editor->getTimerInterval(), 33);
    runMessageLoop(400);
    const uint64_t shownTicks = editor->getTickCount();
    // 400 ms at 33 ms a tick is about 12 ticks. The low lower bound leaves room for a busy
    // machine, and the upper one catches a timer that runs too fast.
    EXPECT_GE(shownTicks, 3u);
    EXPECT_LE(shownTicks, 14u);

    editor->setVisible(false);
    // About four timer periods pass here, enough for a tick to show if hiding did not stop them.
    runMessageLoop(150);
    EXPECT_EQ(editor->getTickCount(), shownTicks) << "a hidden editor's timer does nothing";
    editor->stopTimer();
}

TEST_F(AudioApplicationEditorTest, TheResizeHelperIsCreatedOnceWithTheDesignSize)
{
    EXPECT_EQ(editor->getResizeHelper(), nullptr);
    EXPECT_EQ(editor->getOriginalWidth(), 0);
    EXPECT_EQ(editor->getOriginalHeight(), 0);
    const int layoutsBefore = editor->layouts;

    editor->initialiseResizeHelper(1600, 900);
    ASSERT_NE(editor->getResizeHelper(), nullptr);
    EXPECT_EQ(editor->getBounds().getWidth(), 1600);
    EXPECT_EQ(editor->getBounds().getHeight(), 900);
    EXPECT_EQ(editor->getOriginalWidth(), 1600);
    EXPECT_EQ(editor->getOriginalHeight(), 900);
    EXPECT_GT(editor->layouts, layoutsBefore) << "resized calls resizeContent";

    AudioApplicationEditor::ResizeHelper* first = editor->getResizeHelper();
    // Halving the size between the two calls makes any effect of the second one visible: it would
    // change the width from 800 or the design width from 1600. The expected scale is 800 / 1600 =
    // 0.5.
    editor->setSize(800, 450);
    editor->initialiseResizeHelper(1200, 675);
    EXPECT_EQ(editor->getResizeHelper(), first);
    EXPECT_EQ(editor->getOriginalWidth(), 1600);
    EXPECT_EQ(editor->getWidth(), 800) << "a second call leaves the size alone";
    EXPECT_DOUBLE_EQ(first->getScaleFactor(), 0.5) << "the helper scales by the editor";
}

// Both colours are fully opaque and PNG is lossless, so the test can compare exact ARGB values.
const juce::Colour background(0xff102030);
const juce::Colour knobColour(0xffe04020);

/** An editor designed at 1600 x 900 with one 100 x 100 knob placed at (300, 200) in design units. */
class SnapshotEditor : public AudioApplicationEditor
{
public:
    explicit SnapshotEditor(AudioApplication& application) : AudioApplicationEditor(application, "Snapshot")
    {
        knob.setSize(100, 100);
        addAndMakeVisible(knob);
        // Comes last because sizing the editor lays out the knob, which should have its own size
        // and parent by then.
        initialiseResizeHelper(1600, 900);
    }

    void paint(juce::Graphics& g) override { g.fillAll(background); }
    void resizeContent() override
    {
        // The helper is null until initialiseResizeHelper has made it, and a layout can run before
        // that.
        if (ResizeHelper* helper = getResizeHelper())
            helper->setChildPosition(knob, 300, 200);
    }

private:
    struct Knob : juce::Component
    {
        void paint(juce::Graphics& g) override { g.fillAll(knobColour); }
    } knob;
};

TEST(AudioApplicationEditorSnapshotTest, AScaledEditorPaintsItsChildrenWhereTheHelperPutThem)
{
    TestApplication application;
    SnapshotEditor editor(application);
    editor.setSize(800, 450);
    showOnDesktop(editor);
    ASSERT_TRUE(editor.isShowing());

    const Vantor::testing::TempFolder folder;
    const juce::File file(folder.child("editor.png"));
    {
        // The inner block closes the stream, so the whole image is on disk before it is loaded
        // again.
        juce::FileOutputStream stream(file);
        ASSERT_TRUE(stream.openedOk());
        ASSERT_TRUE(
            juce::PNGImageFormat().writeImageToStream(editor.createComponentSnapshot(editor.getLocalBounds()), stream));
    }

    const juce::Image image = juce::ImageFileFormat::loadFrom(file);
    ASSERT_TRUE(image.isValid());
    ASSERT_EQ(image.getWidth(), 800);
    ASSERT_EQ(image.getHeight(), 450);
    // At half scale the knob's corner (300, 200) moves to (150, 100) and its side shrinks from 100
    // to 50, so it covers x 150..199 and y 100..149. The first three points lie inside, including
    // two opposite corners. The next four lie one pixel beyond each edge, and the last two are
    // corners of the editor.
    const struct
    {
        int x;
        int y;
        juce::Colour colour;
    } pixels[] = {{175, 125, knobColour}, {150, 100, knobColour}, {199, 149, knobColour},
                  {149, 125, background}, {200, 125, background}, {175, 99, background},
                  {175, 150, background}, {0, 0, background},     {799, 449, background}};
    for (const auto& pixel : pixels)
        EXPECT_EQ(image.getPixelAt(pixel.x, pixel.y).getARGB(), pixel.colour.getARGB()) << pixel.x << ", " << pixel.y;
}

} // namespace
} // namespace Vantor::juce_ext::testing
