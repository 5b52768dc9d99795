/*
 * Drives the controller's slot operations (set a model, clear, move) on a full test application
 * and checks that the places describing a slot agree. Those are the controller's slot instance,
 * the instance the audio chain holds, the slot's program entry and the host parameters bound to
 * the module. An instance that leaves a slot goes to a spare pool and is handed out again for the
 * same model, so many tests compare instance pointers instead of names. Probe modules count resets
 * and placements where the effect can't be seen from outside. Most expected values start from the
 * default program that the fixture's application comes up with.
 */
#include "product/Model.h"
#include "product/ZelvikHostParameters.h"
#include "product/tests/ControllerTestApplication.h"
#include "ui/toolkit/ZelvikModuleEditor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace ControllerTesting;
using Zelvik::Model;
using Zelvik::Slot;

// A cleared slot has a void entry, which is not an object, so it reads as an empty model name
// instead of being dereferenced.
std::string entryModel(const Vantor::Variant& entry)
{
    return entry.isObject() ? entry.asObject().getProperty(Vantor::String("Model")).getString().toStdString() : "";
}

class ZelvikControllerSlotTest : public ControllerFixture
{};

TEST_F(ZelvikControllerSlotTest, TheDefaultProgramFillsTheSlotsAndBindsTheirHostParameters)
{
    // One name per slot in slot order; an empty string marks a slot that the default program
    // leaves empty, here slots 5 and 9.
    const char* const expected[Slot::count] = {
        "Basic Compressor", "Sovrelle",      "Grelvane",       "Ostrovel", "Amp 1", "",
        "Parametric Eq",    "Digital Delay", "Digital Reverb", ""};
    for (int32_t s = 0; s < Slot::count; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(slotModelName(s), expected[s]);
        EXPECT_EQ(application->audioProcessor.getSlotInstance(s), slot(s));
        const ZelvikModule::Instance* instance = slot(s);
        if (instance == nullptr)
            continue;
        const auto slotValue = static_cast<Slot::Value>(s);
        // The slot's host range and the module's parameter list can differ in length, so only the
        // shorter of the two is compared. A module with fewer parameters leaves the rest of the
        // range unbound.
        const int32_t bound =
            std::min(ZelvikHostParameters::getSlotRangeSize(slotValue), instance->getProcessor(0)->getNumParameters());
        for (int32_t i = 0; i < bound; ++i)
            EXPECT_EQ(application->hostValue(ZelvikHostParameters::toHostIndex(slotValue, i)),
                      instance->getProcessor(0)->getParameterValue(i))
                << i;
    }
    EXPECT_TRUE(controller().getSpareInstances().empty());
    EXPECT_TRUE(application->moduleParameterForwarding.load());
}

TEST_F(ZelvikControllerSlotTest, SameModelReturnsTheInstanceToItsDefaultsAndRebindsItsHostParameters)
{
    ZelvikModule::Instance* amp = slot(Slot::Amplifier);
    const int32_t mid = 8;
    // The amplifier's host parameters start at 53, so Mid is index 53 + 8 = 61. The write is read
    // back from processor 1, while the later checks also use processor 0: a host change has to
    // reach both processors of the instance. 0.9 is chosen to differ from the default of 0.5,
    // otherwise the reset below would prove nothing.
    application->setHostValue(53 + mid, 0.9f);
    ASSERT_FLOAT_EQ(amp->getProcessor(1)->getParameterValue(mid), 0.9f);
    // Both counters are taken after the host write, so that only the slot change itself is
    // measured.
    const int undoBefore = undoSteps();
    const int messagesBefore = application->moduleParameterMessages.load();

    // Setting the model that is already there must keep the same instance. Nothing is parked, as
    // the empty spare list at the end confirms.
    EXPECT_EQ(controller().setSlotModel(Model::Amp1, Slot::Amplifier), amp);

    for (int i = 0; i < 2; ++i)
        for (int32_t p = 0; p < amp->getProcessor(i)->getNumParameters(); ++p)
            EXPECT_EQ(amp->getProcessor(i)->getParameterValue(p), amp->getProcessor(i)->getParameterDefaultValue(p))
                << i << "/" << p;
    EXPECT_FLOAT_EQ(application->hostValue(53 + mid), 0.5f);
    EXPECT_FLOAT_EQ(application->hostValue(53 + 7), amp->getProcessor(0)->getParameterValue(7));
    // The parameters did change, yet no module parameter message may be counted for it. The
    // forwarding flag must also read true again afterwards, or later edits in the module would no
    // longer reach the host.
    EXPECT_EQ(application->moduleParameterMessages.load(), messagesBefore);
    EXPECT_TRUE(application->moduleParameterForwarding.load());
    // The program entry is decoded again to show that the defaults were written into it too, not
    // just into the live module.
    const Vantor::Program written = Vantor::Program::fromVariant(slotEntry(Slot::Amplifier));
    EXPECT_EQ(written.getModel().toStdString(), "Amp 1");
    EXPECT_FLOAT_EQ(written.getParameterValue(Vantor::String("Mid")), 0.5f);
    // The whole change, with its many parameter resets, has to be a single undo step.
    EXPECT_EQ(undoSteps(), undoBefore + 1);
    EXPECT_TRUE(controller().getSpareInstances().empty());
}

TEST_F(ZelvikControllerSlotTest, AModelThatLeftTheSlotIsReusedFromThePool)
{
    ZelvikModule::Instance* amp1 = slot(Slot::Amplifier);
    ZelvikModule::Instance* amp2 = controller().setSlotModel(Model::Amp2, Slot::Amplifier);
    ASSERT_NE(amp2, nullptr);
    EXPECT_NE(amp2, amp1);
    // The pool holds exactly the instance that was replaced. When Amp 1 returns below, the two
    // trade places: amp1 leaves the pool and amp2 enters it.
    EXPECT_EQ(controller().getSpareInstances(), std::vector<ZelvikModule::Instance*>{amp1});
    EXPECT_EQ(application->audioProcessor.getSlotInstance(Slot::Amplifier), amp2);
    EXPECT_EQ(entryModel(slotEntry(Slot::Amplifier)), "Amp 2");

    EXPECT_EQ(controller().setSlotModel(Model::Amp1, Slot::Amplifier), amp1);
    EXPECT_EQ(controller().getSpareInstances(), std::vector<ZelvikModule::Instance*>{amp2});
    EXPECT_EQ(application->audioProcessor.getSlotInstance(Slot::Amplifier), amp1);
    EXPECT_EQ(amp1->getEditor()->getBindingMode(), 1);
}

TEST_F(ZelvikControllerSlotTest, APooledInstanceIsResetBeforeItServesAgain)
{
    // The model yields no instance until a module is registered for it, as
    // ModelsWithoutAUsableModuleChangeNothing relies on. The factory must build ProbeProcessor
    // objects for both processors, because the casts below are unchecked.
    controller().registerModule(Model::Brantiq, ZelvikModule::Effect, &createProbeModule);
    ZelvikModule::Instance* probe = controller().setSlotModel(Model::Brantiq, Slot::Effect4);
    ASSERT_NE(probe, nullptr);
    auto* probe0 = static_cast<ProbeProcessor*>(probe->getProcessor(0));
    auto* probe1 = static_cast<ProbeProcessor*>(probe->getProcessor(1));
    // Resets may already have happened while the module was first placed, so the test compares
    // against a baseline and expects exactly one more for each processor.
    const int resets0 = probe0->resets.load();
    const int resets1 = probe1->resets.load();
    controller().clearSlot(Slot::Effect4);
    // The instance was parked from Effect 4 and comes back in Effect 3: the pool is searched by
    // model, not by the slot an instance used to sit in.
    EXPECT_EQ(controller().setSlotModel(Model::Brantiq, Slot::Effect3), probe);
    EXPECT_EQ(probe0->resets.load(), resets0 + 1);
    EXPECT_EQ(probe1->resets.load(), resets1 + 1);
}

TEST_F(ZelvikControllerSlotTest, APooledInstanceTheChainStillHoldsIsNotHandedOut)
{
    ZelvikModule::Instance* reverb = slot(Slot::Effect3);
    controller().clearSlot(Slot::Effect3);
    // As between a slot parking its instance and the chain receiving the replacement.
    application->audioProcessor.setSlotInstance(Slot::Effect3, reverb);
    // The pool has a matching reverb, but the chain still refers to it in Effect 3. Handing it out
    // would put one instance in two places of the chain, so a second one must be created and the
    // first stays parked.
    ZelvikModule::Instance* other = controller().setSlotModel(Model::DigitalReverb, Slot::Effect4);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, reverb);
    EXPECT_EQ(controller().getSpareInstances(), std::vector<ZelvikModule::Instance*>{reverb});

    // Once the chain lets go of the first reverb it may be reused. Clearing Effect 4 parks the
    // second one as well, and the request must then return the first.
    application->audioProcessor.clearSlotInstance(Slot::Effect3);
    controller().clearSlot(Slot::Effect4);
    EXPECT_EQ(controller().setSlotModel(Model::DigitalReverb, Slot::Effect3), reverb);
}

TEST_F(ZelvikControllerSlotTest, ModelsWithoutAUsableModuleChangeNothing)
{
    ZelvikModule::Instance* amp = slot(Slot::Amplifier);
    // The first model has no module registered in this test, and -1 and 11 are numbers that give
    // no module either. The call must return null before it touches the slot, so the amplifier
    // stays and nothing is parked.
    for (int32_t model : {static_cast<int32_t>(Model::Brantiq), -1, 11}) {
        EXPECT_EQ(controller().setSlotModel(model, Slot::Amplifier), nullptr) << model;
        EXPECT_EQ(slot(Slot::Amplifier), amp);
    }
    EXPECT_TRUE(controller().getSpareInstances().empty());
}

TEST_F(ZelvikControllerSlotTest, ClearingASlotParksItsInstanceAndLeavesTheHostParameters)
{
    ZelvikModule::Instance* reverb = slot(Slot::Effect3);
    // Index 141, inside the range of Effect 3. Clearing removes the binding but must not move the
    // value the host sees.
    const float hostBefore = application->hostValue(137 + 4);
    controller().clearSlot(Slot::Effect3);
    EXPECT_EQ(slot(Slot::Effect3), nullptr);
    EXPECT_EQ(application->audioProcessor.getSlotInstance(Slot::Effect3), nullptr);
    EXPECT_TRUE(slotEntry(Slot::Effect3).isVoid());
    EXPECT_EQ(controller().getSpareInstances(), std::vector<ZelvikModule::Instance*>{reverb});
    EXPECT_EQ(application->hostValue(137 + 4), hostBefore);
    const int undoBefore = undoSteps();
    // Clearing a slot that is already empty changes nothing, so it must not leave an undo step
    // that would do nothing when undone.
    controller().clearSlot(Slot::Effect3);
    EXPECT_EQ(undoSteps(), undoBefore);
}

// The three gap-filling cases of a drag from slot 0 to slot 3.
struct MoveCase
{
    // Also becomes part of the test's name, so it may contain only letters, digits and
    // underscores.
    const char* name;
    std::vector<int32_t> before; // model per slot 0..3, -1 empty
    std::vector<int32_t> after;
};

// GoogleTest finds this overload by argument lookup and prints the case by name; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const MoveCase& c, std::ostream* os)
{
    *os << c.name;
}

class ZelvikControllerMoveTest : public ControllerFixture, public ::testing::WithParamInterface<MoveCase>
{};

TEST_P(ZelvikControllerMoveTest, MovesLikeTheChainAndRewritesEverySlot)
{
    const MoveCase& c = GetParam();
    std::vector<ZelvikModule::Instance*> placed;
    for (int32_t s = 0; s < 4; ++s) {
        if (c.before[s] < 0)
            controller().clearSlot(static_cast<Slot::Value>(s));
        else
            controller().setSlotModel(c.before[s], static_cast<Slot::Value>(s));
        // Remembers which instance sat in each slot before the move. The expectations are
        // pointers, so a move that rebuilt modules instead of carrying them over would fail.
        placed.push_back(slot(s));
    }
    ZelvikModule::Instance* moved = placed[0];

    controller().moveSlot(Slot::Stompbox1, Slot::Stompbox4);

    for (int32_t s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        // Stays null for a slot that must end up empty. In ClosingTheGapAtSlotOne, after is {-1,
        // 2, 3, 0}: slot 0 is empty, slot 1 holds the module from slot 2, slot 2 the one from slot
        // 3, and slot 3 the moved one.
        const ZelvikModule::Instance* expected = nullptr;
        if (c.after[s] >= 0)
            expected = c.after[s] == 0 ? moved : placed[c.after[s]];
        EXPECT_EQ(slot(s), expected);
        EXPECT_EQ(application->audioProcessor.getSlotInstance(s), expected);
        if (expected == nullptr) {
            EXPECT_TRUE(slotEntry(s).isVoid());
            continue;
        }
        EXPECT_EQ(entryModel(slotEntry(s)), expected->getProcessor(0)->getName().toStdString());
        const auto slotValue = static_cast<Slot::Value>(s);
        // The host parameters belong to the slot and not to the module, so after a move they must
        // show the values of whichever module arrived there.
        for (int32_t i = 0; i < expected->getProcessor(0)->getNumParameters(); ++i)
            EXPECT_EQ(application->hostValue(ZelvikHostParameters::toHostIndex(slotValue, i)),
                      expected->getProcessor(0)->getParameterValue(i));
    }
}

// after: which of the former slots (0 = the moved one) each slot holds, -1 empty.
const MoveCase moveCases[] = {
    {"IntoAnEmptyLastSlot", {Model::BasicCompressor, Model::Sovrelle, Model::Grelvane, -1}, {-1, 1, 2, 0}},
    {"ClosingTheGapAtSlotOne", {Model::BasicCompressor, -1, Model::Grelvane, Model::Ostrovel}, {-1, 2, 3, 0}},
    {"RotatingAFullRow", {Model::BasicCompressor, Model::Sovrelle, Model::Grelvane, Model::Ostrovel}, {1, 2, 3, 0}},
};

// The case name replaces the running number, giving test names that end in, for example,
// /RotatingAFullRow.
INSTANTIATE_TEST_SUITE_P(Cases, ZelvikControllerMoveTest, ::testing::ValuesIn(moveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZelvikControllerSlotTest, AMoveRunsTheChainsEditsWithProcessingSuspended)
{
    controller().registerModule(Model::Brantiq, ZelvikModule::Effect, &createProbeModule);
    ZelvikModule::Instance* probe = controller().setSlotModel(Model::Brantiq, Slot::Effect4);
    ASSERT_NE(probe, nullptr);
    ProbeProcessor* probes[] = {static_cast<ProbeProcessor*>(probe->getProcessor(0)),
                                static_cast<ProbeProcessor*>(probe->getProcessor(1))};
    for (ProbeProcessor* p : probes)
        p->watchedApplication = application.get();
    EXPECT_FALSE(application->isSuspended());

    // Every placement of the moved processors into their new graph nodes happens inside the chain's move.
    controller().moveSlot(Slot::Effect4, Slot::Effect1);

    EXPECT_EQ(slot(Slot::Effect1), probe);
    EXPECT_EQ(application->audioProcessor.getSlotInstance(Slot::Effect1), probe);
    EXPECT_FALSE(application->isSuspended());
    for (ProbeProcessor* p : probes) {
        // Checked first because with no placements at all the equality below would hold as 0 == 0.
        // The equality then means that no counted placement fell outside the suspension.
        EXPECT_GT(p->placements.load(), 0);
        EXPECT_EQ(p->placementsWhileSuspended.load(), p->placements.load());
    }
    // A plain slot change is not suspended by the controller (the chain guards its own rebuilds).
    for (ProbeProcessor* p : probes)
        p->placements = p->placementsWhileSuspended = 0;
    // Clearing parks the probe and the next call takes it from the pool, so the same processors
    // and their counters see this placement too.
    controller().clearSlot(Slot::Effect1);
    controller().setSlotModel(Model::Brantiq, Slot::Effect2);
    for (ProbeProcessor* p : probes) {
        EXPECT_GT(p->placements.load(), 0);
        EXPECT_EQ(p->placementsWhileSuspended.load(), 0);
    }
}

struct NameCase
{
    int32_t index;
    const char* name;
};

TEST_F(ZelvikControllerSlotTest, HostParameterNamesForTheMidiSettings)
{
    // Covers both ends of the 193 host parameters and the indexes just outside them. Amp 1 starts
    // at 53, so 57 is its parameter 4 and 68 its parameter 15; 69 has no parameter behind it and
    // reads Unused. An index outside 0 to 192 gives a dash instead.
    const NameCase cases[] = {
        {0, "Noise Gate Threshold"},
        {57, "Amp 1/Rhythm Bright"},
        {55, "Amp 1/Input Mode"},
        {70, "Unused"},
        {68, "Amp 1/Load Mix"},
        {69, "Unused"},
        {101, "Parametric Eq/Status"},
        {155, "Unused"},
        {173, "Cab1 Mic X Position"},
        {192, "Output Level"},
        {-1, "-"},
        {193, "-"},
        {1000, "-"},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(controller().getHostParameterName(c.index).toStdString(), c.name) << c.index;
    // Slot names follow the module that is loaded now, so emptying the slot turns its index into
    // Unused.
    controller().clearSlot(Slot::Stompbox1);
    EXPECT_EQ(controller().getHostParameterName(5).toStdString(), "Unused");

    // A controller without an application has no names to give, so even index 0, which is named
    // above, returns a dash.
    const ZelvikController unattached;
    EXPECT_EQ(unattached.getHostParameterName(0).toStdString(), "-");
}

} // namespace
