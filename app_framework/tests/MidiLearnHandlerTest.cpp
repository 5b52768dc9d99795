/*
 * Exercises learning, lookup, editing, removal, storage and audio-side reading of MIDI bindings
 * through the fixture's handler. A learn passes through three steps in order: startLearning arms a
 * request, learn records a message for it, and processCompletedLearns applies the recorded learns
 * to the tables and reports them. Many tests run all three through learnNow and then compare the
 * tables as text from describe, or the notifications as strings from the listener. Others take the
 * steps apart to check what is visible between them, and one works on a table publisher directly
 * to check how long a pinned copy lives.
 */
#include "MidiTestSupport.h"

#include "testing/AllocationCounter.h"

namespace {

using namespace Vantor;
using namespace Vantor::testing;

constexpr auto CC = MidiMessageKind::controlChange;
constexpr auto PC = MidiMessageKind::programChange;
constexpr auto program = MidiBindingScope::program;
constexpr auto global = MidiBindingScope::global;

// Joins the text without escaping, so bank and preset must not contain quotes or backslashes. "A"
// and "3" give an object with Bank "A" and Preset "3"; text that does not parse fails the running
// test inside parseJSON.
Variant selection(const char* bank, const char* preset)
{
    return parseJSON(std::string("{ \"Bank\" : \"") + bank + "\", \"Preset\" : \"" + preset + "\" }");
}

// One request together with the message that answers it: scope, target and data go into the
// binding, kind and number into the message.
struct LearnStep
{
    MidiBindingScope scope;
    int32_t target;
    MidiMessageKind kind;
    int number;
    // Names the assignment this learn takes the target away from; without one, an ordinary
    // parameter keeps its earlier numbers.
    std::optional<MidiAssignment> replaced = std::nullopt;
    // Tells two presetUserSelected bindings apart: equal data counts as the same target, different
    // data as another one.
    Variant data = Variant();
};

struct LearnCase
{
    const char* name;
    std::vector<LearnStep> steps;
    const char* expected;
};

// GoogleTest builds a new fixture for each case, so the tables start empty and the expected text
// describes the steps of that case alone.
class MidiLearnScenarioTest : public MidiHandlerFixture, public ::testing::WithParamInterface<LearnCase>
{};

TEST_P(MidiLearnScenarioTest, LearningLeavesTheExpectedTables)
{
    // The steps share one handler, so each learn meets the tables left by those before it, and
    // their order decides the result.
    for (const LearnStep& step : GetParam().steps) {
        MidiBinding binding = makeBinding(step.scope, step.target);
        binding.data = step.data;
        learnNow(handler(), binding, step.kind, step.number, step.replaced);
    }
    EXPECT_EQ(describe(handler().getTables()), GetParam().expected);
    // learnNow passes the stop flag with its message, so no request may remain armed after the
    // last step.
    EXPECT_FALSE(handler().isLearning());
}

// The expected text lists program scope before global and CC before PC. A number that loses its
// last binding stays in the table with an empty set, which is why moved targets leave "[]" behind.
// In RelearnOnlyReplacesTheAssignmentsOwnKind, target 5 is learnt on CC 20 and PC 20, then on CC
// 21 in place of PC 20: only PC 20 is emptied, giving "P.CC20[5] P.CC21[5] P.PC20[]".
const LearnCase learnCases[] = {
    {"RelearningTheSameTargetOnTheSameNumberKeepsOneBinding", {{global, 7, CC, 20}, {global, 7, CC, 20}}, "G.CC20[7]"},
    {"GlobalSpecialTargetReplacesEverythingOnItsNumber",
     {{global, 1, CC, 64}, {global, 2, CC, 64}, {global, 3, CC, 64}, {global, MidiBinding::tunerShowHide, CC, 64}},
     "G.CC64[tuner]"},
    {"SpecialTargetMovesToTheNewNumber",
     {{global, MidiBinding::tunerShowHide, CC, 64}, {global, MidiBinding::tunerShowHide, CC, 65}},
     "G.CC64[] G.CC65[tuner]"},
    {"GlobalParameterDisplacesSpecialTargetOnItsNumber",
     {{global, MidiBinding::tunerShowHide, CC, 64}, {global, 5, CC, 64}},
     "G.CC64[5]"},
    {"SameSelectedProgramMovesToTheNewNumber",
     {{program, MidiBinding::presetUserSelected, PC, 10, std::nullopt, selection("A", "3")},
      {program, MidiBinding::presetUserSelected, PC, 11, std::nullopt, selection("A", "3")}},
     "P.PC10[] P.PC11[user]"},
    {"DifferentSelectedProgramsKeepTheirNumbers",
     {{program, MidiBinding::presetUserSelected, PC, 10, std::nullopt, selection("A", "3")},
      {program, MidiBinding::presetUserSelected, PC, 11, std::nullopt, selection("A", "4")}},
     "P.PC10[user] P.PC11[user]"},
    {"RelearnReplacesTheNamedAssignment",
     {{program, 5, CC, 20}, {program, 5, CC, 21, MidiAssignment{CC, 20}}},
     "P.CC20[] P.CC21[5]"},
    {"RelearnOnlyReplacesTheAssignmentsOwnKind",
     {{program, 5, CC, 20}, {program, 5, PC, 20}, {program, 5, CC, 21, MidiAssignment{PC, 20}}},
     "P.CC20[5] P.CC21[5] P.PC20[]"},
    {"ParameterMayBeBoundToSeveralNumbers", {{global, 5, CC, 20}, {global, 5, CC, 21}}, "G.CC20[5] G.CC21[5]"},
    {"OneNumberDrivesSeveralParameters", {{program, 1, CC, 7}, {program, 2, CC, 7}}, "P.CC7[1,2]"},
    {"SpecialTargetHasOneBindingPerScopeAcrossKinds",
     {{program, MidiBinding::presetNext, CC, 1}, {program, MidiBinding::presetNext, PC, 2}},
     "P.CC1[] P.PC2[next]"},
    {"ScopesKeepTheirOwnSpecialTargets",
     {{global, MidiBinding::presetNext, CC, 1}, {program, MidiBinding::presetNext, CC, 2}},
     "P.CC2[next] G.CC1[next]"},
    {"ProgramSpecialTargetLeavesGlobalBindingsOfItsNumber",
     {{global, 2, CC, 64}, {global, 3, CC, 64}, {program, MidiBinding::tunerShowHide, CC, 64}},
     "P.CC64[tuner] G.CC64[2,3]"},
};

// The case name becomes part of the test name, so it must be unique and consist of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Scenarios, MidiLearnScenarioTest, ::testing::ValuesIn(learnCases),
                         [](const auto& info) { return std::string(info.param.name); });

using MidiLearnHandlerTest = MidiHandlerFixture;

TEST_F(MidiLearnHandlerTest, SecondLearnKeepsFirstRangeYetNotifiesAndSaves)
{
    learnNow(handler(), makeBinding(global, 7, 0.0f), CC, 20);
    // Deleting the file written by the first learn makes the check at the end prove that the
    // second learn saved as well.
    std::remove(globalFile.c_str());
    learnNow(handler(), makeBinding(global, 7, 0.5f), CC, 20);

    const MidiBinding* binding = handler().findBinding(global, CC, 7, 20);
    ASSERT_NE(binding, nullptr);
    // The second request asked for a minimum of 0.5, but the binding already there wins and keeps
    // 0.0.
    EXPECT_EQ(binding->min, 0.0f);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"global learned 7@20", "global learned 7@20"}));
    EXPECT_NE(readText(globalFile).find("\"20\" : \"Gain 7\""), std::string::npos) << "the file was rewritten";
}

TEST_F(MidiLearnHandlerTest, ProgramLearnNotifiesAndLeavesGlobalFileAlone)
{
    learnNow(handler(), makeBinding(program, 3), PC, 9);
    EXPECT_EQ(listener.events, std::vector<std::string>{"program learned 3@9"});
    // The folder is fresh for each test, so the file could exist only if this learn had written
    // it.
    EXPECT_FALSE(File(String(globalFile.c_str())).exists());
}

// A lookup by number answers from one scope and does not merge the two: program bindings come
// first, and global ones show only when the program scope has none for that number.
TEST_F(MidiLearnHandlerTest, ProgramBindingHidesGlobalBindingUntilItsLastIsRemoved)
{
    learnNow(handler(), makeBinding(global, 1), CC, 7);
    learnNow(handler(), makeBinding(program, 2), CC, 7);
    ASSERT_TRUE(handler().hasCCBinding(7));
    ASSERT_EQ(handler().getCCBindings(7).count(), 1);
    EXPECT_EQ(handler().getCCBindings(7)[0].target, 2);
    EXPECT_EQ(handler().getCCBindings(7)[0].scope, program);

    // Removal hands back the binding it took out, with its number filled in, and the global
    // binding on controller 7 shows through again.
    const MidiBinding removed = handler().removeProgramBinding(2, {CC, 7});
    EXPECT_EQ(removed.target, 2);
    EXPECT_EQ(removed.number, 7);
    ASSERT_EQ(handler().getCCBindings(7).count(), 1);
    EXPECT_EQ(handler().getCCBindings(7)[0].scope, global);
    EXPECT_FALSE(handler().hasPCBinding(7));
    // 200 lies above the MIDI data range of 0 to 127; the lookup answers with an empty set instead
    // of failing.
    EXPECT_FALSE(handler().hasCCBinding(200));
    EXPECT_EQ(handler().getCCBindings(200).count(), 0);
}

TEST_F(MidiLearnHandlerTest, RangeSetterChangesOnlyTheFirstBindingFound)
{
    // 21 is learnt before 20 on purpose: a setter that followed the order of learning would change
    // 21 and fail the checks below.
    learnNow(handler(), makeBinding(global, 4), CC, 21);
    learnNow(handler(), makeBinding(global, 4), CC, 20);
    // Drops the two "learned" entries so that the later comparison sees range changes only.
    listener.events.clear();
    handler().setGlobalBindingMax(4, 0.25f);
    // 2.0 lies above the maximum of 0.25 set just before, and must still be stored as given.
    handler().setGlobalBindingMin(4, 2.0f);

    // Controllers 20 and 21 lie in buckets 4 and 5, so 20 is met first whatever the order of learning.
    EXPECT_EQ(handler().findBinding(global, CC, 4, 20)->max, 0.25f);
    EXPECT_EQ(handler().findBinding(global, CC, 4, 20)->min, 2.0f) << "no clamping, no check against Max";
    EXPECT_EQ(handler().findBinding(global, CC, 4, 21)->max, 1.0f);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"global max 4@20", "global min 4@20"}));
    EXPECT_NE(readText(globalFile).find("\"Max\" : 0.250000"), std::string::npos);

    handler().setProgramBindingMin(4, 0.5f);
    EXPECT_EQ(listener.events.size(), 2u) << "no program binding of that target: nothing happens";
}

TEST_F(MidiLearnHandlerTest, RemovalTakesOnlyAMatchingBinding)
{
    learnNow(handler(), makeBinding(global, MidiBinding::metronomeOnOff), PC, 3);
    listener.events.clear();

    // A removal that matches nothing returns a binding whose target is -1 and sends no
    // notification. Target, kind and number must all agree.
    EXPECT_EQ(handler().removeBinding(MidiBinding::metronomeOnOff, {CC, 3}).target, -1) << "wrong kind";
    EXPECT_EQ(handler().removeBinding(1, {PC, 3}).target, -1) << "wrong target";
    EXPECT_TRUE(listener.events.empty());

    // With the file gone, the text read below can only come from the save made by the removal.
    std::remove(globalFile.c_str());
    EXPECT_EQ(handler().removeBinding(MidiBinding::metronomeOnOff, {PC, 3}).target, MidiBinding::metronomeOnOff);
    EXPECT_EQ(listener.events, std::vector<std::string>{"global removed metro@3"});
    // The PC list is still written, though without entries, while CC, which never held a binding
    // here, is left out.
    EXPECT_EQ(readText(globalFile), R"({ "PC" : [  ] })");
    EXPECT_EQ(describe(handler().getTables()), "G.PC3[]");
}

TEST_F(MidiLearnHandlerTest, ClearProgramBindingsEmptiesOnlyTheProgramScopeSilently)
{
    learnNow(handler(), makeBinding(program, 1), CC, 1);
    learnNow(handler(), makeBinding(program, 2), PC, 2);
    learnNow(handler(), makeBinding(global, 3), CC, 3);
    listener.events.clear();
    handler().clearProgramBindings();
    // Clearing drops the numbers themselves, unlike a removal, so no "P.CC1[]" or "P.PC2[]"
    // remains.
    EXPECT_EQ(describe(handler().getTables()), "G.CC3[3]");
    EXPECT_TRUE(listener.events.empty());
}

TEST_F(MidiLearnHandlerTest, TapTempoTargetAlwaysLearnsATapBinding)
{
    MidiBinding request = makeBinding(program, MidiBinding::tapTempo, 100.0f, 2000.0f);
    // The request asks for no tap, so the true found below must come from the handler, which goes
    // by the target.
    request.tap = false;
    learnNow(handler(), request, CC, 30);
    const MidiBinding* binding = handler().findBinding(program, CC, MidiBinding::tapTempo, 30);
    ASSERT_NE(binding, nullptr);
    EXPECT_TRUE(binding->tap);
    EXPECT_EQ(binding->max, 2000.0f);
}

TEST_F(MidiLearnHandlerTest, LearningStateFollowsTheMessagesItIsGiven)
{
    MidiLearnHandler::LearnInput noteOn;
    // Stands for a message that cannot be learnt, such as a note; learn refuses it and keeps
    // waiting.
    noteOn.kind = MidiMessageKind::none;
    MidiLearnHandler::LearnInput controller;
    controller.kind = CC;
    controller.number = 12;

    EXPECT_FALSE(handler().learn(controller, true)) << "not armed";
    ASSERT_TRUE(handler().startLearning(makeBinding(program, 1)).wasOk());
    EXPECT_FALSE(handler().learn(noteOn, true));
    EXPECT_TRUE(handler().isLearning()) << "a note leaves learning armed";

    // One request can record several learns while the stop flag is false. Controllers 12 and 13
    // are both taken for target 1, and only the second, sent with the flag, disarms.
    EXPECT_TRUE(handler().learn(controller, false));
    EXPECT_TRUE(handler().isLearning()) << "without the stop flag learning goes on";
    controller.number = 13;
    EXPECT_TRUE(handler().learn(controller, true));
    EXPECT_FALSE(handler().isLearning());
    EXPECT_EQ(describe(handler().getTables()), "") << "nothing changes before the message thread completes";
    // The result counts the learns applied by this call, here the two recorded above.
    EXPECT_EQ(handler().processCompletedLearns(), 2);
    EXPECT_EQ(describe(handler().getTables()), "P.CC12[1] P.CC13[1]");

    ASSERT_TRUE(handler().startLearning(makeBinding(program, 2)).wasOk());
    handler().cancelLearning();
    EXPECT_FALSE(handler().learn(controller, true));
}

TEST_F(MidiLearnHandlerTest, ReplacingARequestFirstCompletesItsRecordedLearn)
{
    ASSERT_TRUE(handler().startLearning(makeBinding(program, 1)).wasOk());
    MidiLearnHandler::LearnInput input;
    input.kind = PC;
    input.number = 4;
    // The stop flag is false, so the learn for target 1 is recorded but not yet applied, and its
    // request is still armed.
    ASSERT_TRUE(handler().learn(input, false));
    // Arming target 2 applies the waiting learn first, without a call to processCompletedLearns.
    // Otherwise program change 4 could be lost or end up on the wrong target.
    ASSERT_TRUE(handler().startLearning(makeBinding(program, 2)).wasOk());
    EXPECT_EQ(describe(handler().getTables()), "P.PC4[1]");
    EXPECT_EQ(handler().getPendingBinding().target, 2);
}

TEST_F(MidiLearnHandlerTest, FullQueueRefusesLearnsUntilTheMessageThreadCatchesUp)
{
    ASSERT_TRUE(handler().startLearning(makeBinding(program, 1)).wasOk());
    MidiLearnHandler::LearnInput input;
    input.kind = CC;
    // Fills the queue exactly. Each learn leaves the request armed, so the refusal that follows is
    // due to the missing room alone.
    for (int i = 0; i < MidiLearnHandler::learnQueueCapacity; ++i) {
        input.number = static_cast<uint8_t>(i);
        ASSERT_TRUE(handler().learn(input, false));
    }
    EXPECT_FALSE(handler().learn(input, true));
    EXPECT_TRUE(handler().isLearning()) << "a refused learn does not disarm";
    EXPECT_EQ(handler().processCompletedLearns(), MidiLearnHandler::learnQueueCapacity);
    // The request survived the refusal, so the same message is accepted once the queue has been
    // emptied.
    EXPECT_TRUE(handler().learn(input, true));
}

TEST_F(MidiLearnHandlerTest, RequestForAnUnknownTargetIsRefused)
{
    // Parameters run from 0 to 9, which makes 10 the first index past the end.
    const Result tooHigh = handler().startLearning(makeBinding(global, numTestParameters));
    EXPECT_FALSE(tooHigh.wasOk());
    EXPECT_EQ(tooHigh.getMessage().toStdString(),
              "MIDI binding target 10 is neither a parameter nor a special target.");
    EXPECT_FALSE(handler().startLearning(makeBinding(global, -1)).wasOk());
    EXPECT_FALSE(handler().startLearning(makeBinding(global, MidiBinding::lastSpecialTarget + 1)).wasOk());
    // Target 1 is valid, so this refusal is due to the scope value alone.
    EXPECT_FALSE(handler().startLearning(makeBinding(static_cast<MidiBindingScope>(2), 1)).wasOk());
    EXPECT_FALSE(handler().isLearning());
}

TEST_F(MidiLearnHandlerTest, ListenersAreKeptOnceAndCanBeRemoved)
{
    RecordingListener second;
    // The fixture registered this listener when it created the handler, so this is a second
    // registration. The single entry expected below shows that it was not stored twice.
    handler().addListener(&listener);
    handler().addListener(&second);
    learnNow(handler(), makeBinding(program, 1), CC, 1);
    handler().removeListener(&listener);
    learnNow(handler(), makeBinding(program, 2), CC, 1);
    EXPECT_EQ(listener.events, std::vector<std::string>{"program learned 1@1"});
    EXPECT_EQ(second.events, (std::vector<std::string>{"program learned 1@1", "program learned 2@1"}));
}

TEST_F(MidiLearnHandlerTest, StoreProgramBindingsFillsOnlyAnExistingEntry)
{
    learnNow(handler(), makeBinding(program, 2, 0.5f), CC, 7);
    Program withEntry = makeReferenceProgram();
    // A null value is enough: the entry has to exist, not to hold anything, for the bindings to be
    // stored.
    withEntry.addMetadata("MIDI Bindings", Variant());
    Program withoutEntry = makeReferenceProgram();

    EXPECT_TRUE(handler().storeProgramBindings(withEntry));
    EXPECT_TRUE(withEntry.isModified());
    // The number is the key and the parameter's name its value, so target 2 on controller 7 reads
    // "7" : "Gain 2".
    EXPECT_EQ(JSON::toString(withEntry.getMetadataValue("MIDI Bindings")).toStdString(),
              R"({ "CC" : [ { "7" : "Gain 2", "Min" : 0.500000, "Max" : 1.000000, "Data" : null, "Tap" : false } ] })");
    EXPECT_FALSE(handler().storeProgramBindings(withoutEntry));
    EXPECT_FALSE(withoutEntry.hasMetadata("MIDI Bindings"));
}

TEST_F(MidiLearnHandlerTest, AudioThreadPathNeverAllocates)
{
    // Learning and arming may allocate, so both are finished before the counter starts.
    learnNow(handler(), makeBinding(program, 1), CC, 7);
    learnNow(handler(), makeBinding(global, MidiBinding::presetNext), PC, 2);
    ASSERT_TRUE(handler().startLearning(makeBinding(global, 3)).wasOk());

    MidiLearnHandler::LearnInput input;
    input.kind = CC;
    input.number = 9;
    int seen = 0;
    bool learnt = false;
    {
        ScopedAllocationCounter counter;
        for (int number = 0; number < 256; ++number) {
            // A new scope in each round puts its construction and release under the allocation
            // check too, not just the lookups.
            MidiLearnHandler::AudioReadScope bindings(handler());
            if (bindings.hasCCBinding(number))
                seen += bindings.getCCBindings(number).count();
            if (bindings.hasPCBinding(number))
                seen += bindings.getPCBindings(number).count();
        }
        learnt = handler().learn(input, true);
        // Read while the counter is still alive; the results of the loop and of learn are checked
        // after it has gone.
        EXPECT_EQ(counter.count(), 0u);
    }
    // One binding comes from CC 7 and one from PC 2; the request for target 3 is not in the tables
    // yet.
    EXPECT_EQ(seen, 2);
    EXPECT_TRUE(learnt);
}

TEST_F(MidiLearnHandlerTest, AudioReadersSeeChangesOnceTheyArePublished)
{
    ASSERT_TRUE(handler().startLearning(makeBinding(program, 5)).wasOk());
    MidiLearnHandler::LearnInput input;
    input.kind = CC;
    input.number = 40;
    ASSERT_TRUE(handler().learn(input, true));
    // The temporary scope ends with this statement, so it holds no old tables when the learn is
    // applied and published below.
    EXPECT_FALSE(MidiLearnHandler::AudioReadScope(handler()).hasCCBinding(40));
    handler().processCompletedLearns();
    EXPECT_TRUE(MidiLearnHandler::AudioReadScope(handler()).hasCCBinding(40));
}

TEST_F(MidiLearnHandlerTest, PinnedTablesOutliveEditsUntilReleased)
{
    learnNow(handler(), makeBinding(global, 6, 0.0f, 0.75f), CC, 11);
    MidiBindingTablesPublisher publisher;
    MidiBindingTables edited = handler().getTables();
    publisher.publish(edited);

    const MidiBindingTables& pinned = publisher.pin();
    const MidiBindingSet& bindings = pinned.getCCBindings(11);
    ASSERT_EQ(bindings.count(), 1);

    // The first publish retires the pinned copy. The second retires the empty copy just published,
    // which nobody has pinned, so that one is freed and a single retired copy remains.
    publisher.publish(MidiBindingTables());
    publisher.publish(MidiBindingTables());
    EXPECT_EQ(publisher.numRetired(), 1) << "only the pinned copy waits";
    // Under the address sanitizer a premature free shows here.
    EXPECT_EQ(bindings[0].max, 0.75f);
    EXPECT_FALSE(publisher.pin().hasCCBinding(11)) << "a new pin sees the latest copy";

    publisher.unpin();
    // A retired copy can be freed only once no pin holds it, so the unpin has to come before the
    // reclaim.
    publisher.reclaim();
    EXPECT_EQ(publisher.numRetired(), 0);
}

} // namespace
