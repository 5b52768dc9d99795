/*
 * Checks how an application loads program banks, selects and applies programs, stores incoming
 * ones and validates metadata. Registration tests build their own application over a folder
 * prepared for the case, while the others share a fixture with two banks. Selecting a program
 * makes it current, sends its values to the host parameters and raises a change counter, whereas
 * storing one makes it current without doing the other two. Counters kept by the test application
 * let a test tell that nothing happened, which the values alone could not show. Banks registered
 * asynchronously may be examined only after waitForProgramBanks.
 */
#include "app_framework/juce/tests/TestApplication.h"
#include "app_framework/juce/tests/TestBanks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Vantor::juce_ext::testing {
namespace {

using Vantor::testing::TempFolder;

// Keeps the order of the aggregator, so comparing the result checks the order of the banks as well
// as their names.
std::vector<std::string> bankNames(TestApplication& application)
{
    std::vector<std::string> names;
    ProgramBankAggregator& aggregator = application.getProgramBankAggregator();
    for (int i = 0; i < aggregator.getNumProgramBanks(); ++i)
        names.push_back(aggregator.getProgramBank(i)->getName().toStdString());
    return names;
}

/** An application over a folder of two banks: "Oskevar" (Alpha, Beta, Gamma) and "Other" (One, Two). */
class AudioApplicationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both files are written before the application is built, because its constructor is what
        // loads the folder.
        writeBank(folder, "Oskevar.bank", "Oskevar", {"Alpha", "Beta", "Gamma"});
        writeBank(folder, "Other.bank", "Other", {"One", "Two"});
        application = std::make_unique<TestApplication>(File(String(folder.path().string())));
    }

    ProgramBankAggregator& banks() { return application->getProgramBankAggregator(); }

    // Members are destroyed in reverse order, so the application goes first and the folder object
    // is still there while it shuts down.
    TempFolder folder;
    std::unique_ptr<TestApplication> application;
};

TEST(AudioApplicationRegistrationTest, OneHostParameterPerProgramParameterNamedAfterIt)
{
    TestApplication application;
    const Program program = makeDefaultProgram();
    const juce::Array<juce::AudioProcessorParameter*>& parameters = application.getParameters();
    // Stops the test when the counts differ, since the loop uses one index for both lists.
    ASSERT_EQ(parameters.size(), program.getNumParameters());
    for (int i = 0; i < parameters.size(); ++i) {
        // The host list holds base class pointers, and the parameter ID is only available from the
        // ranged type.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameters[i]);
        ASSERT_NE(ranged, nullptr);
        // ID and display name are both the name of the program parameter, so renaming one in the
        // program changes the ID the host sees as well.
        EXPECT_EQ(ranged->getParameterID(), juce::String(program.getParameter(i).name.toRawUTF8()));
        EXPECT_EQ(ranged->getName(100), juce::String(program.getParameter(i).name.toRawUTF8()));
        EXPECT_EQ(ranged->getParameterIndex(), i);
    }
    // The kind of host parameter depends on the program parameter: number 1 becomes a choice,
    // number 0 a continuous value.
    EXPECT_NE(dynamic_cast<juce::AudioParameterChoice*>(parameters[1]), nullptr);
    EXPECT_NE(dynamic_cast<juce::AudioParameterFloat*>(parameters[0]), nullptr);
    EXPECT_EQ(application.getName(), "Test Application");
}

TEST(AudioApplicationRegistrationTest, MissingFolderGivesOneDefaultBankInMemory)
{
    TempFolder folder;
    // Only the parent exists. The path itself is never created, so its absence at the end shows
    // that registering left the disk alone.
    const std::filesystem::path missing = folder.path() / "no such folder";
    TestApplication application(File(String(missing.string())));
    ASSERT_EQ(bankNames(application), (std::vector<std::string>{"Oskevar"}));
    ProgramBank* bank = application.getProgramBankAggregator().getCurrentProgramBank();
    ASSERT_EQ(bank->getNumPrograms(), 1);
    EXPECT_EQ(application.currentProgramName(), "Default");
    EXPECT_FLOAT_EQ(application.programValue(2), 0.25f);
    EXPECT_FALSE(std::filesystem::exists(missing)) << "nothing is written while registering";
}

TEST(AudioApplicationRegistrationTest, BanksLoadFoldersFirstAndOnlyTheExactExtension)
{
    TempFolder folder;
    // The files are written out of order, so the expected "A", "b" cannot come from the order of
    // creation. "C.BANK" differs from the wanted extension only in case, and the last entry is a
    // directory with a matching name; neither may count as a bank.
    writeBank(folder, "b.bank", "b", {"P"});
    writeBank(folder, "A.bank", "A", {"P"});
    writeBank(folder, "C.BANK", "C", {"P"});
    std::filesystem::create_directory(folder.path() / "0 folder.bank");
    // An application built this way starts without banks, so the names checked below all come from
    // loadProgramBanks.
    TestApplication application(File(), false);

    const int loaded =
        application.loadProgramBanks(File(String(folder.path().string())), ".bank", makeDefaultProgram());
    EXPECT_EQ(loaded, 2);
    EXPECT_EQ(bankNames(application), (std::vector<std::string>{"A", "b"}));
    EXPECT_EQ(application.getProgramBankAggregator().getCurrentProgramBankIndex(), 0);

    TestApplication withoutDot(File(), false);
    // The extension may be given without its dot. Case still matters, so of the four entries only
    // "C.BANK" matches.
    EXPECT_EQ(withoutDot.loadProgramBanks(File(String(folder.path().string())), "BANK", makeDefaultProgram()), 1);
    EXPECT_EQ(bankNames(withoutDot), (std::vector<std::string>{"C"}));
}

TEST(AudioApplicationRegistrationTest, BanksWhoseNamesDifferInCaseReplaceOneAnother)
{
    TempFolder folder;
    writeBank(folder, "1.bank", "Shared", {"First"});
    writeBank(folder, "2.bank", "SHARED", {"Second"});
    TestApplication application(File(), false);
    // The result counts the files loaded, not the banks left: both files are read, but the second
    // takes the place of the first, because "Shared" and "SHARED" are one name to the aggregator.
    // The later spelling and its programs remain.
    EXPECT_EQ(application.loadProgramBanks(File(String(folder.path().string())), ".bank", makeDefaultProgram()), 2);
    ASSERT_EQ(bankNames(application), (std::vector<std::string>{"SHARED"}));
    EXPECT_EQ(application.getProgramBankAggregator().getProgramBank(0)->getProgram(0)->getName().toStdString(),
              "Second");
}

TEST(AudioApplicationRegistrationTest, AsyncRegistrationStartsFromTheDefaultBankAndLoadsTheFolderOnAWorker)
{
    TempFolder folder;
    // Banks and programs are written in reverse order to show that both end up sorted.
    writeBank(folder, "Other.bank", "Other", {"Two", "One"});
    writeBank(folder, "Oskevar.bank", "Oskevar", {"Beta", "Alpha"});
    TestApplication application(File(), false);
    ASSERT_EQ(application.getProgramBankAggregator().getNumProgramBanks(), 0);

    application.registerProgramBanksAsync(File(String(folder.path().string())), ".bank", "Oskevar",
                                          makeDefaultProgram(), true);
    // Loading runs on a worker, so without this wait the checks could still meet the in-memory
    // default bank.
    application.waitForProgramBanks();
    EXPECT_EQ(bankNames(application), (std::vector<std::string>{"Oskevar", "Other"}))
        << "the loaded Oskevar bank replaces the in-memory one";
    EXPECT_EQ(application.currentBankName(), "Oskevar");
    // Beta comes first in the file but second after sorting. The selection follows the program and
    // not its position, which would have given Alpha.
    EXPECT_EQ(application.currentProgramName(), "Beta") << "the loaded bank keeps its own current program";
    ProgramBank* oskevar = application.getProgramBankAggregator().getProgramBank(0);
    EXPECT_EQ(oskevar->getProgram(0)->getName().toStdString(), "Alpha") << "loaded banks are sorted";
    EXPECT_EQ(oskevar->getNumPrograms(), 2) << "storing the current program again adds none";
}

// A bank save killed half-way leaves its complete temporary behind: the next start removes it once it is old enough
// not to be the save of another instance running now, and loads the banks as ever.
TEST(AudioApplicationRegistrationTest, RegistrationRemovesOnlyOldTemporariesOfBankSaves)
{
    TempFolder folder;
    writeBank(folder, "Oskevar.bank", "Oskevar", {"Alpha"});
    // The names follow the pattern of an unfinished save: a leading dot, the file name of the
    // bank, a hexadecimal part and ".tmp". Both files are complete copies of a bank, so only their
    // age can decide which one goes.
    const std::string old = folder.child(".Oskevar.bank.00000000deadbeef.tmp");
    const std::string young = folder.child(".Oskevar.bank.00000000feedface.tmp");
    for (const std::string& path : {old, young})
        std::filesystem::copy_file(folder.child("Oskevar.bank"), path);
    const auto now = std::filesystem::file_time_type::clock::now();
    // The times are set after copying, which would otherwise leave both files new. The ages of 11
    // and 2 minutes lie on either side of the age limit; the test does not fix where between them
    // it is.
    std::filesystem::last_write_time(old, now - std::chrono::minutes(11));
    std::filesystem::last_write_time(young, now - std::chrono::minutes(2));

    TestApplication application(File(), false);
    application.registerProgramBanksAsync(File(String(folder.path().string())), ".bank", "Oskevar",
                                          makeDefaultProgram(), true);
    application.waitForProgramBanks();
    EXPECT_FALSE(std::filesystem::exists(old));
    EXPECT_TRUE(std::filesystem::exists(young));
    // The young temporary is still in the folder but must not appear as a second bank.
    EXPECT_EQ(bankNames(application), (std::vector<std::string>{"Oskevar"}));
}

TEST(AudioApplicationRegistrationTest, AsyncRegistrationOfAMissingFolderKeepsTheDefaultBank)
{
    TempFolder folder;
    struct Case
    {
        bool createDefaultBank;
        std::vector<std::string> banks;
    };
    // With the flag set, the in-memory default bank survives a folder that is not there; without
    // it, the application ends up with no bank at all. Each case gets a new application, so the
    // first cannot leave a bank behind for the second.
    for (const Case& c : {Case{true, {"Oskevar"}}, Case{false, {}}}) {
        TestApplication application(File(), false);
        application.registerProgramBanksAsync(File(String((folder.path() / "missing").string())), ".bank", "Oskevar",
                                              makeDefaultProgram(), c.createDefaultBank);
        application.waitForProgramBanks();
        EXPECT_EQ(bankNames(application), c.banks);
        // The second case has no bank and hence no current program to look at.
        if (!c.banks.empty()) {
            EXPECT_EQ(application.currentProgramName(), "Default");
            EXPECT_EQ(application.getProgramBankAggregator().getCurrentProgramBank()->getNumPrograms(), 1);
        }
    }
}

TEST(AudioApplicationRegistrationTest, EveryEventIsUnsupported)
{
    TestApplication application(File(), false);
    struct Case
    {
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"Tap", "Unsupported event Tap"}, {"", "Unsupported event "}, {nullptr, "Unsupported event <null>"}};
    for (const Case& c : cases) {
        // A null name and an empty one stay distinct: the first is reported as "<null>", the
        // second leaves nothing after the final space of the message.
        const Result result = application.handleEvent(Event(7, nullptr, String(c.name)));
        EXPECT_TRUE(result.failed());
        EXPECT_EQ(result.getMessage().toStdString(), c.expected);
        // The code is 0 although the result is a failure, so a caller has to ask failed() and not
        // test the code.
        EXPECT_EQ(result.getCode(), 0);
    }
}

TEST_F(AudioApplicationTest, DefaultBankBecomesCurrentAndProgramsAreSorted)
{
    EXPECT_EQ(bankNames(*application), (std::vector<std::string>{"Oskevar", "Other"}));
    EXPECT_EQ(application->currentBankName(), "Oskevar");
    EXPECT_EQ(application->currentProgramName(), "Alpha");
    // The first program has already been applied when the constructor returns, so host and program
    // agree without any selection.
    EXPECT_FLOAT_EQ(application->hostValue(2), application->programValue(2));
}

TEST_F(AudioApplicationTest, UnforcedSelectionOfTheCurrentProgramDoesNothing)
{
    application->setCurrentProgram(1, false);
    // Exactly 1 after one selection, so building the application has not raised the counter.
    ASSERT_EQ(application->programChanges, 1);
    // Puts an entry in the undo history, which then shows whether a later selection applied the
    // program: applying clears it.
    application->setMetadata("Routing", Variant("Stereo"));
    ASSERT_TRUE(application->getUndoRedoHandler().canUndo());

    // Both overloads name the program that is already current, once within the current bank and
    // once by bank and program.
    application->setCurrentProgram(1, false);
    application->setCurrentProgram(0, 1, false);
    EXPECT_EQ(application->programChanges, 1);
    EXPECT_TRUE(application->getUndoRedoHandler().canUndo()) << "the history is kept";

    application->setCurrentProgram(1, true);
    EXPECT_EQ(application->programChanges, 2);
    EXPECT_FALSE(application->getUndoRedoHandler().canUndo()) << "applying again clears the history";
}

TEST_F(AudioApplicationTest, SelectionAppliesTheProgramToTheHostParameters)
{
    application->setCurrentProgram(2, false);
    EXPECT_EQ(application->currentProgramName(), "Gamma");
    // The fixture programs hold a tenth of their one-based position as value 2: Gamma is third and
    // has 0.3, Two is second in its bank and has 0.2.
    EXPECT_NEAR(application->hostValue(2), 0.3f, 1e-6f);

    application->setCurrentProgram(1, 1, false);
    EXPECT_EQ(application->currentBankName(), "Other");
    EXPECT_EQ(application->currentProgramName(), "Two");
    EXPECT_NEAR(application->hostValue(2), 0.2f, 1e-6f);
}

TEST_F(AudioApplicationTest, SelectingABankAppliesItsRememberedProgram)
{
    // Selects Two in the second bank, then leaves for Gamma in the first. Two is not first in its
    // bank, so coming back to it below proves that the bank remembered its program.
    application->setCurrentProgram(1, 1, false);
    application->setCurrentProgram(0, 2, false);
    const int changes = application->programChanges;

    application->setCurrentProgramBank(1);
    EXPECT_EQ(application->currentProgramName(), "Two");
    EXPECT_EQ(application->programChanges, changes + 1);
    // The bank is already current, so this call must not apply its program again.
    application->setCurrentProgramBank(1);
    EXPECT_EQ(application->programChanges, changes + 1);
}

TEST_F(AudioApplicationTest, SelectionIndexesOutsideTheBanksAreIgnored)
{
    const int changes = application->programChanges;
    // The selections are forced, so they cannot be skipped merely as repeats; only the range check
    // can stop them. The indexes are beyond the three programs, below zero, or beyond the two
    // banks.
    application->setCurrentProgram(7, true);
    application->setCurrentProgram(-1, true);
    application->setCurrentProgram(5, 0, true);
    application->setCurrentProgram(0, 9, true);
    application->setCurrentProgramBank(4);
    EXPECT_EQ(application->programChanges, changes);
    EXPECT_EQ(application->currentProgramName(), "Alpha");
}

TEST_F(AudioApplicationTest, HostParameterChangesReachTheCurrentProgram)
{
    // Changes the value from the host side, the opposite direction to selecting a program. It must
    // reach the program and mark it as modified.
    application->getParameters()[3]->setValueNotifyingHost(0.125f);
    EXPECT_FLOAT_EQ(application->programValue(3), 0.125f);
    EXPECT_TRUE(application->getCurrentProgramObject()->isModified());
}

TEST_F(AudioApplicationTest, MetadataIsValidatedAndRecordedForUndo)
{
    // Remembered instead of assumed to be zero, because applying a program also calls this hook.
    const int hooks = application->metadataHooks;
    // A refused value has to leave no trace: the old routing stays, nothing can be undone and the
    // hook is not called.
    const Result refused = application->setMetadata("Routing", Variant("Locked"));
    EXPECT_TRUE(refused.failed());
    EXPECT_EQ(application->getMetadata("Routing").getString().toStdString(), "Mono");
    EXPECT_FALSE(application->getUndoRedoHandler().canUndo());
    EXPECT_EQ(application->metadataHooks, hooks);

    EXPECT_TRUE(application->setMetadata("Routing", Variant("Stereo")).wasOk());
    EXPECT_EQ(application->getMetadata("Routing").getString().toStdString(), "Stereo");
    EXPECT_EQ(application->metadataHooks, hooks + 1);
    EXPECT_TRUE(application->getUndoRedoHandler().canUndo());
    EXPECT_TRUE(application->getMetadata("Absent").isVoid());
}

TEST_F(AudioApplicationTest, SessionMetadataIsValidatedAndAbsentKeysAreVoid)
{
    EXPECT_DOUBLE_EQ(application->getSessionMetadata("Input Level").getDouble(), 0.5);
    EXPECT_TRUE(application->setSessionMetadata("Input Level", Variant(0.75)).wasOk());
    EXPECT_DOUBLE_EQ(application->getSessionMetadata("Input Level").getDouble(), 0.75);
    // A refused key is not created either, so reading it gives the same void value as a key that
    // was never set.
    EXPECT_TRUE(application->setSessionMetadata("Rejected", Variant(1)).failed());
    EXPECT_TRUE(application->getSessionMetadata("Rejected").isVoid());
    EXPECT_FALSE(application->getUndoRedoHandler().canUndo()) << "session changes are not undoable";
}

TEST_F(AudioApplicationTest, StoringAKnownProgramUpdatesItInPlace)
{
    // Both names differ from the stored ones in case, yet they find Beta in Oskevar. An exact
    // comparison would add a new program, and the count would be 4 instead of 3.
    Program incoming = makeProgram("beta", 0.9f);
    incoming.setBank("oskevar", 0);
    // Moves to the other bank first, so that storing has to bring the current bank back to
    // Oskevar.
    application->setCurrentProgramBank(1);

    application->storeProgram(incoming);
    EXPECT_EQ(application->currentBankName(), "Oskevar");
    EXPECT_EQ(application->currentProgramName(), "Beta") << "the stored program keeps its name";
    EXPECT_EQ(banks().getCurrentProgramBank()->getNumPrograms(), 3);
    EXPECT_FLOAT_EQ(application->programValue(2), 0.9f);
    // Modified but not temporary: the program still belongs to its bank, only its values have
    // changed.
    EXPECT_TRUE(application->getCurrentProgramObject()->isModified());
    EXPECT_FALSE(application->getCurrentProgramObject()->isTemporary());
}

TEST_F(AudioApplicationTest, StoringANewNameIntoAKnownBankAddsATemporaryProgram)
{
    Program incoming = makeProgram("Delta", 0.6f);
    incoming.setBank("Other", 0);
    // The read-only mark must not be carried over to the stored program, as the last check
    // confirms.
    incoming.setReadOnly(true);
    application->storeProgram(incoming);
    EXPECT_EQ(application->currentBankName(), "Other");
    EXPECT_EQ(application->currentProgramName(), "Delta");
    // The bank held One and Two, so the new program is the third.
    EXPECT_EQ(banks().getCurrentProgramBank()->getNumPrograms(), 3);
    EXPECT_TRUE(application->getCurrentProgramObject()->isTemporary());
    EXPECT_FALSE(application->getCurrentProgramObject()->isReadOnly());
}

TEST_F(AudioApplicationTest, StoringIntoAnUnknownBankTakesTheFirstFreeNumber)
{
    // Numbering starts at 2, because the first program takes the plain name. Programs added by
    // earlier rounds are temporary, yet their names count as taken.
    const std::vector<std::string> expected{"Lead", "Lead 2", "Lead 3"};
    for (const std::string& name : expected) {
        Program incoming = makeProgram("Lead", 0.5f);
        // No bank of this name is loaded, so the program goes into the current bank, whichever
        // that is.
        incoming.setBank("Nowhere", 0);
        EXPECT_TRUE(application->storeProgram(incoming).wasOk());
        EXPECT_EQ(application->currentProgramName(), name);
        EXPECT_EQ(application->currentBankName(), "Oskevar");
        EXPECT_TRUE(application->getCurrentProgramObject()->isTemporary());
    }
    // The three programs of the bank file and the three added here.
    EXPECT_EQ(banks().getCurrentProgramBank()->getNumPrograms(), 6);
}

TEST_F(AudioApplicationTest, RenamingGivesUpWhenEveryNumberIsTaken)
{
    ProgramBank& bank = *banks().getCurrentProgramBank();
    // Uses up every name the search may try: suffix 1 stands for plain "Lead", and the upper limit
    // itself is included. The temporary string lives until the whole call is done, so the pointer
    // from c_str() stays valid for makeProgram.
    for (int suffix = 1; suffix <= AudioApplication::maxUniqueNameSuffix; ++suffix)
        bank.addProgram(makeProgram(suffix == 1 ? "Lead" : ("Lead " + std::to_string(suffix)).c_str(), 0.5f), false);
    const int before = bank.getNumPrograms();
    const std::string currentBefore = application->currentProgramName();

    Program incoming = makeProgram("Lead", 0.5f);
    incoming.setBank("Nowhere", 0);
    const Result result = application->storeProgram(incoming);
    EXPECT_TRUE(result.failed());
    EXPECT_EQ(result.getMessage().toStdString(), "No free name for the program Lead in the bank Oskevar");
    // The failure comes without side effects: no program is added and the selection stays where it
    // was.
    EXPECT_EQ(bank.getNumPrograms(), before);
    EXPECT_EQ(application->currentProgramName(), currentBefore);
}

TEST_F(AudioApplicationTest, StoringNeitherAppliesNorAnnounces)
{
    const int changes = application->programChanges;
    // Gamma already exists in the bank, so it is updated in place and becomes current with 0.95,
    // while host parameter 2 keeps the 0.1 of Alpha.
    Program incoming = makeProgram("Gamma", 0.95f);
    incoming.setBank("Oskevar", 0);
    application->storeProgram(incoming);
    EXPECT_EQ(application->programChanges, changes);
    EXPECT_NEAR(application->hostValue(2), 0.1f, 1e-6f) << "host parameters still hold the applied program";
}

TEST_F(AudioApplicationTest, ApplyPassesOnlyValidMetadataToTheHooks)
{
    // Written straight into the program, because setMetadata on the application would refuse
    // "Locked" before it could be applied.
    application->getCurrentProgramObject()->setMetadataValue("Routing", Variant("Locked"));
    // Both counters start again from zero, so that only the calls made by the next apply are
    // counted.
    application->metadataHooks = 0;
    application->parameterHooks = 0;
    application->applyCurrentProgram();
    EXPECT_EQ(application->metadataHooks, 1) << "\"MIDI Bindings\" passes, the locked routing is skipped";
    // The parameter hook runs once for each parameter, even though no value has changed since the
    // last apply.
    EXPECT_EQ(application->parameterHooks, makeDefaultProgram().getNumParameters());
    EXPECT_EQ(application->getMetadata("Routing").getString().toStdString(), "Locked")
        << "a skipped entry stays in the program";
}

TEST_F(AudioApplicationTest, PrepareAndReleaseReachTheHooks)
{
    // Called directly, as no host is running here. The test application records what its hooks
    // receive.
    application->prepareToPlay(48000.0, 256);
    EXPECT_FLOAT_EQ(application->sampleRate, 48000.0f);
    EXPECT_EQ(application->blockSize, 256);
    // One report of output that is not finite must lead to exactly one reset.
    application->onNonFiniteOutput();
    EXPECT_EQ(application->resets, 1);
}

TEST_F(AudioApplicationTest, BlockClearsOutputChannelsWithoutInput)
{
    // One input and two outputs, so the second channel has no input behind it and would otherwise
    // carry whatever the buffer held before.
    application->setPlayConfigDetails(1, 2, 44100.0, 64);
    juce::AudioBuffer<float> buffer(2, 64);
    // Filled with a value other than zero, so that a channel which was not cleared can be told
    // from one that was.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 64; ++i)
            buffer.setSample(channel, i, 0.5f);
    juce::MidiBuffer midi;
    application->processBlock(buffer, midi);
    // Recorded by the test application while it handles the block, so it shows that the channel
    // was already clear at that point and not only afterwards.
    EXPECT_TRUE(application->sawClearedExtraOutput);
    EXPECT_FLOAT_EQ(buffer.getSample(0, 10), 0.5f) << "the input channel is the product's";
}

TEST_F(AudioApplicationTest, StrategyObjectsAreReplacedOnlyByNewOnes)
{
    ProgramBankPersistenceManager* installed = application->getProgramBankPersistenceManager();
    // A null pointer is ignored and the installed manager stays, so the application is not left
    // without one.
    application->setProgramBankPersistenceManager(nullptr);
    EXPECT_EQ(application->getProgramBankPersistenceManager(), installed);
    auto replacement = std::make_unique<JSONProgramBankPersistenceManager>();
    // Taken before the move, because the smart pointer is empty afterwards.
    ProgramBankPersistenceManager* raw = replacement.get();
    application->setProgramBankPersistenceManager(std::move(replacement));
    EXPECT_EQ(application->getProgramBankPersistenceManager(), raw);
}

} // namespace
} // namespace Vantor::juce_ext::testing
