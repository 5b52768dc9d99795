/*
 * Checks AES encryption and decryption in ECB mode with padding, against known cipher texts and
 * against each other. Test data is written as hex: fromHex turns it into byte blocks, encrypt runs
 * the cipher, and toHex gives the result back as lowercase text, so 32 characters stand for one
 * 16-byte block. Because encryption adds padding, a test that wants one raw block looks at the
 * first 32 characters or cuts the cipher text down. Decryption is judged by its Result and by what
 * it leaves in the output block.
 */
#include "core/AES.h"
#include "core/tests/AESTestVectors.h"

#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

namespace {

using Vantor::AES;
using Bytes = Vantor::HeapBlock<unsigned char>;

// Two digits make one byte, so "0102030405" gives five bytes, and an odd last digit is dropped.
// std::stoi throws when it can convert nothing in a pair.
Bytes fromHex(const std::string& hex)
{
    Bytes block(static_cast<int64_t>(hex.size() / 2));
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        block.data()[i / 2] = static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return block;
}

std::string toHex(const Bytes& block)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (int64_t i = 0; i < block.size(); ++i) {
        text += digits[block.data()[i] >> 4];
        text += digits[block.data()[i] & 15];
    }
    return text;
}

Bytes repeated(int64_t count, unsigned char value)
{
    Bytes block(count);
    for (int64_t i = 0; i < count; ++i)
        block.data()[i] = value;
    return block;
}

std::string encrypt(const Bytes& plain, const Bytes& key)
{
    Bytes cipher;
    AES::encryptECB(plain, cipher, key);
    return toHex(cipher);
}

TEST(AESTest, FirstBlockMatchesPublishedAes128Examples)
{
    struct Case
    {
        const char* key;
        const char* plain;
        const char* cipher;
    };
    const Case cases[] = {
        {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734", "3925841d02dc09fbdc118597196a0b32"},
    };
    for (const Case& c : cases) {
        const std::string cipher = encrypt(fromHex(c.plain), fromHex(c.key));
        // A plain text of exactly 16 bytes gains a whole block of padding, giving 32 bytes or 64
        // characters. The published value covers only the first block.
        ASSERT_EQ(cipher.size(), 64u) << c.key;
        EXPECT_EQ(cipher.substr(0, 32), c.cipher) << c.key;
    }
}

TEST(AESTest, MatchesIndependentImplementationForEveryPaddingLengthAndKeyForm)
{
    for (const AESVector& v : opensslVectors) {
        const Bytes key = fromHex(v.keyHex);
        const Bytes plain = fromHex(v.plainHex);
        SCOPED_TRACE(std::string(v.keyHex) + " / " + std::to_string(plain.size()) + " bytes");
        EXPECT_EQ(encrypt(plain, key), v.cipherHex);

        // The output starts with three unrelated bytes, so decryption has to replace both the old
        // size and the old content.
        Bytes decrypted = repeated(3, 0xee);
        const Vantor::Result result = AES::decryptECB(fromHex(v.cipherHex), decrypted, key);
        EXPECT_TRUE(result.wasOk());
        EXPECT_EQ(toHex(decrypted), v.plainHex);
    }
}

TEST(AESTest, PaddingFillsUpToTheNextWholeBlock)
{
    const Bytes key = fromHex("000102030405060708090a0b0c0d0e0f");
    struct Case
    {
        int64_t plainSize;
        int64_t cipherSize;
    };
    // The size is (plainSize / 16 + 1) * 16: 15 gives 16, while 16 gives 32, because a plain text
    // that already fills its last block still needs padding to remove later.
    const Case cases[] = {{0, 16}, {1, 16}, {15, 16}, {16, 32}, {17, 32}, {47, 48}, {48, 64}};
    for (const Case& c : cases) {
        Bytes cipher;
        AES::encryptECB(repeated(c.plainSize, 0x41), cipher, key);
        EXPECT_EQ(cipher.size(), c.cipherSize) << c.plainSize;
    }

    // The empty input is one block of sixteen bytes of value 16.
    EXPECT_EQ(encrypt(Bytes(), key), encrypt(repeated(16, 16), key).substr(0, 32));
    // 15 bytes get a single padding byte of value 1.
    Bytes fifteenPadded = repeated(16, 0x41);
    fifteenPadded.data()[15] = 1;
    // The block padded by hand is itself 16 bytes long and gets another block of padding, so only
    // its first block can be compared.
    EXPECT_EQ(encrypt(repeated(15, 0x41), key), encrypt(fifteenPadded, key).substr(0, 32));
}

TEST(AESTest, EqualBlocksGiveEqualCipherBlocks)
{
    Bytes plain = repeated(32, 0x5a);
    const std::string cipher = encrypt(plain, fromHex("2b7e151628aed2a6abf7158809cf4f3c"));
    // 32 bytes plus a padding block make 48 bytes, or 96 characters. The third block enciphers the
    // padding, which is why it differs from the first two.
    ASSERT_EQ(cipher.size(), 96u);
    EXPECT_EQ(cipher.substr(0, 32), cipher.substr(32, 32));
    EXPECT_NE(cipher.substr(0, 32), cipher.substr(64, 32));
}

TEST(AESTest, ShortKeysAreZeroExtendedAndLongKeysCut)
{
    const Bytes plain = repeated(20, 7);
    const Bytes fiveBytes = fromHex("0102030405");
    const Bytes fiveBytesExtended = fromHex("01020304050000000000000000000000");
    EXPECT_EQ(encrypt(plain, fiveBytes), encrypt(plain, fiveBytesExtended));

    // The key has 32 bytes, yet only its first 16 count; a longer key does not select a longer AES
    // variant.
    const Bytes longKey = fromHex("000102030405060708090a0b0c0d0e0fffeeddccbbaa99887766554433221100");
    EXPECT_EQ(encrypt(plain, longKey), encrypt(plain, fromHex("000102030405060708090a0b0c0d0e0f")));
    EXPECT_EQ(encrypt(plain, Bytes()), encrypt(plain, repeated(16, 0)));
    // The equalities above would also hold if key bytes were ignored; this inequality shows that
    // they take part.
    EXPECT_NE(encrypt(plain, fiveBytes), encrypt(plain, repeated(16, 0)));
}

TEST(AESTest, EncryptsAndDecryptsInPlace)
{
    const Bytes key = fromHex("0102030405");
    Bytes block = fromHex("48656c6c6f2c20776f726c6421");
    // Taken before the in-place call, which overwrites the plain text and grows the block from 13
    // to 16 bytes.
    const std::string expected = encrypt(block, key);
    AES::encryptECB(block, block, key);
    EXPECT_EQ(toHex(block), expected);
    EXPECT_TRUE(AES::decryptECB(block, block, key).wasOk());
    EXPECT_EQ(toHex(block), "48656c6c6f2c20776f726c6421");
}

TEST(AESTest, RejectsInputThatIsNotAPaddedCipherText)
{
    const Bytes key = fromHex("000102030405060708090a0b0c0d0e0f");
    Bytes validCipher;
    AES::encryptECB(repeated(20, 1), validCipher, key);

    // Cipher texts of blocks whose deciphered last bytes are chosen: 0, 17, and a run that breaks off.
    auto cipherOfLastBlock = [&key](const char* lastBlockHex) {
        Bytes plain = fromHex(lastBlockHex);
        Bytes cipher;
        AES::encryptECB(plain, cipher, key);
        // Drops the padding block that encryption added, so the chosen plain bytes become the last
        // ones decryption sees and are read as padding.
        cipher.setSize(16);
        return cipher;
    };

    struct Case
    {
        const char* what;
        Bytes input;
    };
    Case cases[] = {
        {"empty", Bytes()},
        {"not whole blocks", repeated(17, 0)},
        {"one byte short", Bytes()},
        {"padding 0", cipherOfLastBlock("000102030405060708090a0b0c0d0e00")},
        {"padding 17", cipherOfLastBlock("000102030405060708090a0b0c0d0e11")},
        {"broken run", cipherOfLastBlock("000102030405060708090a0b04050404")},
    };
    // 20 bytes encrypt to 32, so this input has 31. It is sized before the copy so that data() has
    // room for those bytes.
    cases[2].input.setSize(validCipher.size() - 1);
    std::memcpy(cases[2].input.data(), validCipher.data(), static_cast<std::size_t>(cases[2].input.size()));

    for (Case& c : cases) {
        // Starts non-empty so that a size of 0 afterwards proves a failed decryption clears the
        // output.
        Bytes output = repeated(5, 9);
        const Vantor::Result result = AES::decryptECB(c.input, output, key);
        EXPECT_TRUE(result.failed()) << c.what;
        EXPECT_EQ(output.size(), 0) << c.what;
    }

    // A run of four 4s is well-formed padding, so the same block with "04040404" at the end is accepted.
    Bytes output;
    // The last byte, 4, announces four padding bytes, so 16 - 4 = 12 bytes remain. In the "broken
    // run" case the same count fails on the 05 inside the run.
    EXPECT_TRUE(AES::decryptECB(cipherOfLastBlock("000102030405060708090a0b04040404"), output, key).wasOk());
    EXPECT_EQ(toHex(output), "000102030405060708090a0b");
}

TEST(AESTest, WrongKeyNeverGivesMoreBytesThanTheInput)
{
    Bytes cipher;
    AES::encryptECB(repeated(40, 3), cipher, fromHex("0102030405"));
    int rejected = 0;
    for (int k = 0; k < 64; ++k) {
        Bytes output;
        const Vantor::Result result = AES::decryptECB(cipher, output, repeated(16, static_cast<unsigned char>(k)));
        EXPECT_LE(output.size(), cipher.size());
        if (result.failed()) {
            EXPECT_EQ(output.size(), 0);
            ++rejected;
        }
    }
    // A random last byte is valid padding about once in 256 tries (value 1), so nearly every wrong key is caught.
    EXPECT_GE(rejected, 60);
}

} // namespace
