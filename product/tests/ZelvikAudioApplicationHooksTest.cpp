/*
 * Drives a ZelvikAudioApplication directly through its metadata, parameter and preparation calls
 * and checks the state it derives from them. Each test works on an application built by the
 * fixture, with a recording listener attached, so both the stored values and the messages sent out
 * can be compared. Metadata calls are judged by their Result text and by the value kept
 * afterwards, parameter calls by the gates, gains or chain they reach. Announcements from another
 * thread are posted and only show up after dispatchPendingAnnouncements, which the threaded tests
 * call themselves.
 */
#include "assembly/ZelvikProductAssembly.h"
#include "product/tests/ZelvikApplicationTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace ZelvikApplicationTesting;
using Vantor::String;
using Vantor::Variant;

// Tests may call SetUp and TearDown themselves to get a fresh application in the middle of a body,
// so both have to tolerate being run more than once per test.
class ZelvikAudioApplicationHooksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        application = std::make_unique<ZelvikAudioApplication>(ZelvikProductAssembly::get());
        application->addListener(&listener);
    }

    void TearDown() override
    {
        // The pointer is already null when a test body ended with its own TearDown and gtest then
        // runs this one again. The listener is detached while the application still exists.
        if (application != nullptr)
            application->removeListener(&listener);
        application.reset();
        listener.entries.clear();
    }

    // The tables below pin the values: 0 for Mono, 1 for Mono/Stereo and 2 for Stereo.
    int32_t routing() const { return application->routingMode.load(); }

    std::unique_ptr<ZelvikAudioApplication> application;
    RecordingListener listener;
};

// One metadata write plus what must hold right after it. Steps in a case build on each other, so
// routingAfter depends on the earlier steps as well as on this one.
struct MetadataStep
{
    enum Kind
    {
        Program,
        Session
    };
    // Selects the setter: Program goes through setMetadata, Session through setSessionMetadata.
    Kind kind;
    const char* key;
    Variant value;
    /** "OK" or the failure text. */
    const char* result;
    int32_t routingAfter;
};

struct RoutingCase
{
    const char* name;
    std::vector<MetadataStep> steps;
};

TEST_F(ZelvikAudioApplicationHooksTest, RoutingFollowsProgramMetadataUnlessTheSessionLocksIt)
{
    using S = MetadataStep;
    // Unknown text and empty text differ for the program key: "Quad" drops the mode from 2 to 0,
    // while "" leaves it at 2. For the session lock an empty text does force 0, and it still
    // refuses later program changes. A null Variant lifts the lock without touching the mode, so 2
    // stays until the program writes "Mono". Values that are not text leave the mode alone under
    // either key.
    const RoutingCase cases[] = {
        {"free",
         {{S::Program, "Routing", Variant("Stereo"), "OK", 2}, {S::Program, "Routing", "Mono/Stereo", "OK", 1}}},
        {"unknown text is Mono",
         {{S::Program, "Routing", "Stereo", "OK", 2}, {S::Program, "Routing", "Quad", "OK", 0}}},
        {"empty text keeps", {{S::Program, "Routing", "Stereo", "OK", 2}, {S::Program, "Routing", "", "OK", 2}}},
        {"other kinds keep",
         {{S::Program, "Routing", "Stereo", "OK", 2}, {S::Program, "Routing", Variant(2), "OK", 2}}},
        {"locked to Mono",
         {{S::Session, "RoutingLocked", "Mono", "OK", 0}, {S::Program, "Routing", "Stereo", "Routing locked", 0}}},
        {"locked to empty",
         {{S::Program, "Routing", "Stereo", "OK", 2},
          {S::Session, "RoutingLocked", "", "OK", 0},
          {S::Program, "Routing", "Stereo", "Routing locked", 0}}},
        {"unlocking keeps the mode",
         {{S::Session, "RoutingLocked", "Stereo", "OK", 2},
          {S::Session, "RoutingLocked", Variant(), "OK", 2},
          {S::Program, "Routing", "Mono", "OK", 0}}},
        {"lock of another kind keeps the mode",
         {{S::Program, "Routing", "Stereo", "OK", 2}, {S::Session, "RoutingLocked", Variant(1), "OK", 2}}},
    };
    for (const RoutingCase& c : cases) {
        // A new application per case keeps a lock set by one row from leaking into the next. The
        // TearDown closing each pass leaves the pointer null for the fixture's final one.
        SetUp();
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const MetadataStep& step = c.steps[i];
            const Vantor::Result result = step.kind == S::Program
                                              ? application->setMetadata(String(step.key), step.value)
                                              : application->setSessionMetadata(String(step.key), step.value);
            // A refused write is compared by its text, and the routing check after it proves that
            // the refusal also left the mode unchanged.
            EXPECT_EQ(text(result.getMessage()), step.result) << c.name << " step " << i;
            EXPECT_EQ(routing(), step.routingAfter) << c.name << " step " << i;
        }
        TearDown();
    }
}

// A metadata write with the exact message expected when it is refused.
struct ValidationCase
{
    const char* key;
    Variant value;
    std::string message;
};

TEST_F(ZelvikAudioApplicationHooksTest, RefusedMetadataNamesTheRuleAndIsNotStored)
{
    const std::string missing = "/no/such/folder/ir.wav";
    // The checks are strict about kind: the integer 1 is no boolean for CabsLinkLPF, and "fast" is
    // no number. The tempo message spells the key without the space that the key itself has. The
    // path row has the right kind and fails only because the file does not exist.
    const ValidationCase cases[] = {
        {"Cab1Model", Variant(5), "Cab1Model metadata value must be a string or null"},
        {"Cab2Model", Variant(true), "Cab2Model metadata value must be a string or null"},
        {"CabsLinkDistance", Variant("yes"), "CabsLinkDistance metadata value must be a boolean value"},
        {"CabsLinkHPF", Variant("on"), "CabsLinkHPF metadata value must be a boolean value"},
        {"CabsLinkLPF", Variant(1), "CabsLinkLPF metadata value must be a boolean value"},
        {"Preset BPM", Variant("fast"), "PresetBPM metadata value must be a numeric value"},
        {"Cab1IRPath", Variant(missing.c_str()), "File: " + missing + " does not exist"},
    };
    for (const ValidationCase& c : cases) {
        // Serialised before and after, so a value that was stored despite the failed Result would
        // show up as a difference.
        const std::string before = json(application->getMetadata(String(c.key)));
        const Vantor::Result result = application->setMetadata(String(c.key), c.value);
        EXPECT_TRUE(result.failed()) << c.key;
        EXPECT_EQ(text(result.getMessage()), c.message) << c.key;
        EXPECT_EQ(json(application->getMetadata(String(c.key))), before) << c.key;
    }
    // Null is allowed for a cabinet model, the tempo takes integers and fractions alike, and a key
    // without a rule accepts what it is given.
    const ValidationCase accepted[] = {
        {"Cab1Model", Variant(), "OK"},      {"CabsLinkHPF", Variant(true), "OK"}, {"Preset BPM", Variant(90), "OK"},
        {"Preset BPM", Variant(90.5), "OK"}, {"Some Other Key", Variant(3), "OK"},
    };
    for (const ValidationCase& c : accepted)
        EXPECT_TRUE(application->setMetadata(String(c.key), c.value).wasOk()) << c.key;
}

TEST_F(ZelvikAudioApplicationHooksTest, PresetBpmDrivesOnlyTheStandalonePlayHeadWithinItsLimits)
{
    // The play head is reached through a static call, so this reference stays usable when the
    // application is replaced below. Setting 100 first gives a known starting tempo whatever ran
    // earlier.
    auto& playHead = ZelvikAudioApplication::getStandalonePlayHead();
    playHead.setBpm(100.0);
    application->setMetadata(String("Preset BPM"), Variant(1000));
    EXPECT_DOUBLE_EQ(playHead.getBpm(), 100.0) << "a plug-in leaves the tempo to the host";

    // The application is rebuilt while the standalone scope is active, so that it is constructed,
    // as well as used, under that setting.
    TearDown();
    ScopedStandaloneProcess standalone;
    SetUp();
    // Out-of-range tempos are accepted and clamped, not refused: 1000 becomes 960 and 1 becomes 2,
    // while 133.5 passes through unchanged.
    const std::pair<Variant, double> cases[] = {{Variant(1000), 960.0}, {Variant(1), 2.0}, {Variant(133.5), 133.5}};
    for (const auto& [value, bpm] : cases) {
        EXPECT_TRUE(application->setMetadata(String("Preset BPM"), value).wasOk());
        EXPECT_DOUBLE_EQ(playHead.getBpm(), bpm);
    }
}

TEST_F(ZelvikAudioApplicationHooksTest, InputLevelSetsTheInputGainAndIgnoresOtherKinds)
{
    // The gain is even in decibels: from 0 to 0.5 and from 0.5 to 1 it grows by the same factor of
    // about 3.98, which is 12 dB. The middle position therefore gives 2.0 and not unity.
    const std::pair<Variant, float> cases[] = {{Variant(0.5), 2.0f}, {Variant(0), 0.502f}, {Variant(1), 7.96f}};
    for (const auto& [value, gain] : cases) {
        application->setSessionMetadata(String("InputLevel"), value);
        EXPECT_NEAR(application->inputGain.load(), gain, 0.005f);
    }
    // Text is ignored, so the gain must still be the 7.96 left by the last row above.
    application->setSessionMetadata(String("InputLevel"), Variant("loud"));
    EXPECT_NEAR(application->inputGain.load(), 7.96f, 0.005f);

    application->setSessionMetadata(String("TunerSensitivity"), Variant(0.8));
    EXPECT_FLOAT_EQ(application->tuner.getParameterValue(2), 0.8f);
    application->setSessionMetadata(String("TunerSensitivity"), Variant("high"));
    EXPECT_FLOAT_EQ(application->tuner.getParameterValue(2), 0.8f);
}

TEST_F(ZelvikAudioApplicationHooksTest, NoiseGateThresholdSwitchesBothGates)
{
    // Parameter 0 of a gate is its on/off status and parameter 1 its threshold. A zero threshold
    // switches the gate off. The NaN row comes after 0.3 on purpose: the gates are on by then, so
    // status 0 proves that NaN turns them off.
    const std::pair<float, float> cases[] = {
        {0.0f, 0.0f}, {0.3f, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const auto& [value, status] : cases) {
        application->parameterValueChanged(0, value);
        for (Vantor::NoiseGate* gate : {&application->leftGate, &application->rightGate}) {
            EXPECT_EQ(gate->getParameterValue(0), status) << value;
            // NaN compares unequal even to itself, so the threshold can only be checked for
            // ordinary numbers.
            if (!std::isnan(value)) {
                EXPECT_EQ(gate->getParameterValue(1), value);
            }
        }
    }
}

TEST_F(ZelvikAudioApplicationHooksTest, OutputLevelAndChainBoundParametersReachTheirTargets)
{
    // Position 0.5 is unity and a quarter step up gives about 3.98, or 12 dB, twice as steep as
    // the input level.
    application->parameterValueChanged(192, 0.75f);
    EXPECT_NEAR(application->outputGain.load(), 3.98f, 0.005f);
    application->parameterValueChanged(192, 0.5f);
    EXPECT_FLOAT_EQ(application->outputGain.load(), 1.0f);

    // Pairs of host parameter and chain parameter. The numbers do not match, for example host 4
    // arrives at chain 3, so renumbering on either side breaks this table.
    const std::pair<int, int> bindings[] = {{1, 0}, {4, 3}, {173, 4}, {191, 22}};
    for (const auto& [host, chain] : bindings) {
        application->parameterValueChanged(host, 0.375f);
        EXPECT_FLOAT_EQ(application->audioProcessor.getParameterValue(chain), 0.375f) << host;
    }
}

TEST_F(ZelvikAudioApplicationHooksTest, ModuleParameterIsForwardedOnlyWhenItChanges)
{
    application->moduleParameterForwarding = true;
    // Sending back the value already stored must stay silent, even with forwarding switched on.
    const float stored = application->getCurrentProgramObject()->getParameterValue(20);
    application->parameterValueChanged(20, stored);
    EXPECT_TRUE(listener.entries.empty());

    // Picks a value that is sure to differ from the stored one: 0.75 leads to 0.25, and 0.5 or
    // less leads to 0.75.
    const float changed = stored > 0.5f ? 0.25f : 0.75f;
    application->parameterValueChanged(20, changed);
    // Asserted, not just expected, because the next lines index the first entry. Comparing the
    // whole list also rules out extra messages.
    ASSERT_EQ(listener.types(), std::vector<int32_t>{ZelvikAudioApplication::moduleParameterChanged});
    EXPECT_EQ(listener.entries[0].intPayload, 20);
    EXPECT_EQ(listener.entries[0].floatPayload, changed);
    EXPECT_EQ(listener.entries[0].sender, "ZelvikAudioApplication");
    EXPECT_EQ(application->getCurrentProgramObject()->getParameterValue(20), changed) << "the base stored it";

    listener.entries.clear();
    application->moduleParameterForwarding = false;
    application->parameterValueChanged(21, 0.123f);
    application->parameterValueChanged(4, 0.123f);
    EXPECT_TRUE(listener.entries.empty());
}

TEST_F(ZelvikAudioApplicationHooksTest, PreparationAnnouncesRateAndBlockSize)
{
    application->setSampleRate(48000.0f);
    // The meters' release coefficient depends on the sample rate, and the tolerance of about one
    // percent is tight enough to notice a wrong one.
    for (const auto* meter : {&application->inputMeterLeft, &application->outputMeterRight})
        EXPECT_NEAR(meter->getReleaseCoefficient(), 1.04e-4f, 0.01e-4f);
    ASSERT_EQ(listener.types(), std::vector<int32_t>{ZelvikAudioApplication::sampleRateChanged});
    EXPECT_EQ(listener.entries[0].floatPayload, 48000.0f);
    EXPECT_EQ(application->audioProcessor.getSampleRate(), 48000.0f);

    listener.entries.clear();
    // A block size of zero is announced like any other value.
    application->setMaximumBlockSize(0);
    ASSERT_EQ(listener.types(), std::vector<int32_t>{ZelvikAudioApplication::blockSizeChanged});
    EXPECT_EQ(listener.entries[0].intPayload, 0);

    listener.entries.clear();
    application->setMaximumBlockSize(300);
    ASSERT_EQ(listener.types(), std::vector<int32_t>{ZelvikAudioApplication::blockSizeChanged});
    EXPECT_EQ(listener.entries[0].intPayload, 300);
    EXPECT_EQ(application->leftGate.getBlockSize(), 300);
}

TEST_F(ZelvikAudioApplicationHooksTest, ResetClearsEverythingBeforeItsMessageArrivesOnTheMessageThread)
{
    application->prepareToPlay(44100.0, 64);
    application->inputPeakHolder.measureSample(0.7f);
    application->inputMeterLeft.setEnvelope(0.5f);
    application->outputMeterRight.setEnvelope(0.25f);
    // Drops what the preparation above announced, so only messages caused by the reset are
    // counted.
    listener.entries.clear();
    // Starting at -1 separates a message that never came from one that arrived after the values
    // were cleared to 0.
    float peakSeen = -1.0f;
    float meterSeen = -1.0f;
    // Samples the state at the moment of delivery, which shows that clearing happened before a
    // listener could react. Reading it after dispatch would not prove that order.
    listener.onMessage = [&](const Vantor::MessageBroadcaster::Message& message) {
        if (message.type == ZelvikAudioApplication::processingReset) {
            peakSeen = application->inputPeakHolder.getPeak();
            meterSeen = application->inputMeterLeft.getEnvelope() + application->outputMeterRight.getEnvelope();
        }
    };

    std::thread audio([this] { application->resetProcessing(); });
    // Joining first means the reset has finished, so an empty list really shows that delivery
    // waits for the dispatch.
    audio.join();
    EXPECT_TRUE(listener.entries.empty()) << "posted, not delivered on the resetting thread";
    application->dispatchPendingAnnouncements();
    ASSERT_EQ(listener.types(), std::vector<int32_t>{ZelvikAudioApplication::processingReset});
    EXPECT_EQ(peakSeen, 0.0f);
    EXPECT_EQ(meterSeen, 0.0f);
}

TEST_F(ZelvikAudioApplicationHooksTest, StateRequestAndProgramApplicationAnnounceThemselves)
{
    juce::MemoryBlock state;
    application->getStateInformation(state);
    application->applyCurrentProgram();
    EXPECT_EQ(listener.types(),
              (std::vector<int32_t>{ZelvikAudioApplication::beforeStateSave, ZelvikAudioApplication::programApplied}));
}

TEST_F(ZelvikAudioApplicationHooksTest, SharedPresetBringsItsParametersAndMetadata)
{
    // Copying the current program means that only the values changed below differ from what is
    // already loaded.
    Vantor::Program shared(*application->getCurrentProgramObject());
    Variant amplifier(Variant::Type::Object);
    amplifier.asObject().setProperty(String("Model"), Variant("Amp 2"));
    shared.setMetadataValue(String("Amplifier"), amplifier);
    shared.setMetadataValue(String("Cab1Model"), Variant("Shared Cabinet"));
    shared.setMetadataValue(String("Routing"), Variant("Stereo"));
    shared.setParameterValue(192, 0.75f);

    listener.entries.clear();
    application->loadProgramValues(shared);
    const Vantor::Program& current = *application->getCurrentProgramObject();
    // Nested object metadata has to survive the load, not only plain strings.
    const Variant& model = current.getMetadataValue(String("Amplifier")).asObject().getProperty(String("Model"));
    EXPECT_EQ(text(model.getString()), "Amp 2");
    EXPECT_EQ(text(current.getMetadataValue(String("Cab1Model")).getString()), "Shared Cabinet");
    // Stored values alone are not enough: routing and output gain are derived state, and loading
    // must update them too. All of these changes are reported by a single programApplied.
    EXPECT_EQ(routing(), ZelvikAudioApplication::Stereo);
    EXPECT_NEAR(application->outputGain.load(), 3.98f, 0.005f);
    EXPECT_EQ(listener.types(), std::vector<int32_t>{ZelvikAudioApplication::programApplied});
}

// Run under ThreadSanitizer: the audio thread resets and forwards module parameters while the message thread adds
// and removes a listener and delivers the posted resets.
TEST_F(ZelvikAudioApplicationHooksTest, AudioThreadAnnouncementsNeverRaceListenerRegistration)
{
    // Counts atomically, so handleMessage may run on whichever thread delivers the message.
    struct CountingListener : Vantor::MessageListener
    {
        bool handleMessage(Vantor::MessageBroadcaster&, const Vantor::MessageBroadcaster::Message&) override
        {
            received.fetch_add(1, std::memory_order_relaxed);
            return true;
        }
        std::atomic<int> received{0};
    };

    // Leaves the counting listeners as the only ones attached during the run. TearDown removes the
    // recording listener once more.
    application->removeListener(&listener);
    application->prepareToPlay(44100.0, 64);
    application->moduleParameterForwarding = true;
    std::atomic<bool> running{true};
    std::atomic<int> resets{0};
    std::thread audio([&] {
        float value = 0.0f;
        while (running.load()) {
            application->resetProcessing();
            // The value differs on every pass, since an unchanged parameter is not forwarded and
            // the announcement path would stay idle.
            value = value > 0.9f ? 0.0f : value + 0.01f;
            application->parameterValueChanged(30, value);
            resets.fetch_add(1);
        }
    });
    for (int round = 0; round < 200; ++round) {
        // Lives for one round only, so it has to be removed again before the round ends and its
        // stack storage goes away.
        CountingListener transient;
        application->addListener(&transient);
        std::this_thread::yield();
        application->dispatchPendingAnnouncements();
        application->removeListener(&transient);
    }
    // The 200 rounds can finish before the audio thread gets going, so this waits for at least ten
    // of its passes.
    while (resets.load() < 10)
        std::this_thread::yield();
    running.store(false);
    audio.join();
    // Delivers resets still pending once the audio thread has stopped, with no listener attached
    // any more.
    application->dispatchPendingAnnouncements();
    EXPECT_GT(resets.load(), 0);
}

} // namespace
