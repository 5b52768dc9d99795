/*
 * Writes through MemoryOutputStream into a HeapBlock that the test owns, then reads the block
 * directly to see what arrived. The block is declared before the stream that refers to it, so it
 * outlives that stream. The first tests cover position and growth, the later ones the output
 * inherited from OutputStream: writeValue stores raw bytes, while operator<< produces readable
 * text.
 */
#include "core/MemoryOutputStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace Vantor {
namespace {

using Bytes = std::vector<unsigned char>;

Bytes bytesOf(const HeapBlock<unsigned char>& block)
{
    return Bytes(block.data(), block.data() + block.size());
}

std::string textOf(const HeapBlock<unsigned char>& block)
{
    return std::string(block.data(), block.data() + block.size());
}

TEST(MemoryOutputStreamTest, GrowsAndOverwritesAtThePosition)
{
    HeapBlock<unsigned char> block;
    MemoryOutputStream out(block);
    EXPECT_TRUE(out.write("abcd", 4));
    EXPECT_TRUE(out.write("ef", 2));
    EXPECT_EQ(textOf(block), "abcdef");
    EXPECT_EQ(out.getPosition(), 6);
    // Writing at 1 replaces 'b' and moves the position to 2. The rejected -1 below must leave it
    // there.
    EXPECT_TRUE(out.setPosition(1));
    EXPECT_TRUE(out.write("X", 1));
    EXPECT_EQ(textOf(block), "aXcdef");
    EXPECT_FALSE(out.setPosition(-1));
    EXPECT_EQ(out.getPosition(), 2);
    // The position may lie past the six bytes present. Once 'Z' is written at 8 the block has nine
    // bytes, and the skipped bytes 6 and 7 read as zero.
    EXPECT_TRUE(out.setPosition(8));
    EXPECT_TRUE(out.write("Z", 1));
    EXPECT_EQ(bytesOf(block), (Bytes{'a', 'X', 'c', 'd', 'e', 'f', 0, 0, 'Z'}));
    EXPECT_TRUE(out.flush());
    EXPECT_TRUE(out.close());
    EXPECT_TRUE(out.getStatus().wasOk());
}

TEST(MemoryOutputStreamTest, KeepsTheCallersContentsAndStartsAtZero)
{
    HeapBlock<unsigned char> block(4);
    std::memcpy(block.data(), "wxyz", 4);
    MemoryOutputStream out(block);
    EXPECT_EQ(out.getPosition(), 0);
    // The write replaces one byte and keeps the rest: existing contents are neither cleared nor
    // appended to.
    EXPECT_TRUE(out.write("A", 1));
    EXPECT_EQ(textOf(block), "Axyz");
}

TEST(OutputStreamTest, TypedWritersAreLittleEndianBytes)
{
    HeapBlock<unsigned char> block;
    MemoryOutputStream out(block);
    // The lowest byte comes first, so -2 as int16_t is FE FF. The bool takes one byte, the wide
    // character two, and 1.0f its four bytes 00 00 80 3F. Text goes out without a terminator and
    // with its line feed unchanged.
    EXPECT_TRUE(out.writeValue(int32_t(1)));
    EXPECT_TRUE(out.writeValue(int16_t(-2)));
    EXPECT_TRUE(out.writeValue(uint64_t(0x0102030405060708ULL)));
    EXPECT_TRUE(out.writeValue(true));
    EXPECT_TRUE(out.writeValue(L'A'));
    EXPECT_TRUE(out.writeValue(1.0f));
    EXPECT_TRUE(out.writeValue("a\nb"));
    EXPECT_EQ(bytesOf(block), (Bytes{0x01, 0x00, 0x00, 0x00, 0xFE, 0xFF, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03,
                                     0x02, 0x01, 0x01, 0x41, 0x00, 0x00, 0x00, 0x80, 0x3F, 'a',  '\n', 'b'}));
}

struct FormatCase
{
    // Becomes part of the test's name, so it must be unique in the table and keep to letters and
    // digits.
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*write)(OutputStream&);
    const char* expected;
};

class OutputStreamFormatTest : public ::testing::TestWithParam<FormatCase>
{};

TEST_P(OutputStreamFormatTest, FormatsAsText)
{
    HeapBlock<unsigned char> block;
    MemoryOutputStream out(block);
    GetParam().write(out);
    EXPECT_EQ(textOf(block), GetParam().expected);
}

// Floating-point values get six decimals. A wide character prints as its number, whereas a char is
// taken as a code point and written in UTF-8, 0xE9 as C3 A9. Unlike writeValue, operator<< expands
// "\n" to "\r\n".
INSTANTIATE_TEST_SUITE_P(
    Values, OutputStreamFormatTest,
    ::testing::Values(
        FormatCase{"Double", [](OutputStream& s) { s << 0.5; }, "0.500000"},
        FormatCase{"FloatWidened", [](OutputStream& s) { s << -1.25f; }, "-1.250000"},
        FormatCase{"BoolTrue", [](OutputStream& s) { s << true; }, "true"},
        FormatCase{"BoolFalse", [](OutputStream& s) { s << false; }, "false"},
        FormatCase{"LargestUint64", [](OutputStream& s) { s << std::numeric_limits<uint64_t>::max(); },
                   "18446744073709551615"},
        FormatCase{"SmallestInt64", [](OutputStream& s) { s << std::numeric_limits<int64_t>::min(); },
                   "-9223372036854775808"},
        FormatCase{"Int32", [](OutputStream& s) { s << int32_t(-42); }, "-42"},
        FormatCase{"Uint32", [](OutputStream& s) { s << uint32_t(4000000000u); }, "4000000000"},
        FormatCase{"Int16", [](OutputStream& s) { s << int16_t(-300); }, "-300"},
        FormatCase{"Uint16", [](OutputStream& s) { s << uint16_t(65535); }, "65535"},
        FormatCase{"WideCharAsNumber", [](OutputStream& s) { s << L'A'; }, "65"},
        FormatCase{"CharAsLatin1CodePoint", [](OutputStream& s) { s << static_cast<char>(0xE9); }, "\xC3\xA9"},
        FormatCase{"UnsignedCharAsCodePoint", [](OutputStream& s) { s << static_cast<unsigned char>('q'); }, "q"},
        FormatCase{"ChainedTextGetsCrLf", [](OutputStream& s) { s << "a\n"
                                                                  << String("b"); }, "a\r\nb"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace Vantor
