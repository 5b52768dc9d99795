/*
 * Checks what happens to a slot entry whose model can't be loaded: the slot stays empty and is
 * marked unavailable, while its entry is kept, saved and moved unchanged until the slot is set,
 * cleared or given a loadable entry. The fixture tests reach that state by writing an entry into
 * the current program and applying it. The last test covers a model that is installed later.
 * Availability is fixed once per process, so one child process saves a state and a bank without
 * the model's archive, and a second child loads both with every archive in place.
 */
#include "app_framework/PluginProperties.h"
#include "app_framework/ProgramBank.h"
#include "assembly/ZelvikProductAssembly.h"
#include "core/JSON.h"
#include "core/SpecialLocations.h"
#include "product/Model.h"
#include "product/tests/ControllerTestApplication.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

using namespace ControllerTesting;
using Vantor::String;
using Vantor::Variant;
using Zelvik::Slot;

// A slot's entry is stored in the program metadata under the slot's name. The key serves
// applications that are used without the fixture's slot helpers.
const String effect2Key(Slot::getName(Slot::Effect2));

/** A slot entry as a saved preset carries it, with a member the module itself would not write. */
Variant kept(const char* model)
{
    Variant parameter(Variant::Type::Object);
    parameter.asObject().setProperty(String("Mix"), Variant(0.3));
    Variant parameters(Variant::Type::Array);
    parameters.asArray().add(parameter);
    Variant entry(Variant::Type::Object);
    entry.asObject().setProperty(String("Model"), Variant(model));
    entry.asObject().setProperty(String("Name"), Variant("Default"));
    entry.asObject().setProperty(String("Parameters"), parameters);
    entry.asObject().setProperty(String("Note"), Variant("kept as saved"));
    return entry;
}

// Entries are compared as JSON text, which covers every nested member at once, including ones that
// no module knows.
std::string text(const Variant& value)
{
    return Vantor::JSON::toString(value).toStdString();
}

class ZelvikControllerUnavailableTest : public ControllerFixture
{
protected:
    // Writing the entry alone does not change the controller; applying the program makes it read
    // the slot. The model named in the entry must be one that can't be loaded. A failed assertion
    // here ends only this helper, not the test that called it.
    void keepUnavailable(Slot::Value s, const Variant& entry)
    {
        setSlotEntry(s, entry);
        application->applyCurrentProgram();
        ASSERT_TRUE(controller().isSlotUnavailable(s));
    }
};

TEST_F(ZelvikControllerUnavailableTest, AnEntryNamingAMissingModelIsKeptThroughSaveAndRestore)
{
    const Variant entry = kept("Digital Delay 2");
    keepUnavailable(Slot::Effect2, entry);
    EXPECT_EQ(slot(Slot::Effect2), nullptr);
    EXPECT_EQ(application->audioProcessor.getSlotInstance(Slot::Effect2), nullptr) << "nothing is processed there";

    juce::MemoryBlock state;
    // Saving must not replace the entry with something derived from the slot's module, because
    // there is no module to derive it from.
    application->getStateInformation(state);
    EXPECT_EQ(text(slotEntry(Slot::Effect2)), text(entry));

    ControllerTestApplication restored;
    restored.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    EXPECT_TRUE(restored.controller.isSlotUnavailable(Slot::Effect2));
    EXPECT_EQ(text(restored.getMetadata(effect2Key)), text(entry));
    juce::MemoryBlock again;
    restored.getStateInformation(again);
    EXPECT_EQ(text(restored.getMetadata(effect2Key)), text(entry));
    // The saved bytes must match as well, so repeated saving and restoring does not slowly alter a
    // program that has an unavailable slot.
    EXPECT_EQ(std::string(static_cast<const char*>(state.getData()), state.getSize()),
              std::string(static_cast<const char*>(again.getData()), again.getSize()));
}

TEST_F(ZelvikControllerUnavailableTest, SettingOrClearingTheSlotDropsTheKeptEntry)
{
    keepUnavailable(Slot::Effect2, kept("Digital Delay 2"));
    controller().clearSlot(Slot::Effect2);
    EXPECT_FALSE(controller().isSlotUnavailable(Slot::Effect2));
    EXPECT_TRUE(slotEntry(Slot::Effect2).isVoid());
    EXPECT_TRUE(application->getUndoRedoHandler().canUndo());

    // The state is set up afresh for each way out of it, since the step before has already ended
    // the unavailability.
    keepUnavailable(Slot::Effect2, kept("Digital Delay 2"));
    ASSERT_NE(controller().setSlotModel(Zelvik::Model::DigitalDelay, Slot::Effect2), nullptr);
    EXPECT_FALSE(controller().isSlotUnavailable(Slot::Effect2));
    EXPECT_EQ(slotModelName(Slot::Effect2), "Digital Delay");

    // A later program whose entry the model can load ends the unavailability too.
    keepUnavailable(Slot::Effect2, kept("Digital Delay 2"));
    setSlotEntry(Slot::Effect2, kept("Digital Delay"));
    application->applyCurrentProgram();
    EXPECT_FALSE(controller().isSlotUnavailable(Slot::Effect2));
    EXPECT_EQ(slotModelName(Slot::Effect2), "Digital Delay");
}

TEST_F(ZelvikControllerUnavailableTest, AKeptEntryMovesLikeAModuleAndTheChainFollows)
{
    ZelvikModule::Instance* first = slot(Slot::Stompbox1);
    ASSERT_NE(first, nullptr);
    const Variant entry = kept("Sovrelle 2");
    keepUnavailable(Slot::Stompbox2, entry);

    // The kept entry has no instance, but it takes part in the move like a module: it lands in
    // Stompbox 1 and pushes the module there into Stompbox 2.
    controller().moveSlot(Slot::Stompbox2, Slot::Stompbox1);
    EXPECT_TRUE(controller().isSlotUnavailable(Slot::Stompbox1));
    EXPECT_FALSE(controller().isSlotUnavailable(Slot::Stompbox2));
    EXPECT_EQ(text(slotEntry(Slot::Stompbox1)), text(entry));
    EXPECT_EQ(slot(Slot::Stompbox2), first);
    // Controller and chain must agree on every slot. For the kept entry both sides are null.
    for (int32_t s = 0; s < Slot::count; ++s)
        EXPECT_EQ(application->audioProcessor.getSlotInstance(s), slot(s)) << Slot::getName(Slot::Value(s));
}

// Model availability is settled once per process, so saving without the model and loading after installing it
// run in two child processes (the thread-safe death-test style starts each afresh). They share a folder named
// after this process.
std::filesystem::path sharedFolder(pid_t parent)
{
    // The test passes its own process id and the children pass their parent's, so all three arrive
    // at the same folder. This needs the children to be started directly by the test process.
    return std::filesystem::temp_directory_path() / ("vantor-unavailable-" + std::to_string(parent));
}

// Writes a placeholder archive for each module in the table, leaving out the one named by except;
// null installs them all. Both callers set the home override first, because the resources folder
// is looked up here. The result is false if the left-out model still counts as available, and
// asking that settles availability for the rest of the process.
bool installArchives(const char* except)
{
    const std::filesystem::path folder = PluginProperties::getInstance().getResourcesFolder().getPath().toStdString();
    std::filesystem::create_directories(folder);
    // By the table's names: asking a descriptor would settle availability before the archives exist.
    for (const ZelvikModuleRow& row : ZelvikProductAssembly::moduleTable())
        if (const std::string name = row.name; except == nullptr || name != except)
            std::ofstream(folder / (name + ".rsc"), std::ios::binary) << "PK\x05\x06" << std::string(18, '\0');
    return except == nullptr || !Zelvik::Model::getDescriptor(Zelvik::Model::DigitalDelay)->available;
}

// The returned 1 becomes the child's exit code, which the test compares with 0. The message on
// stderr tells which step failed.
int fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    return 1;
}

int saveWithoutTheModel()
{
    // The home folder is private to this child and goes away when the function returns, so results
    // for the second child are written to the shared folder.
    Vantor::testing::TempFolder home;
    ::setenv(Vantor::platform::homeOverrideVariable, home.path().c_str(), 1);
    if (!installArchives("Digital Delay"))
        return fail("the model is available");
    const std::filesystem::path out = sharedFolder(getppid());

    ControllerTestApplication application;
    application.setMetadataWithoutUndo(effect2Key, kept("Digital Delay"));
    application.applyCurrentProgram();
    if (!application.controller.isSlotUnavailable(Slot::Effect2) ||
        application.audioProcessor.getSlotInstance(Slot::Effect2) != nullptr)
        return fail("the slot is not empty and unavailable");
    juce::MemoryBlock state;
    application.getStateInformation(state);
    // The state goes through one more restore and save before it is written, so the files prove
    // that the entry outlives a session that never had the model.
    ControllerTestApplication restored;
    restored.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    juce::MemoryBlock again;
    restored.getStateInformation(again);
    if (text(restored.getMetadata(effect2Key)) != text(kept("Digital Delay")))
        return fail("the entry changed");

    std::ofstream(out / "state.bin", std::ios::binary)
        .write(static_cast<const char*>(again.getData()), static_cast<std::streamsize>(again.getSize()));
    Vantor::ProgramBank& bank = *restored.getProgramBankAggregator().getCurrentProgramBank();
    if (restored.getProgramBankPersistenceManager()
            ->save(Vantor::File(String((out / "Saved.bank").string())), bank)
            .failed())
        return fail("the bank was not saved");
    return 0;
}

int loadWithTheModel()
{
    Vantor::testing::TempFolder home;
    ::setenv(Vantor::platform::homeOverrideVariable, home.path().c_str(), 1);
    installArchives(nullptr);
    const std::filesystem::path in = sharedFolder(getppid());

    std::ifstream stateFile(in / "state.bin", std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    const std::string state((std::istreambuf_iterator<char>(stateFile)), std::istreambuf_iterator<char>());
    ControllerTestApplication fromState;
    fromState.setStateInformation(state.data(), static_cast<int>(state.size()));
    const ZelvikModule::Instance* delay = fromState.controller.getSlotInstance(Slot::Effect2);
    if (delay == nullptr || delay->getProcessor(0)->getName().toStdString() != "Digital Delay" ||
        fromState.controller.isSlotUnavailable(Slot::Effect2))
        return fail("the state did not load the model");

    ControllerTestApplication fromBank;
    Vantor::ProgramBank bank("Default",
                             fromBank.getProgramBankAggregator().getCurrentProgramBank()->getDefaultProgram(),
                             fromBank.getApplicationDescriptor());
    if (fromBank.getProgramBankPersistenceManager()
            ->load(Vantor::File(String((in / "Saved.bank").string())), bank,
                   fromBank.getProgramBackwardCompatibilityHandler())
            .failed())
        return fail("the bank did not load");
    // Loading fills only the local bank. The program has to be stored in the application and
    // applied before the controller builds its slots from it.
    Vantor::Program program = *bank.getCurrentProgram();
    fromBank.storeProgram(program);
    fromBank.applyCurrentProgram();
    delay = fromBank.controller.getSlotInstance(Slot::Effect2);
    if (delay == nullptr || delay->getProcessor(0)->getName().toStdString() != "Digital Delay")
        return fail("the bank did not load the model");
    return 0;
}

TEST(ZelvikControllerInstallTest, APresetSavedWithoutAModelLoadsItOnceInstalled)
{
    // A plain TEST without the fixture, so no application is built, and no availability settled,
    // before a child has installed its archives.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::filesystem::path folder = sharedFolder(getpid());
    std::filesystem::create_directories(folder);
    // The function returns before _Exit runs, so its temporary home is removed, while exit
    // handlers and static destructors are skipped. The order of the two children matters: the
    // second reads what the first has written.
    EXPECT_EXIT(std::_Exit(saveWithoutTheModel()), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(std::_Exit(loadWithTheModel()), ::testing::ExitedWithCode(0), "");
    std::filesystem::remove_all(folder);
}

} // namespace
