#include "core/FileInputStream.h"
#include "core/tests/FileTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace Vantor {
namespace {

using testing::fileIn;
using testing::TempFolder;
using testing::writeFileBytes;

struct LineCase
{
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

class ReadNextLineTest : public ::testing::TestWithParam<LineCase>
{};

TEST_P(ReadNextLineTest, SplitsAtEveryLineEnd)
{
    const auto& c = GetParam();
    TempFolder folder;
    writeFileBytes(folder.child("lines.txt"), c.bytes);
    FileInputStream in(fileIn(folder, "lines.txt"));
    std::vector<std::string> lines;
    for (size_t i = 0; i < c.lines.size(); ++i)
        lines.push_back(in.readNextLine().toStdString());
    EXPECT_EQ(lines, c.lines);
    EXPECT_TRUE(in.isExhausted());
    EXPECT_EQ(in.readNextLine().toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadNextLineTest,
    ::testing::Values(LineCase{"LoneCarriageReturn", "a\rb", {"a", "b"}}, LineCase{"CrLf", "a\r\nb", {"a", "b"}},
                      LineCase{"LineFeeds", "a\nb\n", {"a", "b"}},
                      LineCase{"EmptyLinesKept", "\r\n\n\rx", {"", "", "", "x"}},
                      LineCase{"ZeroByteEndsLine", std::string("a\0b", 3), {"a", "b"}},
                      LineCase{"CarriageReturnAtEnd", "a\r", {"a"}},
                      LineCase{"LongLineGrows", std::string(5000, 'w') + "\nz", {std::string(5000, 'w'), "z"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileInputStreamTest, SetPositionClampsToTheFile)
{
    TempFolder folder;
    writeFileBytes(folder.child("d.bin"), "0123456789");
    FileInputStream in(fileIn(folder, "d.bin"));
    EXPECT_EQ(in.getTotalLength(), 10);
    EXPECT_TRUE(in.setPosition(4));
    EXPECT_EQ(in.readString(3).toStdString(), "456");
    EXPECT_TRUE(in.setPosition(-1));
    EXPECT_EQ(in.getPosition(), 0);
    EXPECT_EQ(in.readString(2).toStdString(), "01");
    EXPECT_TRUE(in.setPosition(99));
    EXPECT_EQ(in.getPosition(), 10);
    EXPECT_TRUE(in.isExhausted());
    char c = 0;
    EXPECT_EQ(in.read(&c, 1), 0);
    EXPECT_TRUE(in.setPosition(8));
    EXPECT_EQ(in.readEntireStreamAsString().toStdString(), "89");
}

TEST(FileInputStreamTest, MissingAndEmptyFilesReadAsEmptyText)
{
    TempFolder folder;
    FileInputStream missing(fileIn(folder, "missing.bank"));
    EXPECT_TRUE(missing.getStatus().failed());
    EXPECT_EQ(missing.getStatus().getMessage().toStdString(), std::strerror(ENOENT));
    EXPECT_EQ(missing.readEntireStreamAsString().toStdString(), "");
    EXPECT_EQ(missing.getTotalLength(), 0);

    writeFileBytes(folder.child("empty.bank"), "");
    FileInputStream empty(fileIn(folder, "empty.bank"));
    EXPECT_TRUE(empty.getStatus().wasOk());
    EXPECT_EQ(empty.readEntireStreamAsString().toStdString(), "");
    EXPECT_TRUE(empty.isUtf8());

    std::filesystem::create_directory(folder.path() / "dir");
    FileInputStream onFolder(fileIn(folder, "dir"));
    char c = 0;
    EXPECT_EQ(onFolder.read(&c, 1), 0);
}

TEST(FileInputStreamTest, ClosedStreamDeliversNothing)
{
    TempFolder folder;
    writeFileBytes(folder.child("t.txt"), "text");
    FileInputStream in(fileIn(folder, "t.txt"));
    in.close();
    EXPECT_EQ(in.getTotalLength(), 4);
    EXPECT_EQ(in.readEntireStreamAsString().toStdString(), "");
}

TEST(FileInputStreamTest, ReadIntoMemoryBlockAppendsInSteps)
{
    TempFolder folder;
    writeFileBytes(folder.child("b.bin"), "0123456789");
    FileInputStream in(fileIn(folder, "b.bin"));
    HeapBlock<char> block(2);
    block.data()[0] = 'A';
    block.data()[1] = 'B';
    EXPECT_FALSE(in.readIntoMemoryBlock(block, 0));
    EXPECT_EQ(block.size(), 2);
    EXPECT_TRUE(in.readIntoMemoryBlock(block, 3));
    EXPECT_EQ(std::string(block.data(), static_cast<size_t>(block.size())), "AB0123456789");
}

TEST(FileInputStreamTest, IsUtf8ChecksTheRestAndKeepsThePosition)
{
    TempFolder folder;
    writeFileBytes(folder.child("good.txt"), "ab\xC3\xA9");
    writeFileBytes(folder.child("bad.txt"), "ab\xC3");
    FileInputStream good(fileIn(folder, "good.txt"));
    EXPECT_TRUE(good.setPosition(1));
    EXPECT_TRUE(good.isUtf8());
    EXPECT_EQ(good.getPosition(), 1);
    EXPECT_EQ(good.readEntireStreamAsString().toStdString(), "b\xC3\xA9");
    FileInputStream bad(fileIn(folder, "bad.txt"));
    EXPECT_FALSE(bad.isUtf8());
    EXPECT_EQ(bad.getPosition(), 0);
}

TEST(FileInputStreamTest, ReadStringStopsAtZeroAndNormalises)
{
    TempFolder folder;
    writeFileBytes(folder.child("z.bin"), std::string("ab\0cd", 5));
    FileInputStream in(fileIn(folder, "z.bin"));
    EXPECT_EQ(in.readString(5).toStdString(), "ab");
    EXPECT_EQ(in.getPosition(), 5);
}

} // namespace
} // namespace Vantor
