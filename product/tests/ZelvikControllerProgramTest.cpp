/*
 * Checks how a program's slot entries become module instances, and how instances are written back
 * when state is saved. A test edits an entry, applies the program, and then compares three places
 * that must agree: the controller's slot, the audio chain's slot and the pool of spare instances.
 * Slots are handled from the lowest up, so an instance parked by a lower slot can be picked up by
 * a higher one. The registration tests build a controller in a child process and report through
 * its exit code.
 */
#include "app_framework/PluginProperties.h"
#include "assembly/ZelvikProductAssembly.h"
#include "core/SpecialLocations.h"
#include "product/Model.h"
#include "product/tests/ControllerTestApplication.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace ControllerTesting;
using Vantor::String;
using Vantor::Variant;
using Zelvik::Model;
using Zelvik::Slot;

class ZelvikControllerProgramTest : public ControllerFixture
{
protected:
    // Changing an entry with setSlotEntry only edits the program; the slots and the chain follow
    // when this runs.
    void apply() { application->applyCurrentProgram(); }
};

TEST_F(ZelvikControllerProgramTest, AVoidEntryEmptiesTheSlotAndClearsTheChainsSlotEvenWhenEmpty)
{
    // The pointer is taken first because the slot no longer leads to the instance afterwards, and
    // the spare list is checked for this very object.
    ZelvikModule::Instance* compressor = slot(Slot::Stompbox1);
    setSlotEntry(Slot::Stompbox1, Variant());
    apply();
    EXPECT_EQ(slot(Slot::Stompbox1), nullptr);
    EXPECT_EQ(application->audioProcessor.getSlotInstance(Slot::Stompbox1), nullptr);
    EXPECT_EQ(controller().getSpareInstances(), std::vector<ZelvikModule::Instance*>{compressor});

    // The chain's slot is cleared although the controller's is empty already.
    application->audioProcessor.setSlotInstance(Slot::Stompbox1, compressor);
    apply();
    EXPECT_EQ(application->audioProcessor.getSlotInstance(Slot::Stompbox1), nullptr);
    EXPECT_EQ(slot(Slot::Stompbox1), nullptr);
}

struct UnusableEntryCase
{
    const char* name;
    Variant entry;
};

TEST_F(ZelvikControllerProgramTest, EntriesThatNameNoUsableModuleLeaveTheSlotEmpty)
{
    // Both variants start from an entry that would load and spoil only its Model property, so
    // nothing else can be the reason for the refusal.
    Variant modelNotAString = entryNaming("Digital Delay", {});
    modelNotAString.asObject().setProperty(String("Model"), Variant(9));
    Variant noModel = entryNaming("Digital Delay", {});
    noModel.asObject().setProperty(String("Model"), Variant());
    const UnusableEntryCase cases[] = {
        {"Brantiq, a model without a module", entryNaming("Brantiq", {})},
        {"an unknown name", entryNaming("Digital Delay 2", {})},
        {"another case", entryNaming("digital delay", {})},
        {"a number", Variant(3)},
        {"a String", Variant("Digital Delay")},
        {"an array", Variant(Variant::Type::Array)},
        {"a Model that is a number", modelNotAString},
        {"a void Model", noModel},
    };
    for (const UnusableEntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case empties the slot, so the next one needs a delay put back; otherwise an empty
        // result would prove nothing.
        if (slot(Slot::Effect2) == nullptr)
            controller().setSlotModel(Model::DigitalDelay, Slot::Effect2);
        ZelvikModule::Instance* delay = slot(Slot::Effect2);
        ASSERT_NE(delay, nullptr);
        setSlotEntry(Slot::Effect2, c.entry);
        apply();
        EXPECT_EQ(slot(Slot::Effect2), nullptr);
        EXPECT_EQ(application->audioProcessor.getSlotInstance(Slot::Effect2), nullptr);
        const auto spare = controller().getSpareInstances();
        EXPECT_NE(std::find(spare.begin(), spare.end(), delay), spare.end());
        // The neighbouring slot must keep its module, so an unusable entry affects its own slot
        // alone.
        EXPECT_EQ(slotModelName(Slot::Effect1), "Parametric Eq");
    }
}

TEST_F(ZelvikControllerProgramTest, TheCabinetSlotTakesNoModuleFromAProgram)
{
    // Amp 2 loads in the amplifier slot, so it is the slot that refuses here and not the model.
    // The empty spare list shows that no instance was built and then parked.
    setSlotEntry(Slot::Cabinet, entryNaming("Amp 2", {}));
    apply();
    EXPECT_EQ(slot(Slot::Cabinet), nullptr);
    EXPECT_EQ(application->audioProcessor.getSlotInstance(Slot::Cabinet), nullptr);
    EXPECT_TRUE(controller().getSpareInstances().empty());
    EXPECT_EQ(slotModelName(Slot::Amplifier), "Amp 1");
}

TEST_F(ZelvikControllerProgramTest, AKeptModelChangesOnlyTheParametersTheEntryLists)
{
    ZelvikModule::Instance* amp = slot(Slot::Amplifier);
    const int32_t low = 7, mid = 8, circuitMode = 14;
    // Host parameter 53 + 8 = 61 sets Mid to 0.9 before the program is applied. The entry does not
    // list Mid, so that value has to survive.
    application->setHostValue(53 + mid, 0.9f);
    setSlotEntry(Slot::Amplifier, entryNaming("Amp 1", {{"Low", 0.2f}, {"Circuit Mode", 1.0f}}));
    const int messagesBefore = application->moduleParameterMessages.load();
    apply();
    // The same pointer proves that the instance was kept and updated in place, not replaced by a
    // fresh one of the same model.
    EXPECT_EQ(slot(Slot::Amplifier), amp);
    EXPECT_EQ(application->audioProcessor.getSlotInstance(Slot::Amplifier), amp);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FLOAT_EQ(amp->getProcessor(i)->getParameterValue(low), 0.2f) << i;
        EXPECT_FLOAT_EQ(amp->getProcessor(i)->getParameterValue(mid), 0.9f) << i;
    }
    // The entry asks for 1.0, but the locked Circuit Mode of processor 0 stays at zero, as it does
    // for a host change.
    EXPECT_EQ(amp->getProcessor(0)->getParameterValue(circuitMode), 0.0f);
    EXPECT_TRUE(controller().getSpareInstances().empty());
    // Values from a program reach the processors directly: an unchanged count means no module
    // parameter message was sent along the way.
    EXPECT_EQ(application->moduleParameterMessages.load(), messagesBefore);
}

TEST_F(ZelvikControllerProgramTest, ANewModelIsLoadedFromItsEntryAndBound)
{
    ZelvikModule::Instance* amp1 = slot(Slot::Amplifier);
    setSlotEntry(Slot::Amplifier, entryNaming("Amp 2", {{"Status", 1.0f}, {"Parameter 3", 0.125f}}));
    apply();
    ZelvikModule::Instance* amp2 = slot(Slot::Amplifier);
    ASSERT_NE(amp2, nullptr);
    EXPECT_EQ(amp2->getModel(), Model::Amp2);
    EXPECT_EQ(application->audioProcessor.getSlotInstance(Slot::Amplifier), amp2);
    EXPECT_EQ(controller().getSpareInstances(), std::vector<ZelvikModule::Instance*>{amp1});
    // Binding also sets the host side: host parameter 53 + i must equal parameter i of the new
    // module, including those the entry does not list.
    for (int32_t i = 0; i < amp2->getProcessor(0)->getNumParameters(); ++i)
        EXPECT_EQ(application->hostValue(53 + i), amp2->getProcessor(0)->getParameterValue(i)) << i;
}

TEST_F(ZelvikControllerProgramTest, SwappingTwoStompboxesReusesTheLowerOneAndBuildsTheOtherAnew)
{
    ZelvikModule::Instance* compressor = slot(Slot::Stompbox1);
    ZelvikModule::Instance* octaver = slot(Slot::Stompbox2);
    ASSERT_EQ(slotModelName(Slot::Stompbox1), "Basic Compressor");
    ASSERT_EQ(slotModelName(Slot::Stompbox2), "Sovrelle");
    const Variant compressorEntry = entryOf(*compressor);
    setSlotEntry(Slot::Stompbox1, entryOf(*octaver));
    setSlotEntry(Slot::Stompbox2, compressorEntry);
    // Stompbox 1 comes first and wants a Sovrelle while the only one still sits in Stompbox 2, so
    // a new one is built and the compressor is parked. Stompbox 2 then takes the compressor from
    // the pool and parks the old octaver, which ends up as the only spare.
    apply();

    EXPECT_EQ(slotModelName(Slot::Stompbox1), "Sovrelle");
    EXPECT_NE(slot(Slot::Stompbox1), octaver);
    EXPECT_EQ(slot(Slot::Stompbox2), compressor);
    EXPECT_EQ(controller().getSpareInstances(), std::vector<ZelvikModule::Instance*>{octaver});
    for (int32_t s : {0, 1})
        EXPECT_EQ(application->audioProcessor.getSlotInstance(s), slot(s));
}

TEST_F(ZelvikControllerProgramTest, AnEffectParkedByALowerSlotIsResetOnlyOnceTheChainNoLongerHoldsIt)
{
    // The model has no module of its own, so the probe must be registered before the slot can be
    // given this model.
    controller().registerModule(Model::Brantiq, ZelvikModule::Effect, &createProbeModule);
    ZelvikModule::Instance* probe = controller().setSlotModel(Model::Brantiq, Slot::Effect1);
    ASSERT_NE(probe, nullptr);
    ZelvikModule::Instance* delay = slot(Slot::Effect2);
    const Variant probeEntry = entryOf(*probe);
    setSlotEntry(Slot::Effect1, entryOf(*delay));
    setSlotEntry(Slot::Effect2, probeEntry);
    auto* probe0 = static_cast<ProbeProcessor*>(probe->getProcessor(0));
    // Counted after the setup, so resets made while the probe was first placed do not enter the
    // result.
    const int resetsBefore = probe0->resets.load();
    apply();
    // Slot 7 took the probe from the pool after the chain had replaced it in slot 6.
    EXPECT_EQ(slot(Slot::Effect2), probe);
    EXPECT_EQ(application->audioProcessor.getSlotInstance(Slot::Effect2), probe);
    // One parking and one reuse must cost exactly one reset; a second one would mean that the
    // probe was reset at both ends of the move.
    EXPECT_EQ(probe0->resets.load(), resetsBefore + 1);
}

TEST_F(ZelvikControllerProgramTest, AStateSaveWritesEverySlotEntryWithoutUndoSteps)
{
    ZelvikModule::Instance* amp = slot(Slot::Amplifier);
    // Writing to the processor directly leaves the program's entry behind, so the save has to read
    // the value from the module to get 0.75.
    amp->getProcessor(0)->setParameterValue(8, 0.75f);
    controller().clearSlot(Slot::Stompbox2);
    // The program is not applied after this, so its entry names a module while the slot is empty.
    // The save must follow the slot and write a void entry.
    setSlotEntry(Slot::Stompbox2, entryNaming("Sovrelle", {}));
    const int undoBefore = undoSteps();

    juce::MemoryBlock state;
    application->getStateInformation(state);

    // Messages 0 to 2 from an editor store the same kind of state as undoable changes; a save by
    // the host must leave the undo history alone.
    EXPECT_EQ(undoSteps(), undoBefore);
    const Vantor::Program written = Vantor::Program::fromVariant(slotEntry(Slot::Amplifier));
    EXPECT_FLOAT_EQ(written.getParameterValue(String("Mid")), 0.75f);
    EXPECT_TRUE(slotEntry(Slot::Stompbox2).isVoid());
    EXPECT_NE(std::string(static_cast<const char*>(state.getData()), state.getSize()).find("0.750000"),
              std::string::npos);
}

// Registration depends on the archives present when the descriptors are first built, once per process: each case
// runs in a child process of its own, with its own home folder. The child leaves without running static
// destructors, which JUCE's would otherwise run against its already destroyed locks.
int runRegistration(bool withArchives)
{
    // Declared first so that it is destroyed last, after the controller that was built while this
    // folder was the home.
    Vantor::testing::TempFolder home;
    ::setenv(Vantor::platform::homeOverrideVariable, home.path().c_str(), 1);
    if (withArchives && !installEveryArchive()) {
        std::fprintf(stderr, "archives not seen\n");
        return 2;
    }
    // The controller may be built only after the home variable and the archives are in place,
    // because the descriptors are fixed once they have been built.
    const ZelvikController controller(ZelvikProductAssembly::moduleTable());
    // Expected module counts by type number: with archives 4, 3, 0 and 3, ten in total, and
    // without them zero throughout.
    const size_t expected[] = {withArchives ? 4u : 0u, withArchives ? 3u : 0u, 0u, withArchives ? 3u : 0u};
    int mismatches = 0;
    for (int type = 0; type < 4; ++type)
        if (controller.getModules(static_cast<ZelvikModule::Type>(type)).size() != expected[type]) {
            std::fprintf(stderr, "type %d: %zu modules\n", type,
                         controller.getModules(static_cast<ZelvikModule::Type>(type)).size());
            ++mismatches;
        }
    // Checks each model by itself, since the totals above could match with the wrong models
    // registered.
    for (int32_t model = 0; model < Model::count; ++model)
        if (controller.isModelRegistered(model) !=
            (withArchives && ZelvikProductAssembly::moduleTable()[static_cast<size_t>(model)].hasModule())) {
            std::fprintf(stderr, "model %d registered: %d\n", model, controller.isModelRegistered(model));
            ++mismatches;
        }
    if (withArchives) {
        const char* const stompboxes[] = {"Basic Compressor", "Sovrelle", "Grelvane", "Ostrovel"};
        // The stompbox list is compared position by position, so its order matters as well as its
        // content.
        for (size_t i = 0; i < 4; ++i)
            if (controller.getModules(ZelvikModule::Stompbox)[i].name.toStdString() != stompboxes[i])
                ++mismatches;
        const ZelvikModule* amp1 = controller.findModuleByName(String("Amp 1"));
        if (amp1 == nullptr || amp1->model != Model::Amp1 || amp1->type != ZelvikModule::Amplifier)
            ++mismatches;
    }
    // Lookup takes the exact name only: a different case or a trailing space finds nothing, and
    // neither does a model without a module.
    for (const String& name : {String("amp 1"), String("Amp 1 "), String("Brantiq"), String()})
        if (controller.findModuleByName(name) != nullptr)
            ++mismatches;
    // The parent process sees only this code, so the details of a mismatch go to stderr above.
    return mismatches == 0 ? 0 : 1;
}

TEST(ZelvikControllerRegistrationTest, RegistersEveryModelWithAnArchiveExceptTheOneWithoutAModule)
{
    // This style starts the test program again for the child instead of only forking, so
    // descriptors already built by earlier tests are not inherited.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // runRegistration returns before _Exit is called, so its locals are still destroyed normally
    // and only the static destructors are skipped.
    EXPECT_EXIT(std::_Exit(runRegistration(true)), ::testing::ExitedWithCode(0), "");
}

TEST(ZelvikControllerRegistrationTest, RegistersNothingWithoutArchives)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The full module table is still passed in, so it is the absence of archives that leaves the
    // controller without modules.
    EXPECT_EXIT(std::_Exit(runRegistration(false)), ::testing::ExitedWithCode(0), "");
}

} // namespace
