#include "app_framework/ProgrammableComponent.h"

#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Vantor;

std::vector<std::string>* journal = nullptr;

void note(const std::string& entry)
{
    if (journal != nullptr)
        journal->push_back(entry);
}

// A processor-like component that writes every hook call into one journal, with switches to veto values.
class RecordingComponent : public ProgrammableComponent
{
public:
    RecordingComponent() : ProgrammableComponent("Recorder", 3)
    {
        addParameter(0, "Gain", 0.5f, ParameterRange<float>());
        ParameterRange<float> frequency;
        frequency.min = 20.0f;
        frequency.max = 20000.0f;
        addParameter(1, "Cutoff", 0.0f, frequency);
        addParameter(2, "Mode", 0.25f, ParameterRange<float>());
        addMetadata("Routing", Variant("Mono"));
        addMetadata("Cab", Variant("A"));
    }

    bool validateParameterValue(int index, float value) noexcept override
    {
        note("validate " + std::to_string(index));
        return !(refuseAbove >= 0.0f && value > refuseAbove);
    }
    Result validateMetadata(const String& key, const Variant& value) override
    {
        note("validate " + key.toStdString());
        return value == Variant("Bad") ? Result::failure("Routing not supported") : Result::success();
    }
    void beforeParameterValueChange(int index, float value) noexcept override
    {
        note("before " + std::to_string(index) + " stored " + std::to_string(getParameterValue(index)) + " new " +
             std::to_string(value));
    }
    void applyParameterValue(int index, float value) noexcept override
    {
        note("apply " + std::to_string(index) + " stored " + std::to_string(getParameterValue(index)) + " new " +
             std::to_string(value));
    }
    void parameterDefaultValueChanged(int index, float value) override
    {
        note("default " + std::to_string(index) + " " + std::to_string(value));
    }
    void parameterRangeChanged(int index, const ParameterRange<float>& range) override
    {
        note("range " + std::to_string(index) + " " + std::to_string(range.max));
    }
    void defaultsStored() override { note("defaultsStored"); }
    void applyMetadata(const String& key, const Variant& value) override
    {
        note("applyMetadata " + key.toStdString() + " stored " + (getMetadataValue(key) == value ? "yes" : "no"));
    }

    void makeCurrentProgramReadOnly() { currentProgram.setReadOnly(true); }

    float refuseAbove = -1.0f;
};

class RecordingListener : public ProgrammableComponent::ParameterChangeListener
{
public:
    explicit RecordingListener(const char* listenerName) : name(listenerName) {}
    void parameterChanged(ProgrammableComponent&, int index, float value) noexcept override
    {
        note(name + " heard " + std::to_string(index) + " " + std::to_string(value));
    }
    void metadataChanged(ProgrammableComponent&, const String& key, const Variant&) override
    {
        note(name + " heard " + key.toStdString());
    }
    std::string name;
};

// Plain listener for the allocation check, which must not touch the journal's vector.
class CountingListener : public ProgrammableComponent::ParameterChangeListener
{
public:
    void parameterChanged(ProgrammableComponent&, int, float) noexcept override { ++heard; }
    void metadataChanged(ProgrammableComponent&, const String&, const Variant&) override {}
    int heard = 0;
};

class ProgrammableComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        journal = &calls;
        component.addParameterChangeListener(&first);
        component.addParameterChangeListener(&second);
    }
    void TearDown() override { journal = nullptr; }

    std::vector<std::string> calls;
    RecordingComponent component;
    RecordingListener first{"first"};
    RecordingListener second{"second"};
};

TEST_F(ProgrammableComponentTest, SetParameterValueRunsLockValidateBeforeStoreApplyListeners)
{
    ASSERT_TRUE(component.setParameterValue(0, 0.75f));
    EXPECT_EQ(calls, (std::vector<std::string>{"validate 0", "before 0 stored 0.500000 new 0.750000",
                                               "apply 0 stored 0.750000 new 0.750000", "first heard 0 0.750000",
                                               "second heard 0 0.750000"}));
    EXPECT_EQ(component.getParameterValue(0), 0.75f);
    EXPECT_TRUE(component.getCurrentProgram().isModified());
    EXPECT_EQ(component.getReferenceProgram().getParameterValue(0), 0.5f) << "values live in the current program";
}

TEST_F(ProgrammableComponentTest, UnchangedValueStillRunsHooksButDoesNotMarkTheProgram)
{
    ASSERT_TRUE(component.setParameterValue(0, 0.5f));
    EXPECT_EQ(calls.size(), 5u);
    EXPECT_FALSE(component.getCurrentProgram().isModified());
}

TEST_F(ProgrammableComponentTest, LockedParameterRefusesSettersButForcedRefreshAndDefaultsStillWork)
{
    component.addParameterFlags(0, ParametricComponent::lockedFlag);
    EXPECT_EQ(component.getParameterFlags(0), ParametricComponent::lockedFlag);
    EXPECT_FALSE(component.setParameterValue(0, 0.9f));
    EXPECT_FALSE(component.setParameterPlainValue(0, 0.9f));
    EXPECT_FALSE(component.refreshParameter(0, false, true));
    EXPECT_TRUE(calls.empty()) << "a locked parameter is refused before the validator is asked";
    EXPECT_EQ(component.getParameterValue(0), 0.5f);

    EXPECT_TRUE(component.refreshParameter(0, true, false));
    EXPECT_EQ(calls, (std::vector<std::string>{"before 0 stored 0.500000 new 0.500000",
                                               "apply 0 stored 0.500000 new 0.500000"}));
    calls.clear();
    EXPECT_TRUE(component.setParameterDefaultValue(0, 0.2f));
    EXPECT_EQ(calls, (std::vector<std::string>{"validate 0", "default 0 0.200000"}));
}

TEST_F(ProgrammableComponentTest, RefusedValueChangesNothing)
{
    component.refuseAbove = 0.8f;
    EXPECT_FALSE(component.setParameterValue(0, 0.9f));
    EXPECT_EQ(calls, (std::vector<std::string>{"validate 0"}));
    EXPECT_EQ(component.getParameterValue(0), 0.5f);
    EXPECT_FALSE(component.setParameterDefaultValue(0, 0.9f));
    EXPECT_EQ(component.getParameterDefaultValue(0), 0.5f);
}

TEST_F(ProgrammableComponentTest, RefreshNotifiesOnlyWhenAsked)
{
    EXPECT_TRUE(component.refreshParameter(2, false, true));
    EXPECT_EQ(calls, (std::vector<std::string>{"validate 2", "before 2 stored 0.250000 new 0.250000",
                                               "apply 2 stored 0.250000 new 0.250000", "first heard 2 0.250000",
                                               "second heard 2 0.250000"}));
    calls.clear();
    EXPECT_TRUE(component.refreshParameter(2, false, false));
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(ProgrammableComponentTest, PlainValuesUseTheReferenceRange)
{
    struct Case
    {
        float plain;
        float normalised;
    };
    const Case cases[] = {{20000.0f, 1.0f}, {30000.0f, 1.0f}, {20.0f, 0.0f}, {5.0f, 0.0f}, {10010.0f, 0.5f}};
    for (const Case& c : cases) {
        ASSERT_TRUE(component.setParameterPlainValue(1, c.plain));
        EXPECT_EQ(component.getParameterValue(1), c.normalised) << c.plain;
    }
    EXPECT_EQ(component.getParameterPlainValue(1), 10010.0f);
}

TEST_F(ProgrammableComponentTest, IndexOutsideTheParametersIsRefused)
{
    for (const int index : {-1, 3}) {
        EXPECT_FALSE(component.setParameterValue(index, 0.1f));
        EXPECT_FALSE(component.refreshParameter(index, true, true));
        EXPECT_FALSE(component.setParameterPlainValue(index, 0.1f));
        EXPECT_FALSE(component.setParameterDefaultValue(index, 0.1f));
        EXPECT_EQ(component.getParameterValue(index), 0.0f);
    }
    EXPECT_TRUE(calls.empty());
}

TEST_F(ProgrammableComponentTest, DefaultMovesBothProgramsAndTheReferenceValue)
{
    ASSERT_TRUE(component.setParameterDefaultValue(2, 0.6f));
    EXPECT_EQ(component.getParameterDefaultValue(2), 0.6f);
    EXPECT_EQ(component.getCurrentProgram().getParameter(2).defaultValue, 0.6f);
    EXPECT_EQ(component.getReferenceProgram().getParameterValue(2), 0.6f);
    EXPECT_TRUE(component.getReferenceProgram().isModified());
    EXPECT_EQ(component.getParameterValue(2), 0.25f) << "the live value stays";
    EXPECT_EQ(calls, (std::vector<std::string>{"validate 2", "default 2 0.600000"}));
}

TEST_F(ProgrammableComponentTest, DefaultOnAReadOnlyCurrentProgramMovesOnlyTheReference)
{
    component.makeCurrentProgramReadOnly();
    ASSERT_TRUE(component.setParameterDefaultValue(2, 0.6f));
    EXPECT_EQ(component.getCurrentProgram().getParameter(2).defaultValue, 0.25f);
    EXPECT_EQ(component.getParameterDefaultValue(2), 0.6f);
    EXPECT_EQ(component.getReferenceProgram().getParameterValue(2), 0.6f);
    EXPECT_EQ(calls.back(), "default 2 0.600000");
}

TEST_F(ProgrammableComponentTest, MetadataRunsLockValidateStoreApplyListeners)
{
    Result result = component.setMetadata("Routing", Variant("Stereo"));
    ASSERT_TRUE(result.wasOk());
    EXPECT_EQ(calls, (std::vector<std::string>{"validate Routing", "applyMetadata Routing stored yes",
                                               "first heard Routing", "second heard Routing"}));
    EXPECT_EQ(component.getMetadataValue("Routing"), Variant("Stereo"));
    EXPECT_TRUE(component.getCurrentProgram().isModified());

    calls.clear();
    result = component.setMetadata("Routing", Variant("Bad"));
    EXPECT_EQ(result.getMessage().toStdString(), "Routing not supported");
    EXPECT_EQ(calls, (std::vector<std::string>{"validate Routing"}));
    EXPECT_EQ(component.getMetadataValue("Routing"), Variant("Stereo"));
    EXPECT_EQ(component.checkMetadata("Routing", Variant("Bad")).getMessage().toStdString(), "Routing not supported");
}

TEST_F(ProgrammableComponentTest, LockedOrUndeclaredMetadataFailsBeforeTheValidator)
{
    component.addMetadataFlags("Cab", ParametricComponent::lockedFlag);
    EXPECT_EQ(component.getMetadataFlags("Cab"), ParametricComponent::lockedFlag);
    Result result = component.setMetadata("Cab", Variant("B"));
    EXPECT_TRUE(result.failed());
    EXPECT_EQ(result.getMessage().toStdString(), "Metadata locked");
    result = component.setMetadata("Nowhere", Variant("B"));
    EXPECT_TRUE(result.failed());
    EXPECT_EQ(result.getMessage().toStdString(), "Metadata key not declared");
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(component.getMetadataValue("Cab"), Variant("A"));
    EXPECT_EQ(component.getMetadataMap().count(), 2);
}

TEST_F(ProgrammableComponentTest, RangeGoesToBothProgramsThenTheHook)
{
    ParameterRange<float> range;
    range.max = 10.0f;
    component.setParameterRange(0, range);
    EXPECT_EQ(component.getParameterRange(0), range);
    EXPECT_EQ(component.getCurrentProgram().getParameterRange(0), range);
    EXPECT_EQ(calls, (std::vector<std::string>{"range 0 10.000000"}));
}

TEST_F(ProgrammableComponentTest, StoredDefaultsAreWhatTheReferenceProgramRestores)
{
    component.setParameterValue(0, 0.8f);
    component.setMetadata("Cab", Variant("B"));
    calls.clear();
    component.storeCurrentAsDefaults();
    EXPECT_EQ(calls, (std::vector<std::string>{"defaultsStored"}));
    EXPECT_FALSE(component.getCurrentProgram().isModified());
    EXPECT_FALSE(component.getReferenceProgram().isModified());
    EXPECT_EQ(component.getParameterDefaultValue(0), 0.8f);
    EXPECT_EQ(component.getReferenceProgram().getParameterValue(0), 0.8f);
    EXPECT_EQ(component.getReferenceProgram().getMetadataValue("Cab"), Variant("B"));

    component.setParameterValue(0, 0.1f);
    component.setParameterValue(2, 0.9f);
    component.setMetadata("Cab", Variant("C"));
    calls.clear();
    component.loadReferenceProgram();
    EXPECT_EQ(component.getParameterValue(0), 0.8f);
    EXPECT_EQ(component.getParameterValue(2), 0.25f);
    EXPECT_EQ(component.getMetadataValue("Cab"), Variant("B"));
    for (const std::string& call : calls)
        EXPECT_EQ(call.find("heard"), std::string::npos) << "loading without the setters tells no listener";
    EXPECT_NE(std::find(calls.begin(), calls.end(), "apply 2 stored 0.250000 new 0.250000"), calls.end());
}

TEST_F(ProgrammableComponentTest, ApplyAllValuesAppliesEveryValueWithoutValidationOrListeners)
{
    component.applyAllValues();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0], "apply 0 stored 0.500000 new 0.500000");
    EXPECT_EQ(calls[1], "apply 1 stored 0.000000 new 0.000000");
    EXPECT_EQ(calls[2], "apply 2 stored 0.250000 new 0.250000");
    EXPECT_EQ(calls[3].substr(0, 13), "applyMetadata");
    EXPECT_EQ(calls[4].substr(0, 13), "applyMetadata");
}

TEST_F(ProgrammableComponentTest, LoadThroughSettersMatchesByNameAndHonoursLocks)
{
    component.addParameterFlags(2, ParametricComponent::lockedFlag);
    Program program("Stored", 4, "Recorder", String());
    program.addParameter(0, "Cutoff", 1.0f, ParameterRange<float>());
    program.addParameter(1, "Unknown", 0.3f, ParameterRange<float>());
    program.addParameter(2, "Mode", 0.9f, ParameterRange<float>());
    program.addParameter(3, "Gain", 0.6f, ParameterRange<float>());
    program.addMetadata("Routing", Variant("Stereo"));
    program.addMetadata("Elsewhere", Variant(1));

    component.loadProgram(program, true);
    EXPECT_EQ(component.getParameterValue(1), 1.0f);
    EXPECT_EQ(component.getParameterValue(2), 0.25f) << "a locked parameter keeps its value";
    EXPECT_EQ(component.getParameterValue(0), 0.6f);
    EXPECT_EQ(component.getMetadataValue("Routing"), Variant("Stereo"));
    EXPECT_FALSE(component.getCurrentProgram().hasMetadata("Elsewhere"));
    std::vector<std::string> heard;
    for (const std::string& call : calls)
        if (call.rfind("first heard", 0) == 0)
            heard.push_back(call);
    EXPECT_EQ(heard,
              (std::vector<std::string>{"first heard 1 1.000000", "first heard 0 0.600000", "first heard Routing"}));
}

TEST_F(ProgrammableComponentTest, ListenersRegisterOnceAndAreRemovedEntirely)
{
    component.addParameterChangeListener(&first);
    component.setParameterValue(0, 0.1f);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "first heard 0 0.100000"), 1);
    component.removeParameterChangeListener(&first);
    calls.clear();
    component.setParameterValue(0, 0.2f);
    EXPECT_EQ(calls.back(), "second heard 0 0.200000");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "first heard 0 0.200000"), 0);
}

// The value path on the audio thread: the base hooks, a listener, no allocation.
TEST(ProgrammableComponentAudioPathTest, SettingValuesDoesNotAllocate)
{
    ProgrammableComponent component("Plain", 2);
    component.addParameter(0, "A", 0.5f, ParameterRange<float>());
    CountingListener listener;
    component.addParameterChangeListener(&listener);
    {
        Vantor::testing::ScopedAllocationCounter counter;
        for (int i = 0; i < 100; ++i) {
            component.setParameterValue(i % 2, static_cast<float>(i) / 100.0f);
            component.setParameterPlainValue(0, 0.3f);
            component.refreshParameter(1, false, true);
        }
        EXPECT_EQ(counter.count(), 0u);
    }
    EXPECT_EQ(listener.heard, 300);
}

} // namespace

namespace {

// Host automation on one thread while the editor reads and writes on another; under the thread sanitizer a plain
// value or modified flag shows up as a race here.
TEST(ProgrammableComponentAudioPathTest, ConcurrentSetAndGetOfOneParameter)
{
    Vantor::ProgrammableComponent component("Shared", 1);
    std::atomic<bool> go{false};
    std::thread automation([&] {
        while (!go.load())
            std::this_thread::yield();
        for (int i = 0; i < 20000; ++i)
            component.setParameterValue(0, static_cast<float>(i % 101) / 100.0f);
    });
    go.store(true);
    float lowest = 1.0f;
    float highest = 0.0f;
    for (int i = 0; i < 20000; ++i) {
        const float value = component.getParameterValue(0);
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
        if (i % 100 == 0)
            component.setParameterValue(0, 0.5f);
        (void)component.getCurrentProgram().isModified();
    }
    automation.join();
    EXPECT_GE(lowest, 0.0f);
    EXPECT_LE(highest, 1.0f);
    EXPECT_TRUE(component.getCurrentProgram().isModified());
}

} // namespace
