#include "core/FileOutputStream.h"
#include "core/tests/FileTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace Vantor {
namespace {

using testing::fileBytes;
using testing::fileIn;
using testing::fileText;
using testing::TempFolder;
using testing::writeFileBytes;
using Bytes = std::vector<unsigned char>;

int entriesIn(const TempFolder& folder)
{
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path()))
        ++n;
    return n;
}

TEST(FileOutputStreamTest, AppendsUnlessErasedFirst)
{
    TempFolder folder;
    const std::string path = folder.child("ten.bin");
    writeFileBytes(path, "0123456789");
    {
        FileOutputStream out(File(String(path)), 16384);
        EXPECT_TRUE(out.getStatus().wasOk());
        EXPECT_EQ(out.getPosition(), 10);
        EXPECT_TRUE(out.write("abc", 3));
        EXPECT_EQ(out.getPosition(), 13);
    }
    EXPECT_EQ(fileText(path), "0123456789abc");
    {
        FileOutputStream out(File(String(path)), 16384);
        EXPECT_TRUE(out.eraseContents().wasOk());
        EXPECT_EQ(out.getPosition(), 0);
        EXPECT_TRUE(out.write("xyz", 3));
    }
    EXPECT_EQ(fileText(path), "xyz");
    EXPECT_EQ(entriesIn(folder), 1);
}

TEST(FileOutputStreamTest, BufferEmptiesBeforeItWouldFillAndLargeWritesGoStraightThrough)
{
    TempFolder folder;
    const std::string path = folder.child("buffered.bin");
    FileOutputStream out(File(String(path)), 8);
    EXPECT_TRUE(out.write(std::string(20, 'L').data(), 20));
    EXPECT_EQ(fileBytes(path).size(), 20u);
    EXPECT_TRUE(out.write("12345", 5));
    EXPECT_EQ(fileBytes(path).size(), 20u);
    EXPECT_TRUE(out.write("678", 3));
    EXPECT_EQ(fileBytes(path).size(), 25u);
    EXPECT_EQ(out.getPosition(), 28);
    EXPECT_TRUE(out.flush());
    EXPECT_EQ(fileText(path), std::string(20, 'L') + "12345678");

    FileOutputStream unbuffered(File(String(folder.child("direct.bin"))), 0);
    EXPECT_TRUE(unbuffered.write("ab", 2));
    EXPECT_EQ(fileText(folder.child("direct.bin")), "ab");
}

TEST(FileOutputStreamTest, SetPositionOverwritesAndTruncateCuts)
{
    TempFolder folder;
    const std::string path = folder.child("p.bin");
    FileOutputStream out(File(String(path)), 64);
    EXPECT_TRUE(out.write("abcdef", 6));
    EXPECT_TRUE(out.setPosition(2));
    EXPECT_EQ(out.getPosition(), 2);
    EXPECT_TRUE(out.write("XY", 2));
    EXPECT_TRUE(out.truncate().wasOk());
    EXPECT_TRUE(out.close());
    EXPECT_EQ(fileText(path), "abXY");
}

struct TextCase
{
    const char* name;
    const char* text;
    bool asUTF16;
    bool byteOrderMark;
    Bytes expected;
};

class WriteTextTest : public ::testing::TestWithParam<TextCase>
{};

TEST_P(WriteTextTest, WritesLineEndsAndEncoding)
{
    const auto& c = GetParam();
    TempFolder folder;
    const std::string path = folder.child("text.txt");
    {
        FileOutputStream out(File(String(path)), 16384);
        EXPECT_TRUE(out.writeText(String(c.text), c.asUTF16, c.byteOrderMark));
        EXPECT_TRUE(out.close());
    }
    EXPECT_EQ(fileBytes(path), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteTextTest,
    ::testing::Values(
        TextCase{"LoneLineFeedsBecomeCrLf", "a\nb\nc", false, false, {'a', '\r', '\n', 'b', '\r', '\n', 'c'}},
        TextCase{"CrLfStays", "a\r\nb", false, false, {'a', '\r', '\n', 'b'}},
        TextCase{"LoneCarriageReturnStays", "a\rb", false, false, {'a', '\r', 'b'}},
        TextCase{"LeadingLineFeed", "\n\n", false, false, {'\r', '\n', '\r', '\n'}},
        TextCase{"EmptyWritesNothing", "", false, false, {}},
        TextCase{"Utf8Unchanged", "\xC3\xA9\xF0\x9F\x98\x80", false, false, {0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80}},
        TextCase{"Utf16WithMark", "A\n", true, true, {0xFF, 0xFE, 0x41, 0x00, 0x0D, 0x00, 0x0A, 0x00}},
        TextCase{"Utf16CrLfNotDoubled", "A\r\n", true, false, {0x41, 0x00, 0x0D, 0x00, 0x0A, 0x00}},
        TextCase{"Utf16SurrogatePair", "\xF0\x9F\x98\x80", true, false, {0x3D, 0xD8, 0x00, 0xDE}},
        TextCase{"Utf16HighestCodePoint", "\xF4\x8F\xBF\xBF", true, false, {0xFF, 0xDB, 0xFF, 0xDF}},
        TextCase{"Utf16BasicPlane", "\xC3\xA9\xEF\xBF\xBD", true, false, {0xE9, 0x00, 0xFD, 0xFF}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileOutputStreamTest, CTextAndOperatorsPassThroughLineEndRule)
{
    TempFolder folder;
    const std::string path = folder.child("ops.txt");
    {
        FileOutputStream out(File(String(path)), 16384);
        EXPECT_TRUE(out.writeValue("x\ny"));
        out << "\n" << String("z\n") << 0.5;
    }
    EXPECT_EQ(fileText(path), "x\r\ny\r\nz\r\n0.500000");
}

TEST(FileOutputStreamTest, FailedOpenFailsEveryWrite)
{
    TempFolder folder;
    FileOutputStream out(fileIn(folder, "missing/folder/x.bank"), 16384);
    EXPECT_TRUE(out.getStatus().failed());
    EXPECT_EQ(out.getStatus().getMessage().toStdString(), std::strerror(ENOENT));
    EXPECT_FALSE(out.write("abc", 3));
    EXPECT_FALSE(out.writeString(String("text")));
    EXPECT_FALSE(out.flush());
    const Result truncated = out.truncate();
    EXPECT_TRUE(truncated.failed());
    EXPECT_EQ(truncated.getMessage().toStdString(), std::strerror(ENOENT));
    EXPECT_FALSE(out.close());
    EXPECT_FALSE(fileIn(folder, "missing").exists());

    FileOutputStream nothing{File(), 8};
    EXPECT_TRUE(nothing.getStatus().failed());
    EXPECT_FALSE(nothing.write("a", 1));
}

TEST(FileOutputStreamTest, FlushAndCloseReportWhatTheDeviceRefused)
{
    if (!File(String("/dev/full")).exists())
        GTEST_SKIP() << "no device that refuses writes";
    FileOutputStream out(File(String("/dev/full")), 64);
    ASSERT_TRUE(out.getStatus().wasOk());
    EXPECT_TRUE(out.write("buffered", 8));
    EXPECT_FALSE(out.flush());
    EXPECT_EQ(out.getStatus().getMessage().toStdString(), std::strerror(ENOSPC));
    EXPECT_TRUE(out.write("again", 5));
    EXPECT_FALSE(out.close());
    EXPECT_FALSE(out.close());
    EXPECT_FALSE(out.write("late", 4));
}

TEST(FileOutputStreamTest, ClosedStreamRefusesWrites)
{
    TempFolder folder;
    FileOutputStream out(fileIn(folder, "c.txt"), 8);
    EXPECT_TRUE(out.write("ab", 2));
    EXPECT_TRUE(out.close());
    EXPECT_TRUE(out.close());
    EXPECT_FALSE(out.write("cd", 2));
    EXPECT_EQ(fileText(folder.child("c.txt")), "ab");
}

TEST(FileOutputStreamTest, ReplaceKeepsOldContentsUntilCloseSucceeds)
{
    TempFolder folder;
    const std::string path = folder.child("bank.bank");
    writeFileBytes(path, "old bank");
    {
        FileOutputStream out(File(String(path)), 4, FileOutputStream::Mode::replace);
        ASSERT_TRUE(out.getStatus().wasOk());
        EXPECT_EQ(out.getPosition(), 0);
        EXPECT_TRUE(out.writeString(String("new\nbank")));
        EXPECT_TRUE(out.flush());
        EXPECT_EQ(fileText(path), "old bank");
        EXPECT_EQ(entriesIn(folder), 2);
        EXPECT_TRUE(out.close());
    }
    EXPECT_EQ(fileText(path), "new\r\nbank");
    EXPECT_EQ(entriesIn(folder), 1);

    FileOutputStream fresh(fileIn(folder, "fresh.bank"), 16, FileOutputStream::Mode::replace);
    EXPECT_TRUE(fresh.write("x", 1));
    EXPECT_TRUE(fresh.close());
    EXPECT_EQ(fileText(folder.child("fresh.bank")), "x");

    FileOutputStream nowhere(fileIn(folder, "no/such/folder.bank"), 16, FileOutputStream::Mode::replace);
    EXPECT_TRUE(nowhere.getStatus().failed());
    EXPECT_FALSE(nowhere.write("x", 1));
}

TEST(FileOutputStreamTest, ReplaceOverFolderFailsAndLeavesNoTemporaryFile)
{
    TempFolder folder;
    std::filesystem::create_directory(folder.path() / "taken");
    FileOutputStream out(fileIn(folder, "taken"), 16, FileOutputStream::Mode::replace);
    EXPECT_TRUE(out.write("x", 1));
    EXPECT_FALSE(out.close());
    EXPECT_TRUE(out.getStatus().failed());
    EXPECT_TRUE(fileIn(folder, "taken").isDirectory());
    EXPECT_EQ(entriesIn(folder), 1);
}

// Lowers the largest file size this process may write, as a full disk would refuse bytes past a point.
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

TEST(FileOutputStreamTest, WriteFailureDuringReplaceLeavesOldFileWhole)
{
    TempFolder folder;
    const std::string path = folder.child("bank.bank");
    const std::string old(100, 'o');
    writeFileBytes(path, old);
    Result status = Result::success();
    bool writeAnswer = true;
    bool closeAnswer = true;
    {
        const FileSizeLimit limit(64);
        FileOutputStream out(File(String(path)), 16);
        EXPECT_TRUE(out.eraseContents().wasOk());
        writeAnswer = out.write(std::string(200, 'n').data(), 200);
        closeAnswer = out.close();
        status = out.getStatus();
    }
    EXPECT_FALSE(writeAnswer);
    EXPECT_FALSE(closeAnswer);
    EXPECT_EQ(status.getMessage().toStdString(), std::strerror(EFBIG));
    EXPECT_EQ(fileText(path), old);
    EXPECT_EQ(entriesIn(folder), 1);
}

TEST(FileOutputStreamTest, CrashDuringReplaceLeavesOldFileWhole)
{
    TempFolder folder;
    const std::string path = folder.child("bank.bank");
    writeFileBytes(path, "old bank contents");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FileOutputStream out(File(String(path)), 16384);
        out.eraseContents();
        out.writeString(String("half of the new"));
        out.flush();
        _exit(0);
    }
    int waitStatus = 0;
    ASSERT_EQ(waitpid(child, &waitStatus, 0), child);
    ASSERT_TRUE(WIFEXITED(waitStatus));
    EXPECT_EQ(fileText(path), "old bank contents");
}

TEST(FileOutputStreamTest, EraseAfterWritingCutsInPlace)
{
    TempFolder folder;
    const std::string path = folder.child("log.txt");
    writeFileBytes(path, "old");
    FileOutputStream out(File(String(path)), 16);
    EXPECT_TRUE(out.write("abc", 3));
    EXPECT_TRUE(out.eraseContents().wasOk());
    EXPECT_EQ(fileBytes(path).size(), 0u);
    EXPECT_TRUE(out.write("d", 1));
    EXPECT_TRUE(out.close());
    EXPECT_EQ(fileText(path), "d");
}

} // namespace
} // namespace Vantor
