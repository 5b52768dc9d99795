/*
 * These tests check the processor as a host sees it: its starting program and banks, its play
 * head, its listeners, its editor, its bus layouts and the states it restores. Most of them build
 * their own ZelvikAudioApplication, since much of what they check happens in its constructor or
 * destructor. Surroundings such as bank folders or the standalone mode therefore have to be set up
 * before the processor is constructed, and listeners have to outlive it. The look-and-feel is
 * shared by all living processors, so some tests destroy one processor while another goes on.
 */
#include "assembly/ZelvikProductAssembly.h"
#include "product/tests/ZelvikApplicationTestSupport.h"
#include "ui/editor/ZelvikAudioApplicationEditor.h"
#include "ui/toolkit/ZelvikLookAndFeel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>

namespace {

using namespace ZelvikApplicationTesting;

TEST(ZelvikAudioApplicationTest, WithoutABanksFolderStartsFromTheDefaultProgramInOneBank)
{
    // The rest of the test holds only without a banks folder; with one, the bank count and the
    // current program would depend on its contents.
    ASSERT_FALSE(std::filesystem::exists(banksFolder()));
    ZelvikAudioApplication application(ZelvikProductAssembly::get());
    Vantor::ProgramBankAggregator& banks = application.getProgramBankAggregator();
    ASSERT_EQ(banks.getNumProgramBanks(), 1);
    EXPECT_EQ(text(banks.getCurrentProgramBank()->getName()), "Oskevar");
    EXPECT_EQ(banks.getCurrentProgramBank()->getNumPrograms(), 1);
    EXPECT_EQ(text(application.getCurrentProgramObject()->getName()), "Amp 1 Rhythm 01");
    EXPECT_EQ(application.getParameters().size(), 193);
    // The host sees normalised values, and single precision leaves small rounding differences,
    // hence the tolerance. Indices 0 and 191 lie near the two ends of the 193 parameters, so a
    // shift in the order would show.
    EXPECT_NEAR(hostValue(application, 0), 0.144281f, 1e-6f);
    EXPECT_NEAR(hostValue(application, 191), 0.266656f, 1e-6f);
    EXPECT_TRUE(application.hasEditor());
    EXPECT_EQ(application.getLatencySamples(), 0);
    EXPECT_EQ(application.getName(), juce::String("Orvane Mirelune - Oskevar"));
    // Compares addresses: the descriptor must be the shared properties object itself and not an
    // equal copy.
    EXPECT_EQ(&application.getApplicationDescriptor()[0], &PluginProperties::getInstance());
}

// One set of bank names on disk and the bank that must be current after construction.
struct BankCase
{
    const char* name;
    // An initializer_list only points at its elements. They live as long as the local array of
    // cases that is initialised with them, so a case must not be copied to somewhere that outlives
    // that array.
    std::initializer_list<const char*> banks;
    const char* current;
};

TEST(ZelvikAudioApplicationTest, CurrentBankIsOskevarOrElseTheFirstInCaseInsensitiveOrder)
{
    // The first case tells the two orders apart: by character code "Charlie" would come first, as
    // capitals precede small letters, while without regard to case "bravo" does. In the second,
    // "Alpha" sorts before "Oskevar", so the name must win over the order.
    const BankCase cases[] = {
        {"without Oskevar", {"delta", "Charlie", "bravo"}, "bravo"},
        {"with Oskevar", {"Alpha", "Oskevar", "Zulu"}, "Oskevar"},
    };
    for (const BankCase& c : cases) {
        // Declared before the processor, so the banks are in place when its constructor looks for
        // them and are released only after it is gone.
        ScopedBanks banks(c.banks);
        ZelvikAudioApplication application(ZelvikProductAssembly::get());
        EXPECT_EQ(application.getProgramBankAggregator().getNumProgramBanks(), static_cast<int>(c.banks.size()))
            << c.name;
        EXPECT_EQ(text(application.getProgramBankAggregator().getCurrentProgramBank()->getName()), c.current) << c.name;
    }
}

TEST(ZelvikAudioApplicationTest, PlugInInstallsNoPlayHead)
{
    // JUCE takes a process without this creation function for a plug-in. If it were set, the test
    // would be checking the standalone case.
    ASSERT_EQ(juce::JUCEApplicationBase::createInstance, nullptr);
    ZelvikAudioApplication application(ZelvikProductAssembly::get());
    EXPECT_EQ(application.getPlayHead(), nullptr);
}

TEST(ZelvikAudioApplicationTest, StandaloneInstallsItsPlayHeadBeforeTheProgramIsApplied)
{
    // Must come before the processor, whose constructor decides whether to install the play head.
    ScopedStandaloneProcess standalone;
    auto& playHead = ZelvikAudioApplication::getStandalonePlayHead();
    // The default program's "Preset BPM" (120) reaches the play head only if it is installed when the program is
    // applied.
    playHead.setBpm(77.0);
    // The tempo stood at 77 before this line, so a reading of 120 can only come from the program
    // applied during construction.
    ZelvikAudioApplication application(ZelvikProductAssembly::get());
    EXPECT_EQ(application.getPlayHead(), &playHead);
    EXPECT_DOUBLE_EQ(playHead.getBpm(), 120.0);
}

TEST(ZelvikAudioApplicationTest, ControllerIsTheOneListenerThoughRegisteredTwice)
{
    ZelvikAudioApplication application(ZelvikProductAssembly::get());
    EXPECT_EQ(application.getNumListeners(), 1);
    // The constructor has already registered the controller. A second registration of the same
    // object must leave one entry, or each message would reach it twice.
    application.addListener(&application.controller);
    EXPECT_EQ(application.getNumListeners(), 1);
}

TEST(ZelvikAudioApplicationTest, GatesStoreTheirOwnUnitsAsDefaults)
{
    ZelvikAudioApplication application(ZelvikProductAssembly::get());
    // The left and right gates are separate objects, so each is checked for the same ranges and
    // defaults.
    for (Vantor::NoiseGate* gate : {&application.leftGate, &application.rightGate}) {
        const auto& threshold = gate->getParameterRange(1);
        const auto& attack = gate->getParameterRange(2);
        const auto& decay = gate->getParameterRange(3);
        EXPECT_EQ(threshold.min, -90.0f);
        EXPECT_EQ(threshold.max, 0.0f);
        EXPECT_EQ(gate->getParameterDefaultValue(1), 0.0f);
        // Defaults are stored as a fraction of the range, so the value is min + fraction × (max −
        // min). On a range of 0 to 100, for example, an attack of 5 would be stored as 0.05.
        EXPECT_NEAR(attack.min + gate->getParameterDefaultValue(2) * (attack.max - attack.min), 5.0f, 1e-4f);
        EXPECT_NEAR(decay.min + gate->getParameterDefaultValue(3) * (decay.max - decay.min), 10.0f, 1e-4f);
        EXPECT_EQ(attack.curveType, 0);
        EXPECT_EQ(decay.curveType, 0);
    }
}

TEST(ZelvikAudioApplicationTest, MetersKeepTheirTimeConstantAtEveryRate)
{
    ZelvikAudioApplication application(ZelvikProductAssembly::get());
    for (float rate : {44100.0f, 48000.0f, 96000.0f}) {
        // The same processor is prepared again for each rate, so a coefficient left over from the
        // previous rate would be caught.
        application.prepareToPlay(rate, 256);
        for (const auto* meter : {&application.inputMeterLeft, &application.inputMeterRight,
                                  &application.outputMeterLeft, &application.outputMeterRight}) {
            EXPECT_EQ(meter->getReleaseTime(), 200.0f) << rate;
            // The release time is in milliseconds, and 1000 / (200 × rate) is one over its length
            // in samples. At 48000 Hz that is 9600 samples and a coefficient of about 0.000104; at
            // 96000 Hz there are twice as many samples and the coefficient is about half.
            EXPECT_FLOAT_EQ(meter->getReleaseCoefficient(), 1.0f - std::exp(-1000.0f / (200.0f * rate))) << rate;
        }
    }
}

TEST(ZelvikAudioApplicationTest, EditorCanBeCreatedAgainAfterTheFirstWasDeleted)
{
    ZelvikAudioApplication application(ZelvikProductAssembly::get());
    EXPECT_TRUE(application.hasEditor());
    // The second round is the real check: the editor of the first is deleted at the end of the
    // loop body, and a new one must start in the same state.
    for (int round = 0; round < 2; ++round) {
        std::unique_ptr<juce::AudioProcessorEditor> editor(application.createEditor());
        auto* own = dynamic_cast<ZelvikAudioApplicationEditor*>(editor.get());
        ASSERT_NE(own, nullptr);
        EXPECT_TRUE(own->isTimerRunning());
        // The interval is in milliseconds, so the editor is refreshed about 30 times a second.
        EXPECT_EQ(own->getTimerInterval(), 33);
        // No timer callback has run here yet, as the test runs no message loop: the refresh must
        // already come from creating the editor.
        EXPECT_GE(own->amplifierView.getNumRefreshes(), 1) << round;
        EXPECT_EQ(own->getWidth(), 1200);
        EXPECT_FALSE(own->isResizable());
        EXPECT_FALSE(own->footer.isTunerViewVisible());
        // The tuner is toggled twice, so each round ends as it began and also shows that the view
        // can be hidden again.
        own->toggleTuner();
        EXPECT_TRUE(own->footer.isTunerViewVisible());
        own->toggleTuner();
        EXPECT_FALSE(own->footer.isTunerViewVisible());
        // The count stays at one while the editor is open: an editor must not add itself to the
        // processor's listeners.
        EXPECT_EQ(application.getNumListeners(), 1);
    }
    EXPECT_EQ(application.getNumListeners(), 1);
}

TEST(ZelvikAudioApplicationTest, EditorAnnouncesItsClosingFromItsDestructor)
{
    ZelvikAudioApplication application(ZelvikProductAssembly::get());
    // Declared before the editor, so it still exists when the editor's destructor sends its
    // message.
    RecordingListener listener;
    std::unique_ptr<juce::AudioProcessorEditor> editor(application.createEditor());
    static_cast<ZelvikAudioApplicationEditor*>(editor.get())->addListener(&listener);
    editor.reset();
    // Fatal on purpose, as the next lines read the first entry.
    ASSERT_EQ(listener.entries.size(), 1u);
    EXPECT_EQ(listener.entries[0].type, ZelvikAudioApplicationEditor::editorClosing);
    EXPECT_EQ(listener.entries[0].sender, "ZelvikAudioApplicationEditor");
}

TEST(ZelvikAudioApplicationTest, SendsNoMessageWhileItIsDestroyed)
{
    // Lives outside the inner scope, because it has to receive whatever the processor sends while
    // that scope ends.
    RecordingListener listener;
    {
        ZelvikAudioApplication application(ZelvikProductAssembly::get());
        application.addListener(&listener);
        application.prepareToPlay(48000.0, 128);
        application.resetProcessing();
        // Drops what preparing and resetting have sent, so whatever is recorded afterwards comes
        // from the destructor.
        listener.entries.clear();
    }
    EXPECT_TRUE(listener.entries.empty());
}

TEST(ZelvikAudioApplicationTest, SecondProcessorKeepsWorkingAfterTheFirstIsDestroyed)
{
    // Held by pointer, so the older processor can be destroyed while the younger one lives; two
    // locals would go in the opposite order.
    auto first = std::make_unique<ZelvikAudioApplication>(ZelvikProductAssembly::get());
    ZelvikAudioApplication second(ZelvikProductAssembly::get());
    first.reset();

    second.prepareToPlay(44100.0, 64);
    juce::AudioBuffer<float> buffer(2, 64);
    for (int i = 0; i < 64; ++i) {
        buffer.setSample(0, i, 0.1f);
        buffer.setSample(1, i, 0.1f);
    }
    juce::MidiBuffer midi;
    second.processBlock(buffer, midi);
    // Checks for finite samples only: shared data released with the first processor must not spoil
    // the second one's block.
    for (int i = 0; i < 64; ++i)
        EXPECT_TRUE(std::isfinite(buffer.getSample(0, i)));
    std::unique_ptr<juce::AudioProcessorEditor> editor(second.createEditor());
    EXPECT_NE(editor, nullptr);
    // The second processor still holds the shared look-and-feel, so the first one's end must not
    // have taken it away as the default.
    EXPECT_NE(dynamic_cast<ZelvikLookAndFeel*>(&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}

// JUCE keeps the default look-and-feel by reference: the shared one must stop being the default before it goes.
TEST(ZelvikAudioApplicationTest, SharedLookAndFeelIsTheDefaultExactlyWhileAProcessorLives)
{
    // Gives the default look-and-feel as a pointer when it is the product's own type, and null
    // when it is another.
    auto isOurs = [] { return dynamic_cast<ZelvikLookAndFeel*>(&juce::LookAndFeel::getDefaultLookAndFeel()); };
    // Nothing may hold the instance yet; a processor left alive elsewhere in the process would
    // fail here.
    EXPECT_EQ(ZelvikLookAndFeel::getInstanceIfHeld(), nullptr);
    EXPECT_EQ(isOurs(), nullptr);
    {
        auto first = std::make_unique<ZelvikAudioApplication>(ZelvikProductAssembly::get());
        ZelvikLookAndFeel* shared = ZelvikLookAndFeel::getInstanceIfHeld();
        ASSERT_NE(shared, nullptr);
        EXPECT_EQ(isOurs(), shared);
        {
            ZelvikAudioApplication second(ZelvikProductAssembly::get());
            EXPECT_EQ(ZelvikLookAndFeel::getInstanceIfHeld(), shared);
            // The processor that created the shared instance goes first. The instance must stay,
            // at the same address, because the second one still holds it.
            first.reset();
            EXPECT_EQ(isOurs(), shared);
        }
    }
    EXPECT_EQ(ZelvikLookAndFeel::getInstanceIfHeld(), nullptr);
    EXPECT_EQ(isOurs(), nullptr);
}

// A state as the host hands it over and the names the whole current bank must hold afterwards, in
// order.
struct RestoreCase
{
    const char* name;
    // A string with its own length, because the states contain a zero byte and bytes that are not
    // valid text.
    std::string state;
    std::vector<std::string> programsAfter;
};

// Restores the state on another thread and gives up the whole process when it does not return: a restore that
// hangs would otherwise hang the suite as it hangs the host.
void restoreWithin(ZelvikAudioApplication& application, const std::string& state, std::chrono::seconds limit)
{
    auto restored = std::async(std::launch::async,
                               [&] { application.setStateInformation(state.data(), static_cast<int>(state.size())); });
    if (restored.wait_for(limit) != std::future_status::ready) {
        ADD_FAILURE() << "setStateInformation did not return within " << limit.count() << " s";
        // A plain return would not help: the destructor of a future from std::async waits for its
        // thread, so the test would hang there. _Exit leaves without waiting and without running
        // destructors.
        std::_Exit(EXIT_FAILURE);
    }
    // Rethrows here whatever setStateInformation threw on the other thread, so an exception fails
    // the test and is not lost.
    restored.get();
}

TEST(ZelvikAudioApplicationTest, HostStatesFromOutsideRestoreInBoundedTime)
{
    // Starts with the quote that closes the name, so each case can put its own bytes at the end of
    // the name. The bank it mentions does not exist in the application.
    const std::string tail = R"(", "Attributes" : { "Bank" : "Elsewhere" }, "Parameters" : [ ] })";
    // In the first case the name counts as the known one and nothing is added. In the others the
    // program is added to the current bank, with " 2" at its end because the name is taken. Names
    // are compared without regard to case, yet the added program keeps its own spelling, as "AMP 1
    // RHYTHM 01 2" shows.
    const RestoreCase cases[] = {
        // A name that only differs from the current program's by an invalid five-byte form.
        {"invalid bytes after a known name",
         std::string(R"({ "Name" : "Amp 1 Rhythm 01)") + "\xF8\x80\x80\x80\x80" + tail + std::string(1, '\0'),
         {"Amp 1 Rhythm 01"}},
        {"a known name from an unknown bank",
         std::string(R"({ "Name" : "Amp 1 Rhythm 01)") + tail + std::string(1, '\0'),
         {"Amp 1 Rhythm 01", "Amp 1 Rhythm 01 2"}},
        {"a known name in other case",
         std::string(R"({ "Name" : "AMP 1 RHYTHM 01)") + tail + std::string(1, '\0'),
         {"Amp 1 Rhythm 01", "AMP 1 RHYTHM 01 2"}},
    };
    for (const RestoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new processor for each case, so each starts with the default program alone and no
        // added program carries over.
        ZelvikAudioApplication application(ZelvikProductAssembly::get());
        restoreWithin(application, c.state, std::chrono::seconds(20));
        const Vantor::ProgramBank& bank = *application.getProgramBankAggregator().getCurrentProgramBank();
        std::vector<std::string> names;
        for (int i = 0; i < bank.getNumPrograms(); ++i)
            names.push_back(text(bank.getProgram(i)->getName()));
        EXPECT_EQ(names, c.programsAfter);
    }
}

} // namespace

namespace {

using Set = juce::AudioChannelSet;

// One input and one output layout, and whether the processor must accept the pair.
struct BusLayoutCase
{
    const char* name;
    Set input;
    Set output;
    bool supported;
};

// The block body takes one or two input channels and gives one or two output channels; a layout it could only
// answer with silence (no input, no output) or with channels it never writes is refused.
TEST(ZelvikAudioApplicationTest, SupportsOneOrTwoChannelsInAndOutAndNothingElse)
{
    // The single left speaker is a one-channel set that differs from the mono set, so this row
    // shows that the number of channels decides and not the kind of set.
    const BusLayoutCase cases[] = {
        {"mono to mono", Set::mono(), Set::mono(), true},
        {"mono to stereo", Set::mono(), Set::stereo(), true},
        {"stereo to stereo", Set::stereo(), Set::stereo(), true},
        {"stereo to mono", Set::stereo(), Set::mono(), true},
        {"left speaker to stereo", Set::channelSetWithChannels({Set::left}), Set::stereo(), true},
        {"no input", Set::disabled(), Set::stereo(), false},
        {"no output", Set::mono(), Set::disabled(), false},
        {"three inputs", Set::createLCR(), Set::stereo(), false},
        {"three outputs", Set::stereo(), Set::createLCR(), false},
    };
    // One processor serves all the rows, so a refused layout meets the buses left by the last
    // accepted one: one channel in and two out.
    ZelvikAudioApplication application(ZelvikProductAssembly::get());
    for (const BusLayoutCase& c : cases) {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(c.input);
        layout.outputBuses.add(c.output);
        EXPECT_EQ(application.checkBusesLayoutSupported(layout), c.supported) << c.name;
        // The layout is set for refused rows too, since the left side of || runs first. The checks
        // below depend on that attempt.
        ASSERT_TRUE(application.setBusesLayout(layout) || !c.supported) << c.name;
        if (!c.supported) {
            // A refused layout leaves the buses as they were: still one or two channels each way.
            EXPECT_GE(application.getTotalNumInputChannels(), 1) << c.name;
            EXPECT_LE(application.getTotalNumOutputChannels(), 2) << c.name;
            EXPECT_GE(application.getTotalNumOutputChannels(), 1) << c.name;
        }
    }
}

} // namespace
