/*
 * Checks UTF-8 validation, encoding, conversion and lower-casing against literal code units. The
 * validator reports malformed input, whereas the converters replace it with U+FFFD and carry on;
 * both let surrogates through in their three-byte form. The lower-case table is tested as data
 * too, first for its order and then by looking up every entry.
 */
#include "core/Utf.h"
#include "core/LowerCaseTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor {
namespace {

using Bytes = std::vector<unsigned char>;

struct ValidityCase
{
    const char* name;
    Bytes data;
    // How many bytes may be judged, which can be fewer than data holds: with 0, even a lone 0xFF
    // passes.
    int64_t maxBytes;
    // Decides what a NUL within the count means. When false, the NUL ends the walk and later bytes
    // are not judged, so 'a', 0, 0xFF passes. When true, no counted byte may follow it: "{}" and a
    // NUL pass with a count of 3, but a further 'x' with a count of 4 fails.
    bool mustReachEnd;
    bool expected;
};

class IsValidUtf8Test : public ::testing::TestWithParam<ValidityCase>
{};

TEST_P(IsValidUtf8Test, JudgesCountedBytes)
{
    const auto& c = GetParam();
    std::vector<char> data(c.data.begin(), c.data.end());
    // This terminator lies outside maxBytes in every case, so it never counts as part of the
    // judged data.
    data.push_back(0);
    EXPECT_EQ(isValidUtf8(data.data(), c.maxBytes, c.mustReachEnd), c.expected);
}

// The four-byte limits sit on either side of U+10FFFF: F4 8F BF BF decodes to exactly that, while
// F4 90 80 80 would give 0x110000. Overlong forms fail although their value is in range, as with
// E0 80 AF, which spells 0x2F in three bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, IsValidUtf8Test,
    ::testing::Values(ValidityCase{"LoneContinuation", {0x80}, 1, false, false},
                      ValidityCase{"SequenceBeyondCount", {0xF0, 0x9F, 0x98}, 3, false, false},
                      ValidityCase{"CompleteFourByte", {0xF0, 0x9F, 0x98, 0x80}, 4, false, true},
                      ValidityCase{"SixByteLead", {0xFC, 0x80, 0x80, 0x80, 0x80, 0x80}, 6, false, false},
                      ValidityCase{"AboveUnicode", {0xF4, 0x90, 0x80, 0x80}, 4, false, false},
                      ValidityCase{"HighestCodePoint", {0xF4, 0x8F, 0xBF, 0xBF}, 4, false, true},
                      ValidityCase{"OverlongRejected", {0xC0, 0x80}, 2, false, false},
                      ValidityCase{"OverlongThreeByteRejected", {0xE0, 0x80, 0xAF}, 3, false, false},
                      ValidityCase{"OverlongFourByteRejected", {0xF0, 0x8F, 0xBF, 0xBF}, 4, false, false},
                      ValidityCase{"FiveByteLeadRejected", {'1', 0xF8, 0x80, 0x80, 0x80, 0x80}, 6, false, false},
                      ValidityCase{"LeadAboveUnicodeRejected", {0xF5, 0x80, 0x80, 0x80}, 4, false, false},
                      ValidityCase{"SurrogateAccepted", {0xED, 0xA0, 0x80}, 3, false, true},
                      ValidityCase{"BadContinuation", {0xC3, 0x41}, 2, false, false},
                      ValidityCase{"NothingCounted", {0xFF}, 0, true, true},
                      ValidityCase{"NulEndsWalk", {'a', 0x00, 0xFF}, 3, false, true},
                      ValidityCase{"BytesAfterNulRejectedAtEnd", {'{', '}', 0x00, 'x'}, 4, true, false},
                      ValidityCase{"OnlyNulAfterTextAtEnd", {'{', '}', 0x00}, 3, true, true},
                      ValidityCase{"CountUsedUpAtEnd", {'a', 'b', 'c'}, 3, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UtfTest, EncodesShortestFormOrNothing)
{
    struct Case
    {
        char32_t codePoint;
        Bytes expected;
    };
    // The values straddle each change of length: 0x7F takes one byte and 0x80 two, 0x7FF two and
    // 0x800 three, 0xFFFF three and 0x10000 four.
    const Case cases[] = {{0x41, {0x41}},
                          {0x7F, {0x7F}},
                          {0x80, {0xC2, 0x80}},
                          {0x7FF, {0xDF, 0xBF}},
                          {0x800, {0xE0, 0xA0, 0x80}},
                          {0xD800, {0xED, 0xA0, 0x80}},
                          {0xFFFF, {0xEF, 0xBF, 0xBF}},
                          {0x10000, {0xF0, 0x90, 0x80, 0x80}},
                          {0x10FFFF, {0xF4, 0x8F, 0xBF, 0xBF}}};
    for (const auto& c : cases) {
        const auto block = encodeUtf8(c.codePoint, true);
        ASSERT_NE(block, nullptr);
        const auto* b = reinterpret_cast<const unsigned char*>(block.get());
        EXPECT_EQ(Bytes(b, b + c.expected.size()), c.expected) << std::hex << static_cast<uint32_t>(c.codePoint);
        EXPECT_EQ(b[c.expected.size()], 0);
    }
    // Past 0x10FFFF the encoder returns null and substitutes nothing, so its result needs a null
    // check.
    EXPECT_EQ(encodeUtf8(0x110000, true), nullptr);
    EXPECT_EQ(encodeUtf8(0xFFFFFFFF, false), nullptr);
}

TEST(UtfTest, ConvertsBetweenEncodings)
{
    // C0 and 80 are replaced one byte at a time, hence two U+FFFD. Had they been decoded to zero,
    // the string built from cps.get() would stop before the z.
    const auto cps = utf8ToUtf32("a\xC3\xA9\xF0\x9F\x98\x80\xC0\x80z");
    EXPECT_EQ(std::u32string(cps.get()), std::u32string(U"a\u00E9\U0001F600\uFFFD\uFFFDz"))
        << "an overlong zero is replaced and does not end the text";

    // Only 0x110000 becomes U+FFFD (EF BF BD); the surrogate 0xD800 is encoded as it stands, ED A0
    // 80. The final 0 ends the input.
    const char32_t withBad[] = {U'a', 0x110000, 0xD800, 0};
    EXPECT_EQ(std::string(utf32ToUtf8(withBad).get()), std::string("a\xEF\xBF\xBD\xED\xA0\x80"));

    // Code points above 0xFFFF need two UTF-16 units: 0x1F600 less 0x10000 is 0xF600, which splits
    // into D83D and DE00.
    const char32_t astral[] = {0x1F600, 0x10FFFF, U'x', 0};
    const auto units = utf32ToUtf16(astral);
    EXPECT_EQ(std::u16string(units.get()), std::u16string(u"\U0001F600\U0010FFFFx"));

    EXPECT_EQ(std::string(utf16ToUtf8(u"\U0001F600!").get()), std::string("\xF0\x9F\x98\x80!"));
    // Lower-casing can change the byte length: U+0130 shrinks from two bytes to a single i, while
    // in the next check two invalid bytes grow to six.
    EXPECT_EQ(std::string(utf8ToLowerCase("\xC3\x80Z\xC4\xB0").get()), std::string("\xC3\xA0zi"));
    EXPECT_EQ(std::string(utf8ToLowerCase("R\xF8\x80Z").get()), std::string("r\xEF\xBF\xBD\xEF\xBF\xBDz"))
        << "lower-casing covers the text after an invalid lead";
}

TEST(UtfTest, LowerCaseTableIsSortedAndEveryEntryIsFound)
{
    // The strict comparison rules out duplicate keys as well as wrong order.
    for (std::size_t i = 1; i < lowerCaseTableSize; ++i)
        ASSERT_LT(lowerCaseTable[i - 1].upper, lowerCaseTable[i].upper) << "entry " << i;
    for (const auto& entry : lowerCaseTable)
        EXPECT_EQ(toLowerCaseCodePoint(entry.upper), entry.lower) << std::hex << static_cast<uint32_t>(entry.upper);

    // 0xD7 lies among the accented Latin-1 capitals but is the multiplication sign, so a blanket
    // shift by 0x20 would wrongly change it. U+0400 and U+10400 do have lower-case partners in
    // Unicode, yet are expected back unchanged: the mapping covers less than full Unicode.
    const char32_t unchanged[] = {U'a', U'0', 0xD7, 0x189, 0x1A6, 0x218, 0x400, 0x1E9E, 0x1FBA, 0x2D00, 0x10400};
    for (const char32_t cp : unchanged)
        EXPECT_EQ(toLowerCaseCodePoint(cp), cp) << std::hex << static_cast<uint32_t>(cp);
}

} // namespace
} // namespace Vantor
