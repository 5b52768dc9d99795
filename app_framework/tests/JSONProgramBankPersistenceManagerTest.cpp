#include "app_framework/JSONProgramBankPersistenceManager.h"

#include "BankTestSupport.h"
#include "app_framework/ProgramBank.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace Vantor;
using namespace Vantor::banktest;

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

int entriesIn(const Vantor::testing::TempFolder& folder)
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path()))
        ++count;
    return count;
}

// Lowers the largest file size this process may write, as a full disk refuses bytes past a point.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }

private:
    rlimit saved{};
    void (*previousHandler)(int) = nullptr;
};

class JSONProgramBankPersistenceManagerTest : public ::testing::Test
{
protected:
    Vantor::testing::TempFolder folder;
    ApplicationDescriptor application = toneApplication();
    Program defaults = toneTemplate();
    JSONProgramBankPersistenceManager manager;

    File file(const char* name) const { return File(String(folder.child(name))); }
    ProgramBank freshBank() const { return ProgramBank("Default", defaults, &application); }

    ProgramBank fullBank() const
    {
        ProgramBank bank("Gig \"Night\"\nTwo", defaults, &application);
        for (int i = 0; i < 100; ++i)
            bank.addProgram(toneProgram(("Program " + std::to_string(i)).c_str(), float(i) / 100.0f), false);
        bank.getMetadata().set("Notes", Variant("line one\nline two"));
        bank.setCurrentProgramIndex(7);
        return bank;
    }
};

TEST_F(JSONProgramBankPersistenceManagerTest, SaveThenLoadGivesTheSameBank)
{
    const ProgramBank original = fullBank();
    ASSERT_TRUE(manager.check(file("a.bank")).wasOk());
    const Result saved = manager.save(file("a.bank"), original);
    ASSERT_TRUE(saved.wasOk()) << saved.getMessage().toStdString();

    const std::string bytes = fileBytes(folder.child("a.bank"));
    EXPECT_EQ(bytes, bankText(original));
    EXPECT_EQ(bytes.find('\n'), std::string::npos);

    ProgramBank loaded = freshBank();
    ASSERT_TRUE(manager.load(file("a.bank"), loaded, nullptr).wasOk());
    EXPECT_EQ(bankText(loaded), bankText(original));
    EXPECT_EQ(loaded.getName().toStdString(), "Gig \"Night\"\nTwo");
    EXPECT_EQ(loaded.getCurrentProgramIndex(), 7);
    EXPECT_EQ(loaded.getNumPrograms(), 101);
    EXPECT_EQ(entriesIn(folder), 1);
}

TEST_F(JSONProgramBankPersistenceManagerTest, SavingOverALongerFileLeavesNothingOfIt)
{
    writeBytes(folder.child("a.bank"), std::string(200000, 'x'));
    ProgramBank bank("Short", defaults, &application);
    ASSERT_TRUE(manager.save(file("a.bank"), bank).wasOk());
    EXPECT_EQ(fileBytes(folder.child("a.bank")), bankText(bank));
}

TEST_F(JSONProgramBankPersistenceManagerTest, SaveIntoMissingFolderFailsAndCreatesNothing)
{
    const File target(String(folder.child("missing/a.bank")));
    const Result result = manager.save(target, freshBank());
    EXPECT_TRUE(result.failed());
    EXPECT_FALSE(result.getMessage().isEmpty());
    EXPECT_FALSE(std::filesystem::exists(folder.child("missing")));
}

TEST_F(JSONProgramBankPersistenceManagerTest, WriteFailingHalfwayLeavesTheOldFileWhole)
{
    const ProgramBank old("Old", defaults, &application);
    ASSERT_TRUE(manager.save(file("a.bank"), old).wasOk());
    const std::string oldBytes = fileBytes(folder.child("a.bank"));
    const ProgramBank bigger = fullBank();
    ASSERT_GT(bankText(bigger).size(), 20000u);

    for (const rlim_t limit : {rlim_t(100), rlim_t(16384), rlim_t(16385), rlim_t(20000)}) {
        Result result = Result::success();
        {
            const FileSizeLimit sizeLimit(limit);
            result = manager.save(file("a.bank"), bigger);
        }
        EXPECT_TRUE(result.failed()) << limit;
        EXPECT_EQ(fileBytes(folder.child("a.bank")), oldBytes) << limit;
        EXPECT_EQ(entriesIn(folder), 1) << limit;
    }
    ProgramBank loaded = freshBank();
    ASSERT_TRUE(manager.load(file("a.bank"), loaded, nullptr).wasOk());
    EXPECT_EQ(loaded.getName().toStdString(), "Old");
}

TEST_F(JSONProgramBankPersistenceManagerTest, LoadReportsTheReadersMessages)
{
    const std::string foreign = R"({ "Name" : "B", "Application" : { "Name" : "Other" }, "Programs" : [ ] })";
    const struct
    {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"empty.bank", "", "JSON root is not an Object."},
        {"blank.bank", "  \r\n ", "JSON root is not an Object."},
        {"bom.bank", "\xEF\xBB\xBF{ }", "Not a valid JSON root."},
        {"foreign.bank", foreign, "Application name doesn't match."},
        {"array.bank", "[ 1 ]", "JSON root is not an Object."},
        {"zero.bank", std::string("\0{ \"Name\" : \"B\" }", 17), "JSON root is not an Object."},
    };
    for (const auto& c : cases) {
        writeBytes(folder.child(c.name), c.bytes);
        ProgramBank bank = freshBank();
        EXPECT_EQ(manager.load(file(c.name), bank, nullptr).getMessage().toStdString(), c.message) << c.name;
    }
    ProgramBank bank = freshBank();
    EXPECT_EQ(manager.load(file("missing.bank"), bank, nullptr).getMessage().toStdString(),
              "JSON root is not an Object.");
    EXPECT_TRUE(manager.check(file("missing.bank")).wasOk());
}

TEST_F(JSONProgramBankPersistenceManagerTest, OutsideFilesAreBoundedInSizeAndDepth)
{
    std::string huge = bankObject("[ ]");
    huge.insert(huge.size() - 2, std::string(JSONProgramBankPersistenceManager::maxFileBytes, ' '));
    writeBytes(folder.child("huge.bank"), huge);
    ProgramBank bank = freshBank();
    EXPECT_EQ(manager.load(file("huge.bank"), bank, nullptr).getMessage().toStdString(), "Bank file too large.");
    EXPECT_EQ(bank.getName().toStdString(), "Default");

    const std::string deep = R"({ "Name" : "Deep", "Application" : { "Name" : "Tone" }, "Metadata" : { "k" : )" +
                             std::string(100000, '[') + std::string(100000, ']') + " } }";
    writeBytes(folder.child("deep.bank"), deep);
    const Result result = manager.load(file("deep.bank"), bank, nullptr);
    EXPECT_TRUE(result.failed());
    EXPECT_EQ(bank.getName().toStdString(), "Default");
}

} // namespace
