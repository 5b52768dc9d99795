/*
 * Checks how banks and their files are kept together: turning a name into a path, finding a file
 * whatever its letter case, writing, deleting, and reading a stored bank into one in memory. The
 * tests call ZelvikBankFiles or the editor's readStoredBank directly, without dialogs, and compare
 * the result with the presets in memory and the bytes on disk. Order matters for damaged files:
 * one that is there when restartWith makes the processor is recorded as a failure and protected
 * from then on, while one damaged later is met first by the read itself.
 */
#include "ui/editor/ZelvikBankFiles.h"
#include "ui/editor/tests/BankFileTestSupport.h"

#include "app_framework/ProgramBankAggregator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace BankFileTesting;

// Goes through c_str, so a text with an embedded null character would end there.
Vantor::String vs(const std::string& text)
{
    return Vantor::String(text.c_str());
}

// ---------------------------------------------------------------------------------------------------------------
// Reading a stored bank

/** What lies in the bank file of "Shared" when its stored content is read into a copy of the bank in memory
    (presets "A", "B"). */
enum class Stored
{
    // The file is rewritten with A, C and D after the processor has loaded A and B.
    otherPresets,
    missing,
    // The JSON is cut off in the middle of a key.
    damaged
};

struct ReadRow
{
    const char* name;
    Stored stored;
    // A and B stand for two cases: the target was left alone, or it was read from a file just
    // written from memory.
    std::vector<std::string> expectedTarget;
    // When true the call is meant to create the file, so its content is checked instead of
    // comparing bytes.
    bool fileWrittenFromMemory;
};

class ReadStoredBankTest : public BankFileTest, public ::testing::WithParamInterface<ReadRow>
{};

TEST_P(ReadStoredBankTest, LoadsTheFileOrLeavesTheTargetAsItWas)
{
    const ReadRow& row = GetParam();
    // The processor loads A and B here; the switch below then changes just the disk, so that
    // memory and file disagree.
    restartWith({makeBank("Shared", {"A", "B"})});
    std::string before;
    switch (row.stored) {
    case Stored::otherPresets:
        writeBankFile(makeBank("Shared", {"A", "C", "D"}));
        break;
    case Stored::missing:
        std::filesystem::remove(bankPath("Shared"));
        break;
    case Stored::damaged:
        writeBytes(bankPath("Shared"), "{\"Name\": \"Shared\", \"Progr");
        break;
    }
    // Taken after the switch, so it is the state the call meets. For the missing file it is empty
    // and not compared.
    before = fileBytes(bankPath("Shared"));

    Vantor::ProgramBank& memory = *banks().getProgramBank(banks().indexOfProgramBank(vs("Shared")));
    // A separate copy receives the stored presets, which lets the test see that the bank in memory
    // is left untouched.
    Vantor::ProgramBank target(memory);
    target.getCurrentProgram()->setModified();
    openEditor();
    const Vantor::Result result = editor->readStoredBank(memory, target);

    EXPECT_EQ(presetNames(target), row.expectedTarget);
    EXPECT_EQ(presetNames(memory), (std::vector<std::string>{"A", "B"}));
    if (row.fileWrittenFromMemory) {
        EXPECT_TRUE(result.wasOk()) << result.getMessage().toStdString();
        const auto stored = readBankFile("Shared");
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(presetNames(*stored), (std::vector<std::string>{"A", "B"}));
    } else {
        EXPECT_EQ(fileBytes(bankPath("Shared")), before);
    }
    // A missing file counts as success because it is first written from memory; of the three cases
    // the damaged one alone fails.
    EXPECT_EQ(result.wasOk(), row.stored == Stored::otherPresets || row.stored == Stored::missing);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadStoredBankTest,
    ::testing::Values(ReadRow{"StoredPresetsReplaceTheTargets", Stored::otherPresets, {"A", "C", "D"}, false},
                      ReadRow{"MissingFileIsWrittenFromMemoryFirst", Stored::missing, {"A", "B"}, true},
                      ReadRow{"DamagedFileLeavesTargetAndBytes", Stored::damaged, {"A", "B"}, false}),
    [](const ::testing::TestParamInfo<ReadRow>& info) { return std::string(info.param.name); });

// Source and target may be the same bank. The file holds B and C, so A is dropped, B stays and C
// arrives.
TEST_F(BankFileTest, ReadingIntoTheBankItselfReplacesItsUnsavedPresets)
{
    restartWith({makeBank("Shared", {"A", "B"})});
    writeBankFile(makeBank("Shared", {"B", "C"}));
    Vantor::ProgramBank& memory = *banks().getProgramBank(banks().indexOfProgramBank(vs("Shared")));
    openEditor();
    EXPECT_TRUE(editor->readStoredBank(memory, memory).wasOk());
    EXPECT_EQ(presetNames(memory), (std::vector<std::string>{"B", "C"}));
}

// ---------------------------------------------------------------------------------------------------------------
// Names and files

struct NameRow
{
    const char* name;
    std::string bankName;
    bool usable;
};

class BankFileNameTest : public BankFileTest, public ::testing::WithParamInterface<NameRow>
{};

TEST_P(BankFileNameTest, OnlySafeNamesGiveAFileDirectlyInTheFolder)
{
    const NameRow& row = GetParam();
    ZelvikBankFiles files(*application);
    // The path is handed back through this argument. Starting from a recognizable value shows that
    // a refused name does not touch it.
    Vantor::File file(vs("/unchanged"));
    const Vantor::Result named = files.getBankFile(vs(row.bankName), file);
    EXPECT_EQ(named.wasOk(), row.usable) << named.getMessage().toStdString();
    if (row.usable) {
        EXPECT_EQ(std::filesystem::path(file.getPath().toStdString()), bankPath(row.bankName));
    } else {
        EXPECT_EQ(file.getPath().toStdString(), "/unchanged");
        EXPECT_EQ(named.getMessage().toStdString().rfind("Program bank name not usable as a file name: ", 0), 0u);
        // Nothing may be written under a refused name either.
        EXPECT_TRUE(files.writeBank(makeBank(row.bankName, {"A"})).failed());
        // The fixture emptied the folder before the test, so an entry here would come from the
        // refused write.
        EXPECT_TRUE(folderListing().empty());
    }
}

// The rows have no platform condition: a backslash and a device name, which have a meaning on
// Windows, are refused everywhere.
INSTANTIATE_TEST_SUITE_P(Names, BankFileNameTest,
                         ::testing::Values(NameRow{"Plain", "Live", true}, NameRow{"InnerSpaces", "My Bank", true},
                                           NameRow{"Separator", "a/b", false}, NameRow{"Backslash", "a\\b", false},
                                           NameRow{"Parent", "..", false}, NameRow{"Dot", ".", false},
                                           NameRow{"DeviceName", "CON", false}, NameRow{"Tab", "x\ty", false},
                                           NameRow{"TooLong", std::string(300, 'a'), false}),
                         [](const ::testing::TestParamInfo<NameRow>& info) { return std::string(info.param.name); });

TEST_F(BankFileTest, AFileOfTheNameIsFoundIgnoringCase)
{
    // The bytes are no bank, and still the file must be found, since the name alone decides.
    writeBytes(bankPath("Live"), "anything");
    ZelvikBankFiles files(*application);
    EXPECT_TRUE(files.containsBankFile(vs("live")));
    EXPECT_TRUE(files.containsBankFile(vs("LIVE")));
    EXPECT_FALSE(files.containsBankFile(vs("Live2")));
    // An unusable name simply counts as not present instead of raising an error.
    EXPECT_FALSE(files.containsBankFile(vs("a/b")));
}

// ---------------------------------------------------------------------------------------------------------------
// Writing and deleting

TEST_F(BankFileTest, WritingCreatesTheMissingFolderAndAFailingManagerWritesNothing)
{
    ZelvikBankFiles files(*application);
    EXPECT_TRUE(files.writeBank(makeBank("Live", {"A", "B"})).wasOk());
    const auto stored = readBankFile("Live");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(presetNames(*stored), (std::vector<std::string>{"A", "B"}));

    // The processor takes over the manager, and the reference stays useful for switching the
    // failure on and reading the count.
    FailingSaveManager& manager = installFailingManager();
    manager.failSaves = true;
    const std::string before = fileBytes(bankPath("Live"));
    EXPECT_TRUE(ZelvikBankFiles(*application).writeBank(makeBank("Live", {"C"})).failed());
    EXPECT_TRUE(ZelvikBankFiles(*application).writeBank(makeBank("Other", {"C"})).failed());
    // Both writes got as far as save, so they failed there and not in a check of the name before
    // it.
    EXPECT_EQ(manager.numSaves, 2);
    EXPECT_EQ(fileBytes(bankPath("Live")), before);
    EXPECT_EQ(folderListing(), (std::vector<std::string>{"Live.bank"}));
}

TEST_F(BankFileTest, DeletingAMissingFileSucceedsAndAFolderThatHoldsEntriesStays)
{
    ZelvikBankFiles files(*application);
    // The wanted state, no file of that name, is already reached, so this is no error.
    EXPECT_TRUE(files.deleteBankFile(vs("Gone")).wasOk());

    // Live.bank becomes a folder with one entry, which must neither be deleted nor emptied.
    writeBytes(bankPath("Live") / "inside", "x");
    EXPECT_TRUE(files.deleteBankFile(vs("Live")).failed());
    EXPECT_TRUE(std::filesystem::exists(bankPath("Live") / "inside"));

    writeBankFile(makeBank("Plain", {"A"}));
    // An ordinary file still goes, so the failure above is due to the folder and not to the object
    // used.
    EXPECT_TRUE(files.deleteBankFile(vs("Plain")).wasOk());
    EXPECT_FALSE(std::filesystem::exists(bankPath("Plain")));
}

TEST_F(BankFileTest, AFileTheStartUpLoadCouldNotReadIsNeitherWrittenNorDeleted)
{
    const std::string damaged = "{\"Name\": \"Oskevar\", broken";
    restartWith({}, {{"Oskevar.bank", damaged}});
    const Vantor::ProgramBankFolder* folder = application->getProgramBankFolder();
    ASSERT_NE(folder, nullptr);
    // The load at start has to record the file, as the refusals below depend on it.
    ASSERT_EQ(folder->getFailures().size(), 1u);
    EXPECT_EQ(folder->getFailures()[0].file.getFileName(true).toStdString(), "Oskevar.bank");

    // The processor still offers its in-memory default bank of that name.
    ASSERT_EQ(banks().getNumProgramBanks(), 1);
    Vantor::ProgramBank& memory = *banks().getCurrentProgramBank();
    ASSERT_EQ(memory.getName().toStdString(), "Oskevar");

    // Made after restartWith, which replaces the processor that this object refers to.
    ZelvikBankFiles files(*application);
    const std::string refusal = "The bank file Oskevar.bank was not readable when loaded and is kept as it is; ";
    // All four calls have run before the first result is checked, as the list is built first. The
    // spellings OSKEVAR and oskevar show that the protection ignores letter case.
    for (const Vantor::Result& result : {files.writeBank(memory), files.deleteBankFile(vs("Oskevar")),
                                         files.deleteBankFile(vs("OSKEVAR")), files.checkNotDamaged(vs("oskevar"))}) {
        ASSERT_TRUE(result.failed());
        EXPECT_EQ(result.getMessage().toStdString().rfind(refusal, 0), 0u) << result.getMessage().toStdString();
    }
    Vantor::ProgramBank copy(memory);
    // Reading is refused as well, even though the target is just a copy.
    EXPECT_TRUE(files.readStoredBank(memory, copy).failed());
    EXPECT_EQ(fileBytes(bankPath("Oskevar")), damaged);
    // The refusal is tied to the damaged file's name and does not hold back other banks.
    EXPECT_TRUE(files.checkNotDamaged(vs("Other")).wasOk());
}

} // namespace
