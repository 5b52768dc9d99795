/*
 * Tests how an AudioApplication turns incoming MIDI into parameter and preset changes. Bindings
 * are written as JSON and loaded either through the current program's metadata or as global ones;
 * MIDI then goes in through processBlock. Bindings that set a parameter directly act within that
 * call, while preset navigation and taps wait for dispatchPendingMidiActions, so a test that
 * checks the parameter or program too early sees the old state. The last two tests cover what the
 * audio thread depends on: no allocation in a block, and blocks that run while another thread
 * reloads the banks.
 */
#include "app_framework/juce/tests/TestApplication.h"
#include "app_framework/juce/tests/TestBanks.h"
#include "core/JSON.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace Vantor::juce_ext::testing {
namespace {

using Vantor::testing::TempFolder;

// Indices into getParameters() for the parameters that the bindings name as Level, Tone and Delay.
constexpr int level = 2;
constexpr int tone = 3;
constexpr int delay = 4;

// A text that does not parse fails the test but does not stop it: the caller goes on with whatever
// the value then holds.
Variant parse(const std::string& text)
{
    Variant value;
    const Result parsed = JSON::parse(String(text.c_str()), value);
    EXPECT_TRUE(parsed.wasOk()) << text;
    return value;
}

// The MIDI number is the key and the target's name its value, so number 7 on Level gives "7" :
// "Level" followed by the other entries. `data` goes in unquoted and has to be valid JSON by
// itself; a string needs its own quotes.
std::string binding(int number, const char* target, float min, float max, bool tap = false,
                    const std::string& data = "null")
{
    return "{ \"" + std::to_string(number) + "\" : \"" + target + "\", \"Min\" : " + std::to_string(min) +
           ", \"Max\" : " + std::to_string(max) + ", \"Data\" : " + data + ", \"Tap\" : " + (tap ? "true" : "false") +
           " }";
}

/** Banks "Oskevar" (Alpha, Beta, Gamma), "Other" (One, Two) and "Single" (Only), with a MIDI-learn handler whose
    global bindings file lies in the same temporary folder. */
class AudioApplicationMidiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The banks are written first because the application is given this folder when it is
        // constructed.
        writeBank(folder, "Oskevar.bank", "Oskevar", {"Alpha", "Beta", "Gamma"});
        writeBank(folder, "Other.bank", "Other", {"One", "Two"});
        writeBank(folder, "Single.bank", "Single", {"Only"});
        application = std::make_unique<TestApplication>(File(String(folder.path().string())));
        application->setMidiLearnHandler(std::make_unique<MidiLearnHandler>(
            makeDefaultProgram(), File(String(folder.child("Global.zvmb"))), "MIDI Bindings"));
        // 32 samples is also the block length that process uses, so event positions have to stay
        // below 32.
        application->prepareToPlay(44100.0, 32);
    }

    /** Makes `cc` and `pc` (JSON arrays' contents) the current program's bindings, through its metadata. */
    void bindProgram(const std::string& cc, const std::string& pc = "")
    {
        std::string text = "{ ";
        if (!cc.empty())
            text += "\"CC\" : [ " + cc + " ]";
        // The comma is written only after a CC list, so either list can stand alone.
        if (!pc.empty())
            text += std::string(cc.empty() ? "" : ", ") + "\"PC\" : [ " + pc + " ]";
        text += " }";
        // The metadata is changed on the program object first; applying the program then makes the
        // application take it up.
        application->getCurrentProgramObject()->setMetadataValue("MIDI Bindings", parse(text));
        application->applyCurrentProgram();
    }

    // Unlike in bindProgram, `pc` is a complete JSON array with its brackets, while `cc` is only
    // the contents of one. Both keys are written even when empty. The ASSERT leaves only this
    // helper, so a test goes on after a failure here.
    void bindGlobal(const std::string& cc, const std::string& pc = "[  ]")
    {
        const std::string text = "{ \"CC\" : [ " + cc + " ], \"PC\" : " + pc + " }";
        ASSERT_TRUE(application->getMidiLearnHandler()->readBindingsJSON(parse(text), false).wasOk());
    }

    // Runs one block of silence with these events on the calling thread, which plays the audio
    // thread in the tests that start no other.
    void process(juce::MidiBuffer& midi)
    {
        juce::AudioBuffer<float> buffer(2, 32);
        buffer.clear();
        application->processBlock(buffer, midi);
    }

    void sendController(int number, int value)
    {
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::controllerEvent(1, number, value), 0);
        process(midi);
    }

    void sendProgramChange(int number)
    {
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::programChange(1, number), 0);
        process(midi);
    }

    // Takes a normalised value and sets it the way a host or a control would, without MIDI.
    void setHost(int index, float value) { application->getParameters()[index]->setValueNotifyingHost(value); }

    TempFolder folder;
    std::unique_ptr<TestApplication> application;
};

TEST_F(AudioApplicationMidiTest, ControllerMapsOntoTheBindingRange)
{
    // The result is Min + (Max - Min) x value / 127. A Min above Max reverses the controller, so
    // 127 gives 0.0 for 1.0..0.0, and equal ends give 0.25 whatever the controller sends.
    const struct
    {
        float min;
        float max;
        int value;
        float expected;
    } cases[] = {
        {0.2f, 0.8f, 127, 0.8f},          {0.2f, 0.8f, 0, 0.2f},    {1.0f, 0.0f, 0, 1.0f}, {1.0f, 0.0f, 127, 0.0f},
        {0.0f, 1.0f, 64, 64.0f / 127.0f}, {0.25f, 0.25f, 90, 0.25f}};
    for (const auto& c : cases) {
        bindProgram(binding(7, "Level", c.min, c.max));
        sendController(7, c.value);
        EXPECT_NEAR(application->hostValue(level), c.expected, 1e-6f) << c.min << ".." << c.max << " at " << c.value;
        EXPECT_NEAR(application->programValue(level), c.expected, 1e-6f);
    }
}

TEST_F(AudioApplicationMidiTest, ControllersWithoutBindingsAndOtherMessagesChangeNothing)
{
    bindProgram(binding(7, "Level", 0.0f, 1.0f));
    const float before = application->hostValue(level);
    sendController(8, 127);
    juce::MidiBuffer midi;
    // The note has the bound number 7, so this also shows that the kind of message counts and not
    // the number alone.
    midi.addEvent(juce::MidiMessage::noteOn(1, 7, 1.0f), 0);
    midi.addEvent(juce::MidiMessage::pitchWheel(1, 9000), 1);
    process(midi);
    EXPECT_FLOAT_EQ(application->hostValue(level), before);
}

TEST_F(AudioApplicationMidiTest, ProgramChangeTogglesBetweenMinAndMax)
{
    // The rows follow one rule whichever way round Min and Max are given: a value at or above the
    // higher end goes to the lower end, and a value below the higher end goes to it. So 0.6 and
    // 0.7 give 0.2 for the range 0.2..0.6, and 0.1 gives 0.6.
    const struct
    {
        float min;
        float max;
        float current;
        float expected;
    } cases[] = {{0.0f, 1.0f, 0.3f, 1.0f}, {0.0f, 1.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.3f, 1.0f},
                 {0.2f, 0.6f, 0.6f, 0.2f}, {0.2f, 0.6f, 0.7f, 0.2f}, {0.2f, 0.6f, 0.1f, 0.6f}};
    for (const auto& c : cases) {
        bindProgram("", binding(5, "Tone", c.min, c.max));
        setHost(tone, c.current);
        sendProgramChange(5);
        EXPECT_NEAR(application->hostValue(tone), c.expected, 1e-6f) << c.min << ".." << c.max << " at " << c.current;
    }
}

TEST_F(AudioApplicationMidiTest, ProgramBindingHidesTheGlobalBindingOfItsNumber)
{
    bindGlobal(binding(7, "Tone", 0.0f, 1.0f) + ", " + binding(9, "Tone", 0.0f, 0.5f));
    bindProgram(binding(7, "Level", 0.0f, 1.0f));
    // If controller 7 still reached its global binding, the value 0 would pull Tone from 0.75 down
    // to 0.
    setHost(tone, 0.75f);
    sendController(7, 0);
    EXPECT_FLOAT_EQ(application->hostValue(level), 0.0f);
    EXPECT_FLOAT_EQ(application->hostValue(tone), 0.75f);
    sendController(9, 127);
    EXPECT_FLOAT_EQ(application->hostValue(tone), 0.5f) << "other numbers still reach the global bindings";
}

TEST_F(AudioApplicationMidiTest, OneNumberDrivesEveryTargetBoundToIt)
{
    // The second range is reversed, so one message moves the two parameters to opposite ends.
    bindProgram(binding(3, "Level", 0.0f, 1.0f) + ", " + binding(3, "Tone", 1.0f, 0.0f));
    sendController(3, 127);
    EXPECT_FLOAT_EQ(application->hostValue(level), 1.0f);
    EXPECT_FLOAT_EQ(application->hostValue(tone), 0.0f);
}

TEST_F(AudioApplicationMidiTest, VoidBindingsEntryEmptiesTheProgramBindings)
{
    bindProgram(binding(7, "Level", 0.0f, 1.0f));
    // An entry that is present but void clears the bindings, whereas a program without the entry
    // leaves them alone, as the next test shows. Level is then set to 0.5 because a surviving
    // binding would move it to 1.
    application->getCurrentProgramObject()->setMetadataValue("MIDI Bindings", Variant());
    application->applyCurrentProgram();
    setHost(level, 0.5f);
    sendController(7, 127);
    EXPECT_FLOAT_EQ(application->hostValue(level), 0.5f);
}

TEST(AudioApplicationMidiBindingsEntryTest, ProgramWithoutBindingsEntryKeepsTheLoadedBindings)
{
    TempFolder folder;
    TestApplication application(File(), false);
    application.registerProgramBanks(File(), ".bank", "Oskevar", makeDefaultProgram(false), true);
    application.setMidiLearnHandler(std::make_unique<MidiLearnHandler>(
        makeDefaultProgram(), File(String(folder.child("Global.zvmb"))), "MIDI Bindings"));
    // These bindings go straight into the handler and not through the metadata. Applying the
    // program would remove them if a missing entry were treated like a void one.
    ASSERT_TRUE(application.getMidiLearnHandler()
                    ->loadProgramBindings(parse("{ \"CC\" : [ " + binding(7, "Level", 0.0f, 1.0f) + " ] }"))
                    .wasOk());
    application.applyCurrentProgram();

    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 7, 127), 0);
    juce::AudioBuffer<float> buffer(2, 32);
    buffer.clear();
    application.processBlock(buffer, midi);
    EXPECT_FLOAT_EQ(application.hostValue(level), 1.0f);
}

TEST_F(AudioApplicationMidiTest, PresetNavigationWrapsAndRunsOnTheMessageThread)
{
    // The bank has programs 0 to 2, so the step up from 2 and the step down from 0 have to wrap.
    const struct
    {
        const char* target;
        int from;
        const char* expected;
    } cases[] = {{"Preset - Next", 0, "Beta"},
                 {"Preset - Next", 2, "Alpha"},
                 {"Preset - Previous", 0, "Gamma"},
                 {"Preset - Previous", 2, "Beta"}};
    for (const auto& c : cases) {
        application->setCurrentProgram(c.from, false);
        bindGlobal(binding(20, c.target, 0.0f, 1.0f));
        const std::string before = application->currentProgramName();
        sendController(20, 127);
        EXPECT_EQ(application->currentProgramName(), before) << "nothing happens on the audio thread";
        application->dispatchPendingMidiActions();
        EXPECT_EQ(application->currentProgramName(), c.expected) << c.target << " from " << c.from;
    }
}

TEST_F(AudioApplicationMidiTest, NavigationDropsTheEditsOfTheProgramItLeaves)
{
    bindGlobal(binding(20, "Preset - Next", 0.0f, 1.0f) + ", " + binding(21, "Preset - Previous", 0.0f, 1.0f));
    setHost(level, 0.9f);
    // Both steps wait in the queue and run in one dispatch, from Alpha to Beta and back. Alpha is
    // loaded anew on the return, so Level is 0.1 again and the edit to 0.9 is gone.
    sendController(20, 127);
    sendController(21, 127);
    application->dispatchPendingMidiActions();
    EXPECT_EQ(application->currentProgramName(), "Alpha");
    EXPECT_NEAR(application->hostValue(level), 0.1f, 1e-6f);
}

TEST_F(AudioApplicationMidiTest, NavigationInABankOfOneKeepsItsEdits)
{
    // Index 2 is the bank with a single program, where a step in either direction has nowhere else
    // to go. The unchanged count shows that the program is not even loaded again, which would lose
    // the edit.
    application->setCurrentProgramBank(2);
    bindGlobal(binding(20, "Preset - Next", 0.0f, 1.0f) + ", " + binding(21, "Preset - Previous", 0.0f, 1.0f));
    setHost(level, 0.9f);
    const int changes = application->programChanges;
    sendController(20, 127);
    sendController(21, 127);
    application->dispatchPendingMidiActions();
    EXPECT_EQ(application->programChanges, changes);
    EXPECT_FLOAT_EQ(application->programValue(level), 0.9f);
}

TEST_F(AudioApplicationMidiTest, UserSelectedPresetNeedsAnExistingBankAndPreset)
{
    // The first five rows each fail in their own way: no preset, unknown bank, unknown preset, a
    // preset that is not text, and data that is not an object. The last row shows that names match
    // whatever their case. It has to stay last, because the selection is not reset between rows.
    const struct
    {
        const char* data;
        const char* bank;
        const char* program;
    } cases[] = {{"{ \"Bank\" : \"Other\" }", "Oskevar", "Alpha"},
                 {"{ \"Bank\" : \"Missing\", \"Preset\" : \"Two\" }", "Oskevar", "Alpha"},
                 {"{ \"Bank\" : \"Other\", \"Preset\" : \"Three\" }", "Oskevar", "Alpha"},
                 {"{ \"Bank\" : \"Other\", \"Preset\" : 2 }", "Oskevar", "Alpha"},
                 {"\"Other/Two\"", "Oskevar", "Alpha"},
                 {"{ \"Bank\" : \"other\", \"Preset\" : \"TWO\" }", "Other", "Two"}};
    for (const auto& c : cases) {
        bindGlobal("", "[ " + binding(30, "Preset - User selected", 0.0f, 1.0f, false, c.data) + " ]");
        sendProgramChange(30);
        application->dispatchPendingMidiActions();
        EXPECT_EQ(application->currentBankName(), c.bank) << c.data;
        EXPECT_EQ(application->currentProgramName(), c.program) << c.data;
    }
}

TEST_F(AudioApplicationMidiTest, TapHookSetsTheBoundParameterFromTheAverageInterval)
{
    // Calling the hook with chosen times keeps the clock out of the test. The taps are 500 ms
    // apart, which maps to (500 - 100) / (2000 - 100) = 400 / 1900 of the range.
    MidiBinding tap;
    tap.target = delay;
    tap.min = 100.0f;
    tap.max = 2000.0f;
    tap.tap = true;
    const int64_t start = 50'000'000;
    application->onMidiMessageTap(tap, start);
    application->onMidiMessageTap(tap, start + 500);
    application->onMidiMessageTap(tap, start + 1000);
    EXPECT_NEAR(application->hostValue(delay), 400.0f / 1900.0f, 1e-6f);

    tap.target = 500;
    application->onMidiMessageTap(tap, start + 1500);
    EXPECT_NEAR(application->hostValue(delay), 400.0f / 1900.0f, 1e-6f) << "a target that is no parameter is ignored";
}

TEST_F(AudioApplicationMidiTest, TapBindingsAreTimedOnTheAudioThreadAndAppliedLater)
{
    bindProgram(binding(64, "Delay", 100.0f, 2000.0f, true));
    // 0.5 is away from the expected result, so the test can tell the block, which must leave Delay
    // alone, from the dispatch that sets it.
    setHost(delay, 0.5f);
    juce::MidiBuffer midi;
    // The three taps reach the application within one call, practically no time apart. An interval
    // below the Min of 100 ms is held at Min, which is 0.0 in normalised terms.
    for (int i = 0; i < 3; ++i)
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 64, 127), i);
    process(midi);
    EXPECT_FLOAT_EQ(application->hostValue(delay), 0.5f);
    application->dispatchPendingMidiActions();
    EXPECT_FLOAT_EQ(application->hostValue(delay), 0.0f) << "three taps within a block are faster than Min";
}

TEST_F(AudioApplicationMidiTest, LearningBindsTheNextControllerAndStoresItInTheProgram)
{
    // Scope 0 puts the binding into the current program.
    application->startMidiLearn(0, tone, 0.0f, 1.0f, Variant(), false);
    ASSERT_TRUE(application->isMidiLearning());
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 1.0f), 0);
    process(midi);
    EXPECT_TRUE(application->isMidiLearning()) << "a note leaves learning armed";

    sendController(21, 10);
    EXPECT_FALSE(application->isMidiLearning());
    // Learning has ended within the block already, but the program's metadata is looked at only
    // after the pending actions have run.
    application->dispatchPendingMidiActions();
    EXPECT_TRUE(application->getMetadata("MIDI Bindings").isObject());
    // The stored entry has the controller number as its key and names the target, not its index.
    EXPECT_NE(JSON::toString(application->getMetadata("MIDI Bindings")).toStdString().find("\"21\" : \"Tone\""),
              std::string::npos);

    sendController(21, 127);
    EXPECT_FLOAT_EQ(application->hostValue(tone), 1.0f);

    // Cancelling has to disarm learning even when no message has arrived.
    application->startMidiLearn(0, level, 0.0f, 1.0f, Variant(), false);
    application->cancelMidiLearn();
    EXPECT_FALSE(application->isMidiLearning());
}

TEST_F(AudioApplicationMidiTest, ProcessingABlockOfBoundMidiAllocatesNothing)
{
    // Global bindings, so that the preset change the block causes keeps them.
    bindGlobal(binding(7, "Level", 0.0f, 1.0f) + ", " + binding(20, "Preset - Next", 0.0f, 1.0f) + ", " +
                   binding(64, "Delay", 100.0f, 2000.0f, true),
               "[ " + binding(5, "Tone", 0.0f, 1.0f) + " ]");
    juce::MidiBuffer midi;
    // The sixteen values run from 0 to 120, and the last one decides Level: 120 / 127.
    for (int i = 0; i < 16; ++i)
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 7, i * 8), i);
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 20, 127), 16);
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 64, 127), 17);
    midi.addEvent(juce::MidiMessage::programChange(1, 5), 18);
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 1.0f), 19);
    juce::AudioBuffer<float> buffer(2, 32);
    buffer.clear();

    // JUCE sizes its message queue on the first post in a process; steady-state blocks reuse it.
    application->processBlock(buffer, midi);
    // The first block has queued a step to the next preset. Running it now and going back to
    // program 0 leaves the queue empty and makes the measured block start from Alpha, so that its
    // own step ends at Beta.
    application->dispatchPendingMidiActions();
    application->setCurrentProgram(0, false);

    // Declared outside the block so that the count outlives the counter, and the checks that
    // follow can allocate without being counted.
    std::size_t allocations = 0;
    {
        Vantor::testing::ScopedAllocationCounter counter;
        application->processBlock(buffer, midi);
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_NEAR(application->hostValue(level), 120.0f / 127.0f, 1e-6f) << "the block did apply the bindings";
    application->dispatchPendingMidiActions();
    EXPECT_EQ(application->currentProgramName(), "Beta");
}

TEST_F(AudioApplicationMidiTest, BlocksKeepWritingWhileTheMessageThreadReplacesThePrograms)
{
    // Global, so that the bindings stay in force while the programs are replaced.
    bindGlobal(binding(7, "Level", 0.0f, 1.0f));
    std::atomic<bool> running{true};
    // The events and the buffer are made once and used again in each round, so the loop does
    // little besides processing blocks. No ASSERT may stand between here and the join: leaving the
    // test early would destroy a running thread object, which ends the process.
    std::thread audio([&] {
        juce::MidiBuffer midi;
        for (int i = 0; i < 8; ++i)
            midi.addEvent(juce::MidiMessage::controllerEvent(1, 7, i * 16), i);
        juce::AudioBuffer<float> buffer(2, 32);
        while (running.load()) {
            buffer.clear();
            application->processBlock(buffer, midi);
        }
    });
    // Reloading a bank of a name already present assigns over it, which deletes every program the audio thread
    // could be writing into.
    for (int i = 0; i < 200; ++i) {
        application->loadProgramBanks(File(String(folder.path().string())), ".bank", makeDefaultProgram());
        application->applyCurrentProgram();
    }
    // The flag has to be cleared before the join, or the loop would never end and the join would
    // wait forever.
    running.store(false);
    audio.join();
    // After 200 reloads there are still three banks, so loading a bank again replaces it and does
    // not add another.
    EXPECT_EQ(application->getProgramBankAggregator().getNumProgramBanks(), 3);
    EXPECT_GT(application->parameterHooks.load(), 0);
}

} // namespace
} // namespace Vantor::juce_ext::testing
