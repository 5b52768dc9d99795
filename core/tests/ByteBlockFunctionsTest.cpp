#include "core/ByteBlockFunctions.h"
#include "core/tests/FileTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using Vantor::HeapBlock;
using Vantor::String;
using Vantor::testing::fileIn;
using Vantor::testing::fileText;
using Vantor::testing::TempFolder;
using Vantor::testing::writeFileBytes;

HeapBlock<unsigned char> blockOf(const std::string& bytes)
{
    HeapBlock<unsigned char> block(static_cast<int64_t>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(block.data(), bytes.data(), bytes.size());
    return block;
}

std::string bytesOf(const HeapBlock<unsigned char>& block)
{
    return block.size() > 0 ? std::string(reinterpret_cast<const char*>(block.data()), block.size()) : std::string();
}

TEST(ByteBlockFunctionsTest, WriteReplacesOrAppends)
{
    struct Case
    {
        const char* what;
        bool existing;
        bool replace;
        std::size_t expectedSize;
    };
    const Case cases[] = {
        {"replace over 100 bytes", true, true, 10},
        {"append to 100 bytes", true, false, 110},
        {"replace a missing file", false, true, 10},
        {"append to a missing file", false, false, 10},
    };
    const std::string old(100, 'o');
    const std::string fresh = std::string("new\0bytes!", 10);
    for (const Case& c : cases) {
        TempFolder folder;
        if (c.existing)
            writeFileBytes(folder.child("login.dat"), old);
        const Vantor::Result result = Vantor::writeBlockToFile(fileIn(folder, "login.dat"), blockOf(fresh), c.replace);
        EXPECT_TRUE(result.wasOk()) << c.what << ": " << result.getMessage().toStdString();
        const std::string written = fileText(folder.child("login.dat"));
        EXPECT_EQ(written.size(), c.expectedSize) << c.what;
        EXPECT_EQ(written.substr(written.size() - fresh.size()), fresh) << c.what;
    }
}

TEST(ByteBlockFunctionsTest, WriteIntoMissingFolderFailsNamingThePath)
{
    TempFolder folder;
    const Vantor::File missingFolder = fileIn(folder, "no/such/folder/login.dat");
    Vantor::Result result = Vantor::writeBlockToFile(missingFolder, blockOf("abc"), true);
    EXPECT_TRUE(result.failed());
    EXPECT_EQ(result.getMessage().toStdString(), "Error writing file: " + missingFolder.getPath().toStdString());

    result = Vantor::writeBlockToFile(missingFolder, HeapBlock<unsigned char>(), true);
    EXPECT_TRUE(result.failed()) << "an empty block cannot be written there either";
}

TEST(ByteBlockFunctionsTest, ReplacementThatCannotBeCompletedKeepsWhatWasThere)
{
    // A folder at the path cannot be replaced by a file, whoever runs the test.
    TempFolder folder;
    ASSERT_TRUE(fileIn(folder, "login.dat").createDirectory().wasOk());
    writeFileBytes(folder.child("login.dat/inside.txt"), "keep me");
    const Vantor::Result result = Vantor::writeBlockToFile(fileIn(folder, "login.dat"), blockOf("lost"), true);
    EXPECT_TRUE(result.failed());
    EXPECT_EQ(result.getMessage().toStdString(), "Error writing file: " + folder.child("login.dat"));
    EXPECT_EQ(fileText(folder.child("login.dat/inside.txt")), "keep me");
}

TEST(ByteBlockFunctionsTest, ReadGivesTheWholeFileOrNothing)
{
    TempFolder folder;
    writeFileBytes(folder.child("five.bin"), std::string("\x01\x00\x02\xff\x03", 5));
    HeapBlock<unsigned char> block = blockOf("previous contents that are longer");
    Vantor::readFileToBlock(fileIn(folder, "five.bin"), block);
    EXPECT_EQ(bytesOf(block), std::string("\x01\x00\x02\xff\x03", 5));

    Vantor::readFileToBlock(fileIn(folder, "missing.bin"), block);
    EXPECT_EQ(block.size(), 0);
    EXPECT_EQ(block.data(), nullptr);

    const std::string large(200000, 'L');
    writeFileBytes(folder.child("large.bin"), large);
    Vantor::readFileToBlock(fileIn(folder, "large.bin"), block);
    EXPECT_EQ(bytesOf(block), large);
}

TEST(ByteBlockFunctionsTest, TextAndBlocksConvertBothWays)
{
    struct Case
    {
        const char* text;
        int64_t bytes;
    };
    const Case cases[] = {{"", 0}, {"\xc3\xa9x", 3}, {"user\ttoken\n\xe2\x82\xac", 14}};
    for (const Case& c : cases) {
        HeapBlock<unsigned char> block = blockOf("junk");
        Vantor::stringToBlock(String(c.text), block);
        EXPECT_EQ(block.size(), c.bytes) << c.text;
        EXPECT_EQ(bytesOf(block), c.text);
        EXPECT_TRUE(Vantor::blockToString(block) == String(c.text)) << c.text;
    }
    EXPECT_TRUE(Vantor::blockToString(HeapBlock<unsigned char>()).isEmpty());
}

TEST(ByteBlockFunctionsTest, WrittenBlockReadsBackEqual)
{
    TempFolder folder;
    std::string bytes;
    for (int i = 0; i < 40000; ++i)
        bytes += static_cast<char>(i * 7);
    ASSERT_TRUE(Vantor::writeBlockToFile(fileIn(folder, "round.bin"), blockOf(bytes), true).wasOk());
    HeapBlock<unsigned char> back;
    Vantor::readFileToBlock(fileIn(folder, "round.bin"), back);
    EXPECT_EQ(bytesOf(back), bytes);
}

} // namespace
