/*
 * Tests a module editor in its two binding modes, then its updates from the application and its
 * resizing. In component mode a write goes to the added processors and a read comes from the first
 * one; in host mode a binder translates editor indexes and keys into those of the application.
 * RecordingModuleEditor turns hook calls into a journal of strings, so a test can compare which
 * hooks ran and in what order. The figures tests change the application first and then call
 * updateFromProcessor, which reports the differences from the editor's last known figures.
 */
#include "app_framework/juce/AudioProcessorEditor.h"

#include "app_framework/juce/AudioApplicationEditor.h"
#include "app_framework/juce/tests/EditorTestSupport.h"
#include "app_framework/juce/tests/TestApplication.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Vantor::juce_ext::testing {
namespace {

/** A module processor with `numParameters` parameters "P0", "P1", ... (default 0.1, plain range 0..100) and the
    metadata "Mode" ("A"), plus "Extra" when asked. */
class ModuleProcessor : public ProgrammableComponent
{
public:
    ModuleProcessor(int numParameters, bool withExtraKey) : ProgrammableComponent("Module", numParameters)
    {
        ParameterRange<float> range;
        // A range of 0 to 100 makes the plain value differ from the normalised one: plain 25 is
        // stored as 0.25.
        range.min = 0.0f;
        range.max = 100.0f;
        for (int index = 0; index < numParameters; ++index)
            addParameter(index, String("P") + String(index, "%i"), 0.1f, range);
        addMetadata("Mode", Variant("A"));
        if (withExtraKey)
            addMetadata("Extra", Variant("-"));
    }

    std::string metadata(const char* key) const { return getMetadataValue(key).getString().toStdString(); }
};

/** Writes every hook call into one journal. */
class RecordingModuleEditor : public AudioProcessorEditor
{
public:
    using AudioProcessorEditor::AudioProcessorEditor;

    void programmableComponentAdded(ProgrammableComponent* component) override { note("added", component); }
    void programmableComponentRemoved(ProgrammableComponent* component) override { note("removed", component); }
    void sampleRateChanged(float rate) override { journal.push_back("sample rate " + std::to_string(int(rate))); }
    void blockSizeChanged(int size) override { journal.push_back("block size " + std::to_string(size)); }
    void latencyChanged(int samples) override { journal.push_back("latency " + std::to_string(samples)); }
    void tailLengthChanged(int samples) override { journal.push_back("tail " + std::to_string(samples)); }
    void processorUpdated() override { journal.push_back("updated"); }
    // Counted apart from the journal, so layout passes do not disturb the comparisons of hook
    // order.
    void resizeContent() override { ++layouts; }

    // Returns the journal and leaves it empty, so the next check sees just the calls made since
    // this one.
    std::vector<std::string> takeJournal() { return std::exchange(journal, {}); }

    std::vector<std::string> journal;
    // Components in the order of the added and removed calls. takeJournal does not clear it, so it
    // covers the editor's whole life.
    std::vector<const ProgrammableComponent*> seen;
    int layouts = 0;

private:
    void note(const char* what, ProgrammableComponent* component)
    {
        journal.push_back(what);
        seen.push_back(component);
    }
};

/** The test application with a tail length that a test sets. */
class TailApplication : public TestApplication
{
public:
    double getTailLengthSeconds() const override { return tailSeconds; }
    // In seconds; the editor reports it in samples, so 0.5 at 96000 Hz arrives as 48000.
    double tailSeconds = 0.0;
};

std::string messageOf(const Result& result)
{
    return result.getMessage().toStdString();
}

/** Binding mode 1 with processors of 12 and 6 parameters; only the first knows "Extra". */
class AudioProcessorEditorComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        JuceEnvironment::ensure();
        editor.setBindingMode(AudioProcessorEditor::componentBinding);
        // The order matters: the larger processor is added first and is therefore the one that
        // reads come from.
        editor.addProgrammableComponent(&large);
        editor.addProgrammableComponent(&small);
    }

    // Both processors are declared before the editor, so they are destroyed after it and the
    // pointers it was given stay valid for its lifetime.
    ModuleProcessor large{12, true};
    ModuleProcessor small{6, false};
    RecordingModuleEditor editor{nullptr, nullptr};
};

TEST_F(AudioProcessorEditorComponentTest, ValuesGoToEveryComponentThatHasTheParameter)
{
    // Locks index 4 in the larger processor alone, so one write can be refused there and accepted
    // by the other.
    large.addParameterFlags(4, ParametricComponent::lockedFlag);
    // An index beyond a processor's count skips that processor without failing, so 8 succeeds
    // through the larger one and 12 succeeds with no taker at all. A negative index is refused
    // instead. One refusal makes the whole result "KO", but the other processor keeps its new
    // value.
    const struct
    {
        const char* what;
        int index;
        float value;
        bool plain;
        const char* result;
        float largeAfter;
        float smallAfter;
    } cases[] = {
        {"beyond the smaller component", 8, 0.3f, false, "OK", 0.3f, 0.1f},
        {"in both", 3, 0.4f, false, "OK", 0.4f, 0.4f},
        {"plain value in both", 2, 25.0f, true, "OK", 0.25f, 0.25f},
        {"plain value beyond the smaller component", 10, 50.0f, true, "OK", 0.5f, 0.1f},
        {"locked in one: the other keeps the value", 4, 0.9f, false, "KO", 0.1f, 0.9f},
        {"locked in one, plain", 4, 70.0f, true, "KO", 0.1f, 0.7f},
        {"beyond both: nobody asked", 12, 0.2f, false, "OK", 0.0f, 0.0f},
        {"negative index refused", -1, 0.2f, false, "KO", 0.0f, 0.0f},
    };
    // The rows share the processors and values carry over. Index 4 appears twice: the smaller
    // processor goes to 0.9 and then to 0.7, while the locked one stays at 0.1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Result result = c.plain ? editor.setParameterPlainValue(c.index, c.value)
                                      : editor.setParameterValue(c.index, c.value, false);
        EXPECT_EQ(messageOf(result), c.result);
        EXPECT_EQ(result.wasOk(), std::string(c.result) == "OK");
        // The expected values count just for indexes that a processor has; in the rows for 8 and
        // 10 the smaller one's column is not compared.
        if (c.index >= 0 && c.index < 12) {
            EXPECT_FLOAT_EQ(large.getParameterValue(c.index), c.largeAfter);
            if (c.index < 6) {
                EXPECT_FLOAT_EQ(small.getParameterValue(c.index), c.smallAfter);
            }
        }
    }
}

TEST_F(AudioProcessorEditorComponentTest, MetadataGoesToEveryComponentAndFailsWhenOneRefuses)
{
    EXPECT_EQ(messageOf(editor.setMetadata("Mode", Variant("B"))), "OK");
    EXPECT_EQ(large.metadata("Mode"), "B");
    EXPECT_EQ(small.metadata("Mode"), "B");

    // Unlike a parameter index out of range, an unknown key counts as a refusal. Nothing is rolled
    // back in the processor that accepted.
    EXPECT_EQ(messageOf(editor.setMetadata("Extra", Variant("X"))), "KO") << "the smaller one does not know it";
    EXPECT_EQ(large.metadata("Extra"), "X") << "the component that accepted keeps the value";

    // Now the second processor refuses, after the first has already taken "C", so the two end up
    // with different modes.
    small.addMetadataFlags("Mode", ParametricComponent::lockedFlag);
    EXPECT_EQ(messageOf(editor.setMetadata("Mode", Variant("C"))), "KO");
    EXPECT_EQ(large.metadata("Mode"), "C");
    EXPECT_EQ(small.metadata("Mode"), "B");
}

TEST_F(AudioProcessorEditorComponentTest, ResetReturnsEveryComponentToItsReferenceProgram)
{
    // Index 2 exists in both processors and index 9 in the larger one alone, so the reset is
    // checked for shared and unshared parameters.
    ASSERT_TRUE(editor.setParameterValue(2, 0.8f, true).wasOk());
    ASSERT_TRUE(editor.setParameterValue(9, 0.6f, false).wasOk());
    ASSERT_TRUE(editor.setMetadata("Mode", Variant("B")).wasOk());

    EXPECT_EQ(messageOf(editor.resetToDefaults(true)), "OK");
    for (const int index : {2, 9})
        EXPECT_FLOAT_EQ(large.getParameterValue(index), 0.1f) << index;
    EXPECT_FLOAT_EQ(small.getParameterValue(2), 0.1f);
    EXPECT_EQ(large.metadata("Mode"), "A");
    EXPECT_EQ(small.metadata("Mode"), "A");
}

TEST_F(AudioProcessorEditorComponentTest, ReadsComeFromTheFirstComponent)
{
    ASSERT_TRUE(editor.setParameterValue(8, 0.3f, false).wasOk());
    EXPECT_EQ(editor.getParameterName(8).toStdString(), "P8");
    EXPECT_FLOAT_EQ(editor.getParameterValue(8), 0.3f);
    // Written past the editor, so that the two processors disagree and the read below shows which
    // one is asked.
    small.setParameterValue(1, 0.7f);
    EXPECT_FLOAT_EQ(editor.getParameterValue(1), 0.1f) << "the second component is not read";
}

TEST_F(AudioProcessorEditorComponentTest, ComponentsAreAnnouncedAsAddedAndRemovedInTheOrderOfAdding)
{
    EXPECT_EQ(editor.takeJournal(), (std::vector<std::string>{"added", "added"}));
    editor.removeAllProgrammableComponents();
    EXPECT_EQ(editor.getNumProgrammableComponents(), 0);
    EXPECT_EQ(editor.takeJournal(), (std::vector<std::string>{"removed", "removed"}));
    // Two additions followed by two removals, both in the order of adding rather than the removals
    // in reverse.
    EXPECT_EQ(editor.seen, (std::vector<const ProgrammableComponent*>{&large, &small, &large, &small}));

    // An empty list: writes ask nobody and succeed; the processors are untouched and still alive.
    EXPECT_EQ(messageOf(editor.setParameterValue(0, 0.9f, false)), "OK");
    EXPECT_FLOAT_EQ(large.getParameterValue(0), 0.1f);
}

/** Binding mode 0 on the test application: editor index 0 is host parameter 2 ("Level"), 1 is 3 ("Tone"), editor
    key "Channel" is the application's "Routing". */
class AudioProcessorEditorHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        application = std::make_unique<TestApplication>();
        applicationEditor = std::make_unique<AudioApplicationEditor>(*application, "Main");
        // The application's index comes first and the editor's second; bindKey takes its keys in
        // the same order.
        binder.bindIndex(2, 0);
        binder.bindIndex(3, 1);
        binder.bindKey("Routing", "Channel");
        editor = std::make_unique<RecordingModuleEditor>(applicationEditor.get(), &binder);
    }

    void TearDown() override
    {
        // Taken down in reverse order of creation, because the editor was given the application
        // editor, which in turn was built on the application.
        editor.reset();
        applicationEditor.reset();
        application.reset();
    }

    AudioApplication::UndoRedoHandler& history() { return application->getUndoRedoHandler(); }

    std::unique_ptr<TestApplication> application;
    std::unique_ptr<AudioApplicationEditor> applicationEditor;
    ParameterBinder binder;
    std::unique_ptr<RecordingModuleEditor> editor;
};

TEST_F(AudioProcessorEditorHostTest, ResultTextsOfTheHostBinding)
{
    // The calls run while the array is initialised, from top to bottom, and the loop afterwards
    // just compares the stored results. The refused "Locked" therefore comes before the accepted
    // "Stereo", which is the value left at the end.
    const struct
    {
        const char* what;
        Result result;
        const char* message;
    } cases[] = {
        {"unbound index", editor->setParameterValue(40, 0.5f, true), "Parameter binding not found for index: 40"},
        {"plain value on a bound index", editor->setParameterPlainValue(0, 3.0f), "Not supported"},
        {"plain value on an unbound index", editor->setParameterPlainValue(7, 3.0f),
         "Parameter binding not found for index: 7"},
        {"unbound key", editor->setMetadata("Foo", Variant("x")), "Metadata binding not found for key: Foo"},
        {"source key is not a target key", editor->setMetadata("Routing", Variant("x")),
         "Metadata binding not found for key: Routing"},
        {"the application's refusal unchanged", editor->setMetadata("Channel", Variant("Locked")), "Routing is locked"},
        {"bound key", editor->setMetadata("Channel", Variant("Stereo")), "OK"},
        {"bound index", editor->setParameterValue(1, 0.5f, false), "OK"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(messageOf(c.result), c.message) << c.what;
        EXPECT_EQ(c.result.wasOk(), std::string(c.message) == "OK") << c.what;
    }
    // Of all the calls in the table, just the accepted metadata write left a step: the refused one
    // recorded nothing, and neither did the parameter write without a gesture.
    EXPECT_EQ(application->getMetadata("Routing").getString().toStdString(), "Stereo");
    EXPECT_EQ(history().getNumActions(), 1) << "the metadata change went through the application's undo";
}

TEST_F(AudioProcessorEditorHostTest, ValuesReachTheBoundHostParameterWithOrWithoutAGesture)
{
    ASSERT_TRUE(editor->setParameterValue(0, 0.6f, true).wasOk());
    EXPECT_FLOAT_EQ(application->hostValue(2), 0.6f);
    EXPECT_FLOAT_EQ(application->programValue(2), 0.6f) << "the host was notified";
    EXPECT_EQ(history().getNumActions(), 1) << "inside a gesture: one undo step";
    EXPECT_EQ(history().getNumPendingGestures(), 0);

    // Without a gesture the host parameter moves to 0.1 but the program keeps 0.75, so the two
    // differ from here on.
    ASSERT_TRUE(editor->setParameterValue(1, 0.1f, false).wasOk());
    EXPECT_FLOAT_EQ(application->hostValue(3), 0.1f);
    EXPECT_FLOAT_EQ(application->programValue(3), 0.75f) << "without a gesture the host is not notified";
    EXPECT_EQ(history().getNumActions(), 1);

    EXPECT_EQ(editor->getParameterName(0).toStdString(), "Level");
    EXPECT_EQ(editor->getParameterName(1).toStdString(), "Tone");
    EXPECT_FLOAT_EQ(editor->getParameterValue(0), 0.6f) << "read from the current program";
    // The host parameter holds 0.1 at this point, so 0.75 shows that the value is read from the
    // program.
    EXPECT_FLOAT_EQ(editor->getParameterValue(1), 0.75f);
}

TEST_F(AudioProcessorEditorHostTest, ResetPutsEveryBoundHostParameterBackToItsDefault)
{
    for (const bool gesture : {true, false}) {
        SCOPED_TRACE(gesture ? "with gestures" : "without");
        // Both parameters are moved off their defaults in each pass, or the reset would have
        // nothing to put back in the second one.
        ASSERT_TRUE(editor->setParameterValue(0, 0.9f, true).wasOk());
        ASSERT_TRUE(editor->setParameterValue(1, 0.2f, true).wasOk());
        // Counted after the two writes, which are steps themselves. With gestures the reset then
        // adds one step for each of the two bound parameters; without them it adds none.
        const int stepsBefore = history().getNumActions();
        EXPECT_EQ(messageOf(editor->resetToDefaults(gesture)), "OK");
        EXPECT_FLOAT_EQ(application->hostValue(2), 0.25f);
        EXPECT_FLOAT_EQ(application->hostValue(3), 0.75f);
        EXPECT_EQ(history().getNumActions(), stepsBefore + (gesture ? 2 : 0));
        EXPECT_FLOAT_EQ(application->hostValue(0), 0.5f) << "unbound parameters are untouched";
    }
}

TEST_F(AudioProcessorEditorHostTest, AnyOtherBindingModeFailsEveryWriteAndKnowsNothing)
{
    ModuleProcessor processor(12, true);
    // Gives the editor a processor besides its host binding, so that both possible targets exist
    // and the checks at the end can show that neither was written.
    editor->addProgrammableComponent(&processor);
    for (const int mode : {2, -1}) {
        editor->setBindingMode(mode);
        // Built anew in each pass, since the calls run at initialisation and must see the mode set
        // just above.
        const Result results[] = {editor->setParameterValue(0, 0.9f, true), editor->setParameterPlainValue(0, 3.0f),
                                  editor->setMetadata("Channel", Variant("Stereo")), editor->resetToDefaults(true)};
        for (const Result& result : results) {
            EXPECT_FALSE(result.wasOk()) << mode;
            EXPECT_EQ(messageOf(result), "KO") << mode;
        }
        EXPECT_EQ(editor->getParameterName(0).toStdString(), "Unknown");
        EXPECT_FLOAT_EQ(editor->getParameterValue(0), 0.0f);
    }
    EXPECT_FLOAT_EQ(application->hostValue(2), 0.25f);
    EXPECT_FLOAT_EQ(processor.getParameterValue(0), 0.1f);
    EXPECT_EQ(history().getNumActions(), 0);
}

TEST(AudioProcessorEditorFiguresTest, UpdatesTellWhichProcessingFiguresChanged)
{
    TailApplication application;
    // Set before the editor is built, because its constructor copies these figures and the first
    // row expects no change against them.
    application.setRateAndBufferSizeDetails(48000.0, 256);
    AudioApplicationEditor applicationEditor(application, "Main");
    RecordingModuleEditor editor(&applicationEditor, nullptr);
    EXPECT_FLOAT_EQ(editor.getSampleRate(), 48000.0f) << "copied at construction";
    EXPECT_EQ(editor.getBlockSize(), 256);
    EXPECT_TRUE(editor.journal.empty()) << "without calling any hook";

    // Each row is compared with the state the previous one left. Hooks come in the order rate,
    // block size, latency, tail, and "updated" closes each update even when nothing changed. The
    // tail is seconds times rate: 0.5 at 44100 Hz is 22050, so a new rate alone changes it, while
    // 0.50001 gives 22050.441, which is cut to 22050 and reported as no change.
    const struct
    {
        const char* what;
        double sampleRate;
        int blockSize;
        int latency;
        double tailSeconds;
        std::vector<std::string> journal;
    } steps[] = {
        {"nothing changed", 48000.0, 256, 0, 0.0, {"updated"}},
        {"latency 0 -> 3", 48000.0, 256, 3, 0.0, {"latency 3", "updated"}},
        {"latency stays 3", 48000.0, 256, 3, 0.0, {"updated"}},
        {"rate and block", 96000.0, 128, 3, 0.0, {"sample rate 96000", "block size 128", "updated"}},
        {"tail of half a second", 96000.0, 128, 3, 0.5, {"tail 48000", "updated"}},
        {"tail follows the rate", 44100.0, 128, 3, 0.5, {"sample rate 44100", "tail 22050", "updated"}},
        {"a tail's fraction of a sample is dropped", 44100.0, 128, 3, 0.50001, {"updated"}},
        {"everything at once",
         88200.0,
         64,
         0,
         0.0,
         {"sample rate 88200", "block size 64", "latency 0", "tail 0", "updated"}},
    };
    for (const auto& step : steps) {
        application.setRateAndBufferSizeDetails(step.sampleRate, step.blockSize);
        application.setLatencySamples(step.latency);
        application.tailSeconds = step.tailSeconds;
        EXPECT_FALSE(editor.isNextUpdateSkipped());
        // Forced, because this editor is never put on screen and an unforced update would do
        // nothing.
        editor.updateFromProcessor(true);
        EXPECT_EQ(editor.takeJournal(), step.journal) << step.what;
    }
    EXPECT_FLOAT_EQ(editor.getLatency(), 0.0f);
    EXPECT_EQ(editor.getTailLength(), 0);
}

TEST(AudioProcessorEditorFiguresTest, UpdatesRunOnlyWhileShowingUnlessForcedAndNeedAnApplicationEditor)
{
    TestApplication application;
    application.setRateAndBufferSizeDetails(48000.0, 512);
    AudioApplicationEditor applicationEditor(application, "Main");
    applicationEditor.setSize(400, 300);
    RecordingModuleEditor editor(nullptr, nullptr);
    // The rate an editor starts with when it has no application editor to copy from.
    EXPECT_FLOAT_EQ(editor.getSampleRate(), 44100.0f);

    // Forcing lifts the condition of being on screen, not the need for an application editor.
    editor.updateFromProcessor(true);
    EXPECT_TRUE(editor.journal.empty()) << "no application editor";

    editor.setApplicationEditor(&applicationEditor);
    EXPECT_FLOAT_EQ(editor.getSampleRate(), 48000.0f);
    EXPECT_EQ(editor.getBlockSize(), 512);
    EXPECT_TRUE(editor.journal.empty()) << "attaching copies the figures without hooks";

    // Makes the editor a visible child, but its parent has no window yet, so JUCE does not count
    // it as showing.
    applicationEditor.addAndMakeVisible(editor);
    editor.updateFromProcessor(false);
    EXPECT_TRUE(editor.journal.empty()) << "its window is not on screen";
    editor.updateFromProcessor(true);
    EXPECT_EQ(editor.takeJournal(), std::vector<std::string>{"updated"});

    showOnDesktop(applicationEditor);
    ASSERT_TRUE(editor.isShowing());
    editor.updateFromProcessor(false);
    EXPECT_EQ(editor.takeJournal(), std::vector<std::string>{"updated"});
    // Hides the child while its parent stays on screen: the editor's own visibility matters as
    // well as the window's.
    editor.setVisible(false);
    editor.updateFromProcessor(false);
    EXPECT_TRUE(editor.journal.empty()) << "hidden inside a showing parent";

    editor.setApplicationEditor(nullptr);
    editor.updateFromProcessor(true);
    EXPECT_TRUE(editor.journal.empty());
}

TEST(AudioProcessorEditorLayoutTest, DragsMoveControlsAndTheResizeHelperKeepsTheDesignSize)
{
    JuceEnvironment::ensure();
    RecordingModuleEditor editor(nullptr, nullptr);
    EXPECT_TRUE(editor.getViewportIgnoreDragFlag());
    EXPECT_EQ(editor.getBindingMode(), AudioProcessorEditor::hostParameterBinding);

    // An ordinary resize before any helper exists, so restoreOriginalSize has no design size to
    // return to and leaves 10 x 10.
    editor.setSize(10, 10);
    editor.restoreOriginalSize();
    EXPECT_EQ(editor.getWidth(), 10) << "nothing to restore without a helper";
    EXPECT_EQ(editor.getComponentResizeHelper(), nullptr);

    // Creates the helper with 400 x 300 as the design size and also resizes the editor to it.
    editor.initialiseResizeHelper(400, 300);
    ASSERT_NE(editor.getComponentResizeHelper(), nullptr);
    EXPECT_EQ(editor.getBounds().getWidth(), 400);
    EXPECT_EQ(editor.getBounds().getHeight(), 300);
    EXPECT_GT(editor.layouts, 0) << "resized calls resizeContent";

    // A second call changes neither the design size nor the current bounds.
    editor.initialiseResizeHelper(800, 600);
    EXPECT_EQ(editor.getWidth(), 400);
    EXPECT_EQ(editor.getComponentResizeHelper()->getOriginalWidth(), 400);

    // The height gives the scale: 150 / 300 = 0.5.
    editor.setSize(200, 150);
    EXPECT_DOUBLE_EQ(editor.getComponentResizeHelper()->getScaleFactor(), 0.5);
    editor.restoreOriginalSize();
    EXPECT_EQ(editor.getBounds(), juce::Rectangle<int>(0, 0, 400, 300));
}

} // namespace
} // namespace Vantor::juce_ext::testing
