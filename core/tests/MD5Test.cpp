/*
 * Hashes known texts with md5, turns each digest into hex with toHexString and compares it with a
 * digest in lower-case hex. The tables of DigestCase rows all run through expectDigests, while the
 * last test also feeds toHexString a fixed digest, so a formatting error can be told from a
 * hashing error.
 */
#include "core/MD5.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct DigestCase
{
    std::string text;
    const char* hex;
};

// Takes the count separately because the array arrives as a plain pointer. A failed row prints its
// length as well, which tells the long runs of 'a' apart.
void expectDigests(const DigestCase* cases, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const Vantor::String hex = Vantor::toHexString(Vantor::md5(Vantor::String(cases[i].text)));
        EXPECT_EQ(hex.toStdString(), cases[i].hex) << cases[i].text.size() << " bytes: " << cases[i].text;
    }
}

TEST(MD5Test, MatchesTheReferenceTestSuite)
{
    const DigestCase cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {std::string("1234567890") + "1234567890" + "1234567890" + "1234567890" + "1234567890" + "1234567890" +
             "1234567890" + "1234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    expectDigests(cases, std::size(cases));
}

// Lengths around the block and padding boundaries, where the length field moves into a second block. Digests made
// with: head -c N /dev/zero | tr '\0' 'a' | md5sum
TEST(MD5Test, PadsCorrectlyAtBlockBoundaries)
{
    // Padding adds one byte and an eight-byte length, so 55 bytes just fill one 64-byte block (55
    // + 1 + 8) and 56 need a second. 119 and 120 are the same step between two blocks and three.
    const DigestCase cases[] = {
        {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
        {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
        {std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
        {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
        {std::string(65, 'a'), "c743a45e0d2e6a95cb859adae0248435"},
        {std::string(119, 'a'), "8a7bd0732ed6a28ce75f6dabc90e1613"},
        {std::string(120, 'a'), "5f61c0ccad4cac44c75ff505e1f1e537"},
    };
    expectDigests(cases, std::size(cases));
}

TEST(MD5Test, HashesUtf8BytesAndTreatsNullAsEmpty)
{
    // printf 'caf\xc3\xa9 \xe2\x82\xac' | md5sum
    const DigestCase cases[] = {{"caf\xc3\xa9 \xe2\x82\xac", "dbc9e678d340fe742ac6184cbd21a9ff"}};
    expectDigests(cases, std::size(cases));
    // A default-constructed String must hash like an empty one.
    EXPECT_EQ(Vantor::md5(Vantor::String()), Vantor::md5(Vantor::String("")));
}

TEST(MD5Test, HexTextHasTwoLowerCaseDigitsPerByteInOrder)
{
    // Bytes below 0x10 must keep their leading zero, 0x0a as "0a"; without it the text would be
    // shorter and later digits would shift.
    const Vantor::MD5Digest digest = {0x00, 0x01, 0x0a, 0x0f, 0x10, 0x1b, 0x2c, 0x3d,
                                      0x4e, 0x5f, 0x9a, 0xab, 0xbc, 0xcd, 0xf0, 0xff};
    EXPECT_EQ(Vantor::toHexString(digest).toStdString(), "00010a0f101b2c3d4e5f9aabbccdf0ff");

    const Vantor::String hex = Vantor::toHexString(Vantor::md5(Vantor::String("abc")));
    ASSERT_EQ(hex.length(), 32);
    for (char c : hex.toStdString())
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << c;
}

} // namespace
