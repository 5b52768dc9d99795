#include "services/exchange/MirrexLocalSecret.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

unsigned permissions(const fs::path& path)
{
    struct stat info
    {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
}

MirrexLocalSecret::Key keyOf(unsigned char fill)
{
    MirrexLocalSecret::Key key;
    key.fill(fill);
    return key;
}

TEST(MirrexLocalSecretTest, FirstUseStoresAnOwnerOnlyKeyThatLaterUsesRead)
{
    const Vantor::testing::TempFolder folder;
    const fs::path file = fs::path(folder.path()) / "nested" / ".qvkey";
    const auto first = MirrexLocalSecret::loadOrCreate(file);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(permissions(file), 0600u);
    EXPECT_EQ(readBytes(file).size(), 64u);
    EXPECT_EQ(MirrexLocalSecret::loadOrCreate(file), first);
    EXPECT_EQ(MirrexLocalSecret::parse(readBytes(file)), first);
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
}

struct KeyTextCase
{
    const char* name;
    std::string text;
    bool valid;
};

class MirrexLocalSecretParseTest : public ::testing::TestWithParam<KeyTextCase>
{};

TEST_P(MirrexLocalSecretParseTest, AcceptsOnlySixtyFourHexDigits)
{
    const KeyTextCase& c = GetParam();
    EXPECT_EQ(MirrexLocalSecret::parse(c.text).has_value(), c.valid);
}

INSTANTIATE_TEST_SUITE_P(Cases, MirrexLocalSecretParseTest,
                         ::testing::Values(KeyTextCase{"Plain", std::string(64, 'a'), true},
                                           KeyTextCase{"LineEnd", std::string(64, '0') + "\n", true},
                                           KeyTextCase{"UpperCase", std::string(64, 'F'), true},
                                           KeyTextCase{"Short", std::string(62, 'a'), false},
                                           KeyTextCase{"Long", std::string(66, 'a'), false},
                                           KeyTextCase{"NotHex", std::string(63, 'a') + "g", false},
                                           KeyTextCase{"TwoLineEnds", std::string(64, 'a') + "\n\n", false},
                                           KeyTextCase{"Empty", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MirrexLocalSecretTest, ParsedKeyHoldsTheDigitsBytes)
{
    const auto key = MirrexLocalSecret::parse("00ff10" + std::string(58, '0'));
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ((*key)[0], 0x00);
    EXPECT_EQ((*key)[1], 0xff);
    EXPECT_EQ((*key)[2], 0x10);
}

TEST(MirrexLocalSecretTest, MalformedFileGivesANewKey)
{
    const Vantor::testing::TempFolder folder;
    const fs::path file = fs::path(folder.path()) / ".qvkey";
    writeBytes(file, "not a key");
    const auto key = MirrexLocalSecret::loadOrCreate(file);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(MirrexLocalSecret::parse(readBytes(file)), key);
    EXPECT_EQ(permissions(file), 0600u);
}

TEST(MirrexLocalSecretTest, RacingProcessesAllReadTheWinnersKey)
{
    const Vantor::testing::TempFolder folder;
    const fs::path file = fs::path(folder.path()) / ".qvkey";
    std::vector<std::optional<MirrexLocalSecret::Key>> keys(8);
    std::vector<std::thread> threads;
    for (auto& key : keys)
        threads.emplace_back([&key, &file] { key = MirrexLocalSecret::loadOrCreate(file); });
    for (auto& thread : threads)
        thread.join();
    const auto stored = MirrexLocalSecret::parse(readBytes(file));
    ASSERT_TRUE(stored.has_value());
    for (const auto& key : keys)
        EXPECT_EQ(key, stored);
}

TEST(MirrexLocalSecretTest, FolderThatCannotBeMadeGivesNoKey)
{
    const Vantor::testing::TempFolder folder;
    writeBytes(fs::path(folder.path()) / "plain", "x");
    EXPECT_FALSE(MirrexLocalSecret::loadOrCreate(fs::path(folder.path()) / "plain" / ".qvkey").has_value());
}

TEST(MirrexStoredLoginTest, SealedTextOpensOnlyUnderItsKeyAndUnchanged)
{
    const std::string line = "token.part.three|player@example.com|1.0.4|player1|false";
    const auto sealed = sealStoredLogin(line, keyOf(7));
    ASSERT_TRUE(sealed.has_value());
    EXPECT_EQ(sealed->size(), 1 + 12 + line.size() + 16);
    EXPECT_EQ(static_cast<unsigned char>((*sealed)[0]), 1);
    EXPECT_EQ(sealed->find("player@example.com"), std::string::npos);
    EXPECT_EQ(sealed->find("token.part.three"), std::string::npos);
    EXPECT_EQ(openStoredLogin(*sealed, keyOf(7)), line);
    EXPECT_FALSE(openStoredLogin(*sealed, keyOf(8)).has_value());
    EXPECT_NE(sealStoredLogin(line, keyOf(7)), sealed) << "each seal draws a new nonce";
}

TEST(MirrexStoredLoginTest, AnyChangedByteOrOtherFormOpensNothing)
{
    const auto sealed = sealStoredLogin("a|b|c|d|true", keyOf(3));
    ASSERT_TRUE(sealed.has_value());
    for (std::size_t index = 0; index < sealed->size(); ++index) {
        std::string flipped = *sealed;
        flipped[index] = static_cast<char>(flipped[index] ^ 0x01);
        EXPECT_FALSE(openStoredLogin(flipped, keyOf(3)).has_value()) << "byte " << index;
    }
    EXPECT_FALSE(openStoredLogin(sealed->substr(0, sealed->size() - 1), keyOf(3)).has_value());
    EXPECT_FALSE(openStoredLogin("", keyOf(3)).has_value());
    EXPECT_FALSE(openStoredLogin(std::string(32, '\x10'), keyOf(3)).has_value()) << "16-byte blocks of old form";
    EXPECT_EQ(openStoredLogin(*sealStoredLogin("", keyOf(3)), keyOf(3)), "");
}

TEST(MirrexStoredLoginTest, AtomicWriteReplacesWholeAndOwnerOnly)
{
    const Vantor::testing::TempFolder folder;
    const fs::path file = fs::path(folder.path()) / "sub" / ".qv";
    ASSERT_TRUE(writeOwnerOnlyFileAtomically(file, "first"));
    ASSERT_TRUE(writeOwnerOnlyFileAtomically(file, "second"));
    EXPECT_EQ(readBytes(file), "second");
    EXPECT_EQ(permissions(file), 0600u);
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);

    fs::create_directories(fs::path(folder.path()) / "dir" / "inside");
    EXPECT_FALSE(writeOwnerOnlyFileAtomically(fs::path(folder.path()) / "dir", "x"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 2);
}

} // namespace
