/*
 * Loads the bank files of a folder into an aggregator, saves banks back under names derived from
 * the bank, and clears up temporaries of interrupted saves, all on real files in a temporary
 * folder. Loading skips a file it can't read, records it as a failure and carries on; the folder
 * remembers such failures and later refuses to save over them. Bank names become file names only
 * if they stay inside the folder. Temporaries are removed only when name, kind and age all fit.
 */
#include "app_framework/ProgramBankFolder.h"

#include "BankTestSupport.h"
#include "app_framework/JSONProgramBankPersistenceManager.h"
#include "app_framework/ProgramBankAggregator.h"
#include "core/FileSystemPlatform.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace Vantor;
using namespace Vantor::banktest;
using Names = std::vector<std::string>;

// Binary mode keeps line endings as they are, so two results can be compared byte for byte. A file
// that can't be opened gives an empty string.
std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class ProgramBankFolderTest : public ::testing::Test
{
protected:
    // Must come first: the folder below is initialised from its path, and members are built in
    // declaration order.
    Vantor::testing::TempFolder temp;
    ApplicationDescriptor application = toneApplication();
    Program defaults = toneTemplate();
    JSONProgramBankPersistenceManager manager;
    ProgramBankFolder folder{File(String(temp.path().string())), ".bank"};
    ProgramBankAggregator aggregator{&application};

    // The file name and the bank name are independent here, which lets a test tell which of the
    // two the loader goes by.
    void writeBank(const std::string& fileName, const char* bankName, const Names& programs)
    {
        ProgramBank bank(bankName, defaults, &application);
        for (const std::string& name : programs)
            bank.addProgram(toneProgram(name.c_str()), false);
        // A new bank starts with a template program at index 0. Removing it after the others were
        // added leaves exactly the listed ones.
        bank.removeProgram(0);
        // ASSERT_TRUE returns from the enclosing function, so this helper has to return void. A
        // failed save ends the helper, not the test that called it.
        ASSERT_TRUE(manager.save(File(String(temp.child(fileName))), bank).wasOk());
    }

    Names bankNames() const
    {
        Names names;
        for (int i = 0; i < aggregator.getNumProgramBanks(); ++i)
            names.push_back(aggregator.getProgramBank(i)->getName().toStdString());
        return names;
    }
};

TEST_F(ProgramBankFolderTest, LoadsBankFilesInNameOrderAndSkipsOtherEntries)
{
    writeBank("b.bank", "Bee", {"z", "Y", "x"});
    writeBank("A.bank", "Ay", {"One"});
    // The extension is compared with its case, so this file is passed over. The text file below
    // also holds a valid bank and is excluded by its name alone, and "sub.bank" is excluded for
    // being a directory.
    writeBank("C.BANK", "Sea", {"One"});
    writeBank("notes.txt", "Text", {"One"});
    std::filesystem::create_directory(temp.path() / "sub.bank");

    EXPECT_EQ(folder.loadProgramBanks(aggregator, defaults, &application, manager, nullptr), 2);
    EXPECT_EQ(bankNames(), (Names{"Ay", "Bee"}));
    EXPECT_EQ(aggregator.getCurrentProgramBankIndex(), 0);
    // Entries passed over for their name or kind are not failures.
    EXPECT_TRUE(folder.getFailures().empty());
    const ProgramBank& bee = *aggregator.getProgramBank(1);
    // Written as z, Y, x. The order ignores case; plain byte order would put Y before x.
    EXPECT_EQ(programNames(bee), (Names{"x", "Y", "z"}));
    // The first program written is the current one, although it now stands last.
    EXPECT_EQ(bee.getCurrentProgram()->getName().toStdString(), "z");
}

TEST_F(ProgramBankFolderTest, BanksOfEqualNamesIgnoringCaseReplaceEachOther)
{
    writeBank("1.bank", "Live", {"First"});
    writeBank("2.bank", "LIVE", {"Second"});
    // The result counts the files loaded, not the banks that remain: two files, one bank. Files
    // are taken in name order, so the content of "2.bank" wins.
    EXPECT_EQ(folder.loadProgramBanks(aggregator, defaults, &application, manager, nullptr), 2);
    EXPECT_EQ(bankNames(), Names{"LIVE"});
    EXPECT_EQ(programNames(*aggregator.getProgramBank(0)), Names{"Second"});
}

TEST_F(ProgramBankFolderTest, DamagedBanksAreReportedByNameSkippedAndNeverOverwritten)
{
    writeBank("A.bank", "Ay", {"One"});
    // Cut off in the middle of a key, so it does not parse. The unnamed stream closes at the end
    // of the statement, which puts the bytes on disk before the folder is read. The next file
    // parses, but belongs to another application.
    std::ofstream(temp.child("Broken.bank"), std::ios::binary) << R"({ "Name" : "Broken", "Appl)";
    std::ofstream(temp.child("Foreign.bank"), std::ios::binary)
        << R"({ "Name" : "Foreign", "Application" : { "Name" : "Other" } })";
    writeBank("Z.bank", "Zed", {"One"});
    // Taken before loading, so the comparison at the end covers both the load and the refused
    // save.
    const std::string brokenBytes = fileBytes(temp.child("Broken.bank"));

    EXPECT_EQ(folder.loadProgramBanks(aggregator, defaults, &application, manager, nullptr), 2);
    EXPECT_EQ(bankNames(), (Names{"Ay", "Zed"}));
    ASSERT_EQ(folder.getFailures().size(), 2u);
    EXPECT_EQ(folder.getFailures()[0].file.getFileName(true).toStdString(), "Broken.bank");
    EXPECT_TRUE(folder.getFailures()[0].result.failed());
    EXPECT_EQ(folder.getFailures()[1].file.getFileName(true).toStdString(), "Foreign.bank");
    EXPECT_EQ(folder.getFailures()[1].result.getMessage().toStdString(), "Application name doesn't match.");

    // Spelled in lower case while the damaged file is "Broken.bank". The refusal must still apply,
    // as on a file system that ignores case both names mean the same file.
    const ProgramBank replacement("broken", defaults, &application);
    const Result refused = folder.saveProgramBank(replacement, manager);
    EXPECT_TRUE(refused.failed());
    EXPECT_NE(refused.getMessage().toStdString().find("Broken.bank"), std::string::npos);
    EXPECT_EQ(fileBytes(temp.child("Broken.bank")), brokenBytes);

    // Damaged neighbours do not block the folder; a bank that loaded properly can still be saved.
    EXPECT_TRUE(folder.saveProgramBank(*aggregator.getProgramBank(0), manager).wasOk());
}

TEST_F(ProgramBankFolderTest, ANameThatNormalisesToAPathAboveIsNotLoaded)
{
    // A bank beside the banks folder, and in it an entry whose name's overlong bytes read "../Outside.bank".
    const std::filesystem::path banks = temp.path() / "Banks";
    std::filesystem::create_directory(banks);
    writeBank("Outside.bank", "Outside", {"One"});
    writeBank("Banks/Inside.bank", "Inside", {"One"});
    std::filesystem::copy_file(temp.path() / "Outside.bank", banks / "\xC0\xAE\xC0\xAE\xC0\xAFOutside.bank");

    ProgramBankFolder bankFolder(File(String(banks.string())), ".bank");
    // Had the odd entry led to the bank outside, the count would be 2 and "Outside" would be
    // listed.
    EXPECT_EQ(bankFolder.loadProgramBanks(aggregator, defaults, &application, manager, nullptr), 1);
    EXPECT_EQ(bankNames(), (Names{"Inside"}));
}

TEST_F(ProgramBankFolderTest, MissingFolderLoadsNothing)
{
    ProgramBankFolder missing(File(String(temp.child("none"))), ".bank");
    EXPECT_EQ(missing.loadProgramBanks(aggregator, defaults, &application, manager, nullptr), 0);
    EXPECT_EQ(aggregator.getNumProgramBanks(), 0);
    // Loading only looks; it must not create the folder it was asked to read.
    EXPECT_FALSE(std::filesystem::exists(temp.child("none")));
}

TEST_F(ProgramBankFolderTest, BankFileNamesStayInsideTheFolder)
{
    // Steps to a parent or the folder itself, separators of both kinds, a control character, an
    // empty name, and Windows device names in either case.
    const char* refused[] = {"../escape", "..",  ".",   "a/b",  "a\\b",       "tab\there",
                             "",          "CON", "nul", "lpt1", "/etc/passwd"};
    for (const char* name : refused) {
        // Preset to a known path, to show that a refused name leaves the output argument as it
        // was.
        File file(String(temp.child("unchanged")));
        EXPECT_TRUE(folder.getBankFile(name, file).failed()) << name;
        EXPECT_EQ(file.getPath().toStdString(), temp.child("unchanged")) << name;
        const ProgramBank bank(name, defaults, &application);
        EXPECT_TRUE(folder.saveProgramBank(bank, manager).failed()) << name;
    }
    File file;
    // Longer than the 255 bytes that common file systems allow for one name.
    EXPECT_TRUE(folder.getBankFile(String(std::string(300, 'n')), file).failed());
    EXPECT_TRUE(folder.getBankFile(String(), file).failed());

    // Near misses of the refused names: leading dots without a separator are no step upwards, and
    // "CONCERT" merely begins like a device name. Spaces, an ampersand and letters beyond ASCII
    // are fine too.
    const char* accepted[] = {"Live Set", "Crunch & Lead", "Ämp 2", "..hidden dots", "CONCERT"};
    for (const char* name : accepted) {
        ASSERT_TRUE(folder.getBankFile(name, file).wasOk()) << name;
        EXPECT_EQ(file.getPath().toStdString(), temp.child(std::string(name) + ".bank")) << name;
    }
    // Counts the entries of the folder. None of the refused saves left a file or a temporary
    // behind, and asking for a path creates nothing.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path()), {}), 0);
}

// Temporaries of interrupted saves ------------------------------------------------------------------------------

struct TemporaryRow
{
    const char* name;
    bool directory;
    // How far the last write time is set back. The test removes at 10 minutes, so 9 stays and 11
    // goes.
    int ageMinutes;
    // Whether the name alone has the form of a temporary; kind and age play no part in it.
    bool named;
    // Requires a matching name, a regular file and sufficient age together.
    bool removed;
};

// Test output names a row by its name.
void PrintTo(const TemporaryRow& row, std::ostream* os)
{
    *os << row.name;
}

// Each row runs in a fresh folder holding just its own entry, so the number removed is either 0 or
// 1.
class AbandonedTemporaryTest : public ProgramBankFolderTest, public ::testing::WithParamInterface<TemporaryRow>
{};

// Only what the writer itself would have named, for a bank file, and that is old enough to be nobody's save in
// progress goes; a name that differs in any part, a folder, or a young temporary stays.
TEST_P(AbandonedTemporaryTest, RemovesOnlyOldTemporariesOfBankFileSaves)
{
    const TemporaryRow& row = GetParam();
    const std::string path = temp.child(row.name);
    if (row.directory)
        ASSERT_TRUE(std::filesystem::create_directory(path));
    else
        std::ofstream(path) << "{ \"complete\" : true }";
    // Set after the entry is created, since creating and writing it stamps the current time.
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() -
                                               std::chrono::minutes(row.ageMinutes));
    EXPECT_EQ(folder.isBankFileTemporaryName(String(row.name)), row.named) << row.name;

    // Return value and disk are checked separately, so a removal that is counted but not carried
    // out would be noticed.
    EXPECT_EQ(folder.removeAbandonedTemporaries(std::chrono::minutes(10)), row.removed ? 1 : 0);
    EXPECT_EQ(std::filesystem::exists(path), !row.removed);
}

// The accepted form is a dot, the bank file name, a dot, sixteen lower-case hexadecimal digits and
// ".tmp". The first three rows fit and are old enough; the fourth is too young and the fifth is a
// directory. The others break the form in one place, for instance with 15 or 17 digits, a "g", a
// dash for the dot, another extension or an empty bank name.
INSTANTIATE_TEST_SUITE_P(Names, AbandonedTemporaryTest,
                         ::testing::Values(TemporaryRow{".Live.bank.0123456789abcdef.tmp", false, 11, true, true},
                                           TemporaryRow{".Live Set.bank.fedcba9876543210.tmp", false, 600, true, true},
                                           TemporaryRow{"..hidden.bank.0123456789abcdef.tmp", false, 11, true, true},
                                           TemporaryRow{".Live.bank.0123456789abcdef.tmp", false, 9, true, false},
                                           TemporaryRow{".Live.bank.0123456789abcdef.tmp", true, 60, true, false},
                                           TemporaryRow{"Live.bank.0123456789abcdef.tmp", false, 60, false, false},
                                           TemporaryRow{".Live.bank.0123456789ABCDEF.tmp", false, 60, false, false},
                                           TemporaryRow{".Live.bank.0123456789abcde.tmp", false, 60, false, false},
                                           TemporaryRow{".Live.bank.0123456789abcdefa.tmp", false, 60, false, false},
                                           TemporaryRow{".Live.bank.0123456789abcdeg.tmp", false, 60, false, false},
                                           TemporaryRow{".Live.bank.0123456789abcdef.tmp~", false, 60, false, false},
                                           TemporaryRow{".Live.bank-0123456789abcdef.tmp", false, 60, false, false},
                                           TemporaryRow{".Live.BANK.0123456789abcdef.tmp", false, 60, false, false},
                                           TemporaryRow{".Live.json.0123456789abcdef.tmp", false, 60, false, false},
                                           TemporaryRow{"..bank.0123456789abcdef.tmp", false, 60, false, false},
                                           TemporaryRow{".Live.bank", false, 60, false, false},
                                           TemporaryRow{"Live.bank", false, 60, false, false}),
                         [](const ::testing::TestParamInfo<TemporaryRow>& info) {
                             // Test names may hold only letters, digits and underscores, and they
                             // must be unique. The row names contain dots and spaces, and some
                             // repeat, so the index is used.
                             return "Row" + std::to_string(info.index);
                         });

// The name the real writer gives a temporary is one the folder recognises, and banks and other files beside it stay.
TEST_F(ProgramBankFolderTest, TheWritersOwnTemporaryIsRecognisedAndOnlyItGoes)
{
    writeBank("Live.bank", "Live", {"One"});
    std::ofstream(temp.child("notes.txt")) << "mine";
    platform::FileHandle handle = platform::invalidFileHandle;
    std::string temporary;
    // Returns 0 on success and hands back an open handle and the path of the new file.
    ASSERT_EQ(platform::createTemporarySibling(temp.child("Live.bank").c_str(), handle, temporary), 0);
    // Closed before anything else, so that the later removal does not depend on whether the
    // platform can delete an open file.
    ASSERT_EQ(platform::closeFile(handle), 0);
    EXPECT_TRUE(folder.isBankFileTemporaryName(String(std::filesystem::path(temporary).filename().string())))
        << temporary;

    EXPECT_EQ(folder.removeAbandonedTemporaries(std::chrono::minutes(10)), 0) << "a fresh temporary stays";
    // The bank and the notes are aged just like the temporary. Only their names can spare them
    // now, which is why exactly one removal is expected.
    for (const std::string& path : {temp.child("Live.bank"), temp.child("notes.txt"), temporary})
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    EXPECT_EQ(folder.removeAbandonedTemporaries(std::chrono::minutes(10)), 1);
    EXPECT_FALSE(std::filesystem::exists(temporary));
    EXPECT_TRUE(std::filesystem::exists(temp.child("Live.bank")));
    EXPECT_TRUE(std::filesystem::exists(temp.child("notes.txt")));
}

} // namespace
