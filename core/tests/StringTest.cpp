/*
 * Checks String from construction to comparison, with most inputs holding multi-byte UTF-8 so that
 * byte positions and code point positions differ. Ordinary text is normalised when a String is
 * made, while the constructor taking a byte range keeps its input unchanged; later tests use that
 * to feed invalid bytes into searching, hashing and case conversion. Null and empty are kept apart
 * throughout. Comparing character pointers shows where a result shares the source text instead of
 * copying it.
 */
#include "core/String.h"
#include "core/Utf.h"
#include "core/tests/StringTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <locale>
#include <string>
#include <vector>

namespace Vantor {
namespace {

using testing::bytesOf;
using testing::raw;
using Bytes = std::vector<unsigned char>;

// Byte lists avoid a trap of string literals, where a letter such as 'b' after a hex escape would
// be read as another hex digit. expectedLength counts code points, not bytes.
struct NormalisationCase
{
    const char* name;
    Bytes input;
    Bytes expected;
    int64_t expectedLength;
};

class StringNormalisationTest : public ::testing::TestWithParam<NormalisationCase>
{};

TEST_P(StringNormalisationTest, StoresShortestFormWithCodePointLength)
{
    const auto& c = GetParam();
    const String s(raw(c.input).c_str());
    EXPECT_FALSE(s.isNull());
    EXPECT_EQ(bytesOf(s), c.expected);
    EXPECT_EQ(s.length(), c.expectedLength);
    EXPECT_EQ(s.getNumBytes(false), static_cast<int64_t>(c.expected.size()));
    EXPECT_EQ(s.getNumBytes(true), static_cast<int64_t>(c.expected.size()) + 1);

    // Validation and normalisation follow one rule: bytes are valid exactly when normalising keeps them.
    const std::string bytes = raw(c.input);
    EXPECT_EQ(isValidUtf8(bytes.c_str(), static_cast<int64_t>(bytes.size()), false), c.expected == c.input);
}

// EF BF BD is the replacement character U+FFFD. A sequence broken off midway gives one replacement
// and keeps the byte that broke it: E2 82 41 becomes U+FFFD and 'A'. Overlong forms, values above
// U+10FFFF and five-byte forms give one replacement per byte, so C0 80 41 has length 3. Encoded
// surrogates such as ED A0 80 are kept, although strict UTF-8 rejects them.
INSTANTIATE_TEST_SUITE_P(
    Cases, StringNormalisationTest,
    ::testing::Values(
        NormalisationCase{"Ascii", {'a', 'b', 'c'}, {'a', 'b', 'c'}, 3},
        NormalisationCase{"TwoByteKept", {'h', 0xC3, 0xA9, 'l', 'l', 'o'}, {'h', 0xC3, 0xA9, 'l', 'l', 'o'}, 5},
        NormalisationCase{"FourByteKept", {0xF0, 0x9F, 0x98, 0x80}, {0xF0, 0x9F, 0x98, 0x80}, 1},
        NormalisationCase{"BrokenSequenceKeepsTheByteThatBrokeIt", {0xC3, 0x41}, {0xEF, 0xBF, 0xBD, 0x41}, 2},
        NormalisationCase{"BrokenThreeByteIsOneReplacement", {0xE2, 0x82, 0x41, 0x42}, {0xEF, 0xBF, 0xBD, 'A', 'B'}, 3},
        NormalisationCase{"InvalidLeadReplaced", {'a', 0xF8, 'b'}, {'a', 0xEF, 0xBF, 0xBD, 'b'}, 3},
        NormalisationCase{"SixByteLeadReplaced", {'a', 0xFC, 'b'}, {'a', 0xEF, 0xBF, 0xBD, 'b'}, 3},
        NormalisationCase{"LoneContinuationReplaced", {0x80}, {0xEF, 0xBF, 0xBD}, 1},
        NormalisationCase{
            "OverlongZeroDoesNotEndText", {0xC0, 0x80, 0x41}, {0xEF, 0xBF, 0xBD, 0xEF, 0xBF, 0xBD, 'A'}, 3},
        NormalisationCase{"OverlongSlashIsNoSlash",
                          {0xC0, 0xAE, 0xC0, 0xAF, 'x'},
                          {0xEF, 0xBF, 0xBD, 0xEF, 0xBF, 0xBD, 0xEF, 0xBF, 0xBD, 0xEF, 0xBF, 0xBD, 'x'},
                          5},
        NormalisationCase{"OverlongThreeByteReplacedBytewise",
                          {0xE0, 0x81, 0x82},
                          {0xEF, 0xBF, 0xBD, 0xEF, 0xBF, 0xBD, 0xEF, 0xBF, 0xBD},
                          3},
        NormalisationCase{"SurrogateEncodedLikeAnyOther", {0xED, 0xA0, 0x80}, {0xED, 0xA0, 0x80}, 1},
        NormalisationCase{"AboveUnicodeReplacedBytewise",
                          {0xF4, 0x90, 0x80, 0x80, 'x'},
                          {0xEF, 0xBF, 0xBD, 0xEF, 0xBF, 0xBD, 0xEF, 0xBF, 0xBD, 0xEF, 0xBF, 0xBD, 'x'},
                          5},
        NormalisationCase{
            "FiveByteFormAfterText",
            {'0', '1', 0xF8, 0x80, 0x80, 0x80, 0x80},
            {'0', '1', 0xEF, 0xBF, 0xBD, 0xEF, 0xBF, 0xBD, 0xEF, 0xBF, 0xBD, 0xEF, 0xBF, 0xBD, 0xEF, 0xBF, 0xBD},
            7},
        NormalisationCase{
            "TwoBytesOfOneReplacedOnce", {0xD2, 0x87, 0x87, 0x77}, {0xD2, 0x87, 0xEF, 0xBF, 0xBD, 'w'}, 3},
        NormalisationCase{"SequenceCutByTerminator", {'a', 0xE2, 0x82}, {'a', 0xEF, 0xBF, 0xBD}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Both report isEmpty, so only isNull or the raw pointer tells them apart.
TEST(StringTest, NullAndEmptyDiffer)
{
    const String null;
    const String empty("");
    EXPECT_TRUE(null.isNull());
    EXPECT_TRUE(null.isEmpty());
    EXPECT_TRUE(null.isNullOrEmpty());
    EXPECT_EQ(null.toRawUTF8(), nullptr);
    EXPECT_EQ(null.length(), 0);

    EXPECT_FALSE(empty.isNull());
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(empty.isNullOrEmpty());
    ASSERT_NE(empty.toRawUTF8(), nullptr);
    EXPECT_STREQ(empty.toRawUTF8(), "");

    // A null String equals nothing, not even another null, so comparing with String() can't
    // replace isNull.
    EXPECT_FALSE(null == String());
    EXPECT_FALSE(null == empty);
    EXPECT_TRUE(empty == String::empty);
    EXPECT_TRUE(String::null.isNull());
    EXPECT_FALSE(String::empty.isNull());
    EXPECT_TRUE(String(static_cast<const char*>(nullptr)).isNull());
    EXPECT_TRUE(String(static_cast<const char16_t*>(nullptr)).isNull());
}

TEST(StringTest, NullStringIsSafeWhereverItIsUsed)
{
    const String null;
    const String a("a");
    EXPECT_EQ(null.hashCode(), 0);
    EXPECT_EQ(null.indexOf(a), -1);
    EXPECT_EQ(null.lastIndexOf(a), -1);
    EXPECT_EQ(a.lastIndexOf(null), -1);
    EXPECT_EQ(null.charAt(0), 0u);
    EXPECT_TRUE(null.trim(a).isNull());
    EXPECT_TRUE(null.substring(1).isNull());
    EXPECT_TRUE(null.toLowerCase().isNull());
    // concatenate treats null as nothing to add, whereas operator+ below writes the text "<null>"
    // for it.
    EXPECT_EQ(null.concatenate(a), a);
    EXPECT_EQ(null.getIntValue(), 0);
    EXPECT_EQ(null.toStdString(), "");
    EXPECT_EQ((a + null), String("a<null>"));
    EXPECT_FALSE(null.equalsIgnoreCase(null));
    EXPECT_FALSE(a.equalsIgnoreCase(null));
    // A null String still gives a readable UTF-16 buffer holding just the terminator.
    EXPECT_EQ(null.toUTF16()[0], u'\0');
}

TEST(StringTest, CopiesShareTextAndCountReferences)
{
    String a("shared");
    ASSERT_EQ(a.getCharPointer()->getReferenceCount(), 1);
    {
        const String b(a);
        String c;
        c = b;
        EXPECT_EQ(b.getCharPointer(), a.getCharPointer());
        EXPECT_EQ(c.getCharPointer(), a.getCharPointer());
        // The three holders are a, b and c; b and c end with the block, which brings the count
        // back to 1.
        EXPECT_EQ(a.getCharPointer()->getReferenceCount(), 3);
        EXPECT_EQ(c.length(), 6);
    }
    EXPECT_EQ(a.getCharPointer()->getReferenceCount(), 1);

    // Self-assignment must leave the count at 1; dropping the only reference first would free the
    // text.
    a = a;
    EXPECT_EQ(a.getCharPointer()->getReferenceCount(), 1);
    EXPECT_EQ(a, String("shared"));

    String moved(std::move(a));
    // Moving hands the reference over, so the count stays 1 and the source becomes null rather
    // than empty.
    EXPECT_TRUE(a.isNull());
    EXPECT_EQ(moved.getCharPointer()->getReferenceCount(), 1);

    String other("other");
    other = moved;
    EXPECT_EQ(moved.getCharPointer()->getReferenceCount(), 2);
}

TEST(StringTest, ConstructsFromCodePointsBytesAndRawBuffers)
{
    EXPECT_EQ(bytesOf(String(char32_t{0xE9})), (Bytes{0xC3, 0xA9}));
    EXPECT_EQ(bytesOf(String(char32_t{0x1F600})), (Bytes{0xF0, 0x9F, 0x98, 0x80}));
    // One past the last Unicode code point becomes U+FFFD, while code point 0 gives an empty text
    // because it would be the terminator.
    EXPECT_EQ(bytesOf(String(char32_t{0x110000})), (Bytes{0xEF, 0xBF, 0xBD}));
    EXPECT_EQ(String(char32_t{0}), String::empty);
    EXPECT_EQ(String(char32_t{0x1F600}).length(), 1);
    // A single char is read as a code point from 0 to 255, so E9 becomes the two bytes of U+00E9
    // and is not treated as broken UTF-8.
    EXPECT_EQ(bytesOf(String(static_cast<char>(0xE9))), (Bytes{0xC3, 0xA9}));
    EXPECT_EQ(String('A'), String("A"));

    // The numbers are a start byte and an end byte that is not included: 2 to 5 of "xxabcyy" is
    // "abc". A terminator inside the range ends the text early, and an end before the start gives
    // an empty text.
    EXPECT_EQ(String("xxabcyy", 2, 5), String("abc"));
    EXPECT_EQ(String("ab\0cd", 0, 5), String("ab"));
    EXPECT_EQ(String("abc", 2, 1), String::empty);
    const String rawBytes("\xC3\x41", 0, 2);
    EXPECT_EQ(bytesOf(rawBytes), (Bytes{0xC3, 0x41})) << "a raw buffer is copied unchanged";
    EXPECT_EQ(rawBytes.length(), 2) << "the broken lead and the letter count as one code point each";

    EXPECT_EQ(String(std::string("h\xC3\xA9")).length(), 2);
    EXPECT_EQ(String(reinterpret_cast<const void*>(0x1234)), String("0x0000000000001234"));
}

// A surrogate pair becomes one code point, so four UTF-16 units give length 3. An unpaired
// surrogate is encoded in three bytes by itself, which fits the normalisation rule that keeps such
// sequences.
TEST(StringTest, ConvertsFromAndToUtf16)
{
    const String s(u"h\u00E9\U0001F600");
    EXPECT_EQ(bytesOf(s), (Bytes{'h', 0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80}));
    EXPECT_EQ(s.length(), 3);

    const auto units = s.toUTF16();
    const std::u16string expected = u"h\u00E9\U0001F600";
    EXPECT_EQ(std::u16string(units.get()), expected);

    const char16_t loneLow[] = {0xDC00, 'a', 0};
    EXPECT_EQ(bytesOf(String(loneLow)), (Bytes{0xED, 0xB0, 0x80, 'a'}));
    const char16_t highAtEnd[] = {'a', 0xD83D, 0};
    EXPECT_EQ(bytesOf(String(highAtEnd)), (Bytes{'a', 0xED, 0xA0, 0xBD}));

    EXPECT_EQ(String("ab") + u"\u00FC", String("ab\xC3\xBC"));
}

struct HashCase
{
    Bytes text;
    int32_t expected;
};

// Each step multiplies by 31 and adds the next byte: 97, then 97 * 31 + 98 = 3105, then 3105 * 31
// + 99 = 96354 for "abc". Bytes count as signed, so C3 A9 is -61 * 31 - 87 = -1978; reading them
// as unsigned would give 6214. Longer texts wrap to 32 bits.
TEST(StringTest, HashCodeIsThirtyOneTimesOverSignedBytes)
{
    const HashCase cases[] = {
        {{'a', 'b', 'c'}, 96354},
        {{}, 0},
        {{0xC3, 0xA9}, -1978},
        {{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, 1794106052},
        {{'h', 0xC3, 0xA9, 'l', 'l', 'o', ' ', 'w', 0xC3, 0xB6, 'r', 'l', 'd'}, -2130242145},
    };
    for (const auto& c : cases)
        EXPECT_EQ(String(raw(c.text).c_str()).hashCode(), c.expected) << raw(c.text);
}

TEST(StringTest, FormatsBooleansAndNumbers)
{
    // The second argument chooses between words and digits.
    EXPECT_EQ(String(true, false), String("1"));
    EXPECT_EQ(String(false, false), String("0"));
    EXPECT_EQ(String(true, true), String("true"));
    EXPECT_EQ(String(false, true), String("false"));

    struct DoubleCase
    {
        double value;
        const char* format;
        const char* expected;
    };
    // Zero is written as "0" whatever the format asks for, and negative zero loses its sign. Other
    // values follow the format, including its number of decimals.
    const DoubleCase doubles[] = {
        {0.0, "%f", "0"},
        {-0.0, "%f", "0"},
        {0.0, "%.15f", "0"},
        {0.5, "%f", "0.500000"},
        {-1.25, "%f", "-1.250000"},
        {1.0 / 3.0, "%.15f", "0.333333333333333"},
        {1e6, "%f", "1000000.000000"},
    };
    for (const auto& c : doubles)
        EXPECT_EQ(String(c.value, c.format), String(c.expected)) << c.value << " " << c.format;

    EXPECT_EQ(String(0.5f, "%f"), String("0.500000"));
    EXPECT_EQ(String(-0.0f, "%f"), String("0"));
    EXPECT_EQ(String(int32_t{42}, "%d"), String("42"));
    EXPECT_EQ(String(int32_t{-7}, "%i"), String("-7"));
    EXPECT_EQ(String(int32_t{INT_MIN}, "%d"), String("-2147483648"));
    EXPECT_EQ(String(uint32_t{4294967295u}, "%u"), String("4294967295"));
    EXPECT_EQ(String(int32_t{42}, "%d").length(), 2);
    // A missing format gives an empty text, not a null one.
    EXPECT_EQ(String(int32_t{42}, nullptr), String::empty);
}

// A process locale with a decimal comma must not change how texts are read back.
struct CommaDecimal : std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
};

TEST(StringTest, ParsesNumbersLikeStreamInputInClassicLocale)
{
    struct IntCase
    {
        const char* text;
        int32_t expected;
    };
    // Reading skips leading spaces and stops at the first character that doesn't fit, so "0x10"
    // gives 0 and "3.9" gives 3. Values too large for 32 bits are clamped to the nearest limit
    // instead of wrapping.
    const IntCase ints[] = {{"42", 42},
                            {"  -17x", -17},
                            {"+5", 5},
                            {"abc", 0},
                            {"", 0},
                            {"3.9", 3},
                            {"0x10", 0},
                            {"99999999999", INT_MAX},
                            {"-99999999999", INT_MIN}};
    for (const auto& c : ints)
        EXPECT_EQ(String(c.text).getIntValue(), c.expected) << c.text;

    struct DoubleCase
    {
        const char* text;
        double expected;
    };
    const DoubleCase doubles[] = {{"0.5", 0.5},    {" -1.25e2 ", -125.0}, {"abc", 0.0},
                                  {"1e-3", 0.001}, {"12abc", 12.0},       {"", 0.0}};
    // The new locale owns the facet and deletes it. The global locale affects the whole process,
    // so the previous one is put back after the loop; the checks in between don't leave the
    // function when they fail.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    for (const auto& c : doubles)
        EXPECT_DOUBLE_EQ(String(c.text).getDoubleValue(), c.expected) << c.text;
    std::locale::global(previous);
}

// The from field is used by the forward search only; the rows for lastIndexOf leave it at 0.
struct IndexOfCase
{
    const char* text;
    const char* needle;
    int64_t from;
    int64_t expected;
};

class StringIndexOfTest : public ::testing::TestWithParam<IndexOfCase>
{};

TEST_P(StringIndexOfTest, FindsFirstOccurrenceFromIndex)
{
    const auto& c = GetParam();
    EXPECT_EQ(String(c.text).indexOf(String(c.needle), c.from), c.expected);
    // contains must agree with indexOf for the same start, including the cases where an empty
    // needle is not found.
    EXPECT_EQ(String(c.text).contains(String(c.needle), c.from), c.expected != -1);
}

// Indices count code points: in "h\xC3\xA9llo" the first l is at index 2 though it is byte 3. A
// negative start acts as 0, and a start at or past the end finds nothing. In "xabcab" a search
// from 2 skips the match at 1 and returns 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, StringIndexOfTest,
    ::testing::Values(IndexOfCase{"abc", "", 0, -1}, IndexOfCase{"abc", "b", 0, 1}, IndexOfCase{"abc", "b", 2, -1},
                      IndexOfCase{"abc", "a", 3, -1}, IndexOfCase{"abc", "a", 7, -1}, IndexOfCase{"abc", "a", -3, 0},
                      IndexOfCase{"h\xC3\xA9llo", "l", 0, 2}, IndexOfCase{"h\xC3\xA9llo", "llo", 0, 2},
                      IndexOfCase{"h\xC3\xA9llo", "\xC3\xA9", 0, 1}, IndexOfCase{"aaa", "aa", 1, 1},
                      IndexOfCase{"ab", "abc", 0, -1}, IndexOfCase{"xabcab", "ab", 2, 4},
                      IndexOfCase{"abcab", "abx", 0, -1}, IndexOfCase{"", "a", 0, -1}));

TEST(StringTest, LastIndexOfFindsFinalOccurrence)
{
    // Matches may overlap, so the last "aa" in "aaa" starts at 1.
    const IndexOfCase cases[] = {{"abcabc", "abc", 0, 3}, {"abc", "d", 0, -1},
                                 {"abc", "", 0, -1},      {"h\xC3\xA9ll\xC3\xA9", "\xC3\xA9", 0, 4},
                                 {"aaa", "aa", 0, 1},     {"ab", "abc", 0, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(String(c.text).lastIndexOf(String(c.needle)), c.expected) << c.text << " / " << c.needle;
}

TEST(StringTest, MatchesStartsAndEnds)
{
    const String hello("h\xC3\xA9llo");
    EXPECT_TRUE(String("a").endsWith(String("")));
    // An empty suffix matches a text with content but not an empty text, so callers can't assume
    // every text ends with "".
    EXPECT_FALSE(String("").endsWith(String("")));
    EXPECT_TRUE(hello.endsWith(String("llo")));
    EXPECT_FALSE(hello.endsWith(String("h\xC3\xA9")));
    EXPECT_FALSE(String("bc").endsWith(String("abc")));
    EXPECT_TRUE(hello.endsWith(U'o'));
    EXPECT_TRUE(String("a\xC3\xA9").endsWith(U'\u00E9'));
    EXPECT_FALSE(hello.endsWith(U'l'));

    EXPECT_TRUE(hello.startsWith(U'h'));
    EXPECT_FALSE(hello.startsWith(U'\u00E9'));
    // The literal is split so that the letter a is not taken as a further digit of the hex escape.
    EXPECT_TRUE(String("\xC3\xA9"
                       "a")
                    .startsWith(U'\u00E9'));
    EXPECT_FALSE(String::empty.startsWith(U'a'));

    EXPECT_TRUE(hello.matchesAt(String(""), 1));
    EXPECT_TRUE(hello.matchesAt(String("llo"), 2));
    EXPECT_FALSE(hello.matchesAt(String("llo"), 3));
    EXPECT_FALSE(hello.matchesAt(String("o"), 9));

    EXPECT_TRUE(hello.containsChar(U'\u00E9'));
    EXPECT_FALSE(hello.containsChar(U'\u00E9', 2));
}

TEST(StringTest, ReadsCodePointsByIndex)
{
    // Four code points take 1 + 2 + 4 + 1 = 8 bytes, so reading by byte offset would return
    // different characters from index 2 on.
    const String s("h\xC3\xA9\xF0\x9F\x98\x80!");
    EXPECT_EQ(s.length(), 4);
    EXPECT_EQ(s.charAt(0), U'h');
    EXPECT_EQ(s.charAt(1), U'\u00E9');
    EXPECT_EQ(s.charAt(2), U'\U0001F600');
    EXPECT_EQ(s.charAt(3), U'!');
    EXPECT_EQ(s.charAt(4), 0u);
    EXPECT_EQ(s.charAt(100), 0u);
    // The range constructor keeps the stray byte, so the replacement here comes from reading it
    // and not from normalisation. It still takes one index.
    EXPECT_EQ(String("\x80x", 0, 2).charAt(0), replacementCodePoint) << "raw continuation lead";
    EXPECT_EQ(String("\x80x", 0, 2).charAt(1), U'x');
    EXPECT_EQ(s.getCharPointer()->getLastIndex(), 3);
    EXPECT_EQ(String::empty.getCharPointer()->getLastIndex(), -1);
}

TEST(StringTest, DerivesSubstrings)
{
    const String hello("h\xC3\xA9llo");
    EXPECT_EQ(hello.substring(2), String("llo"));
    EXPECT_EQ(hello.substring(1, 2), String("\xC3\xA9"));
    EXPECT_EQ(hello.substring(1, 2).length(), 1);
    // A range that covers the whole text returns the same buffer. Ranges reaching outside are cut
    // to the text, and an end before the start gives an empty result.
    EXPECT_EQ(hello.substring(0, 5).getCharPointer(), hello.getCharPointer());
    EXPECT_EQ(hello.substring(3, 1), String::empty);
    EXPECT_EQ(hello.substring(-1, 99), hello);
    EXPECT_EQ(hello.substring(5), String::empty);

    const String pair("key=value=x");
    EXPECT_EQ(pair.upToFirstOccurrenceOf(String("="), false), String("key"));
    EXPECT_EQ(pair.upToFirstOccurrenceOf(String("="), true), String("key="));
    // When the marker is missing, the part up to it is the whole text, shared, but the part from
    // it is empty and not null.
    EXPECT_EQ(pair.upToFirstOccurrenceOf(String(":"), false).getCharPointer(), pair.getCharPointer());
    EXPECT_EQ(pair.fromFirstOccurrenceOf(String("="), false), String("value=x"));
    EXPECT_EQ(pair.fromFirstOccurrenceOf(String("="), true), String("=value=x"));
    const String absent = pair.fromFirstOccurrenceOf(String(":"), true);
    EXPECT_FALSE(absent.isNull());
    EXPECT_TRUE(absent.isEmpty());
}

TEST(StringTest, ConcatenatesAndSharesWhenNothingIsAdded)
{
    const String a("\xC3\xA9t");
    const String joined = a + "\xC3\xA9" + String("!");
    EXPECT_EQ(joined, String("\xC3\xA9t\xC3\xA9!"));
    EXPECT_EQ(joined.length(), 4);
    // Adding an empty or null text returns the original buffer, so no copy is made.
    EXPECT_EQ(a.concatenate(String::empty).getCharPointer(), a.getCharPointer());
    EXPECT_EQ(a.concatenate(String()).getCharPointer(), a.getCharPointer());
    EXPECT_EQ(a + "\x80", String("\xC3\xA9t\xEF\xBF\xBD")) << "appended UTF-8 is normalised too";
}

// shares says whether the result must reuse the source buffer, which is expected when the text
// would not change.
struct ReplaceCase
{
    const char* text;
    const char* search;
    const char* replacement;
    const char* expected;
    bool shares;
};

TEST(StringTest, ReplacesEveryOccurrenceWithoutSearchingInsertedText)
{
    // The search runs left to right and continues after the inserted text, so replacing "x" by
    // "xyx" in "xx" ends with "xyxxyx" instead of matching its own output. In "aaa" the first "aa"
    // becomes "b" and the remaining single a no longer matches, giving "ba". An empty search text,
    // or a replacement equal to the search text, leaves the source shared.
    const ReplaceCase cases[] = {
        {"aXa", "a", "aa", "aaXaa", false},
        {"abc", "x", "y", "abc", true},
        {"abab", "ab", "", "", false},
        {"aaa", "aa", "b", "ba", false},
        {"h\xC3\xA9llo", "l", "L", "h\xC3\xA9LLo", false},
        {"same", "a", "a", "same", true},
        {"xx", "x", "xyx", "xyxxyx", false},
        {"abc", "", "z", "abc", true},
        {"\xC3\xA9\xC3\xA9", "\xC3\xA9", "e", "ee", false},
    };
    for (const auto& c : cases) {
        const String text(c.text);
        const String result = text.replace(String(c.search), String(c.replacement));
        EXPECT_EQ(result, String(c.expected)) << c.text << " " << c.search;
        EXPECT_EQ(result.length(), String(c.expected).length()) << c.text;
        EXPECT_EQ(result.getCharPointer() == text.getCharPointer(), c.shares) << c.text;
    }

    const String path("a.b.c");
    EXPECT_EQ(path.replaceCharacter('.', '/'), String("a/b/c"));
    EXPECT_EQ(path.replaceCharacter('x', '/').getCharPointer(), path.getCharPointer());
    EXPECT_EQ(path.replaceCharacter('.', '.').getCharPointer(), path.getCharPointer());
}

struct TrimCase
{
    const char* text;
    const char* needle;
    const char* expected;
};

TEST(StringTest, TrimsLeadingAndTrailingOccurrences)
{
    // Whole needles are removed from the front and the back: "ababcab" loses two "ab" in front and
    // one behind, leaving "c". In "aaa" the needle "aa" fits once, and the a that is left is too
    // short to match again. Trimming everything away gives an empty text, not a null one.
    const TrimCase byNeedle[] = {
        {"xxx", "x", ""},
        {"x", "x", ""},
        {"xaxbx", "x", "axb"},
        {"ababcab", "ab", "c"},
        {"abc", "ab", "c"},
        {"  a  ", " ", "a"},
        {"aaa", "aa", "a"},
        {"\xC3\xA9"
         "a\xC3\xA9",
         "\xC3\xA9", "a"},
        {"abc", "", "abc"},
        {"", "x", ""},
    };
    for (const auto& c : byNeedle) {
        const String result = String(c.text).trim(String(c.needle));
        EXPECT_FALSE(result.isNull());
        EXPECT_EQ(result, String(c.expected)) << c.text << " / " << c.needle;
        EXPECT_EQ(result.length(), String(c.expected).length());
    }

    EXPECT_EQ(String("xxx").trim(U'x'), String::empty);
    EXPECT_EQ(String("\xC3\xA9z\xC3\xA9").trim(U'\u00E9'), String("z"));
    const String untouched("abc");
    EXPECT_EQ(untouched.trim(U'z').getCharPointer(), untouched.getCharPointer());
}

TEST(StringTest, LowerCasesThroughFixedTable)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    // The expected values belong to the fixed table rather than to full Unicode case mapping, so
    // several capitals are expected to stay as they are. Lowering can change the byte count, as
    // U+0130 takes two bytes and its result one, so it can't be done in place by assuming equal
    // sizes.
    const Case cases[] = {
        {"\xC3\x80"
         "B",
         "\xC3\xA0"
         "b"},                            // U+00C0 B
        {"\xC4\xB0", "i"},                // U+0130
        {"\xC6\x89", "\xC6\x89"},         // U+0189 stays
        {"\xE1\xBA\x9E", "\xE1\xBA\x9E"}, // U+1E9E stays
        {"\xC6\x8E", "\xC9\x98"},         // U+018E -> U+0258
        {"\xC3\x97", "\xC3\x97"},         // U+00D7 stays
        {"\xC8\x98", "\xC8\x98"},         // U+0218 stays
        {"\xCE\x91\xCE\x92\xCE\x93", "\xCE\xB1\xCE\xB2\xCE\xB3"},
        {"\xE1\x82\xA0", "\xE1\x83\x90"}, // U+10A0 -> U+10D0
        {"\xE2\x92\xB6", "\xE2\x93\x90"}, // U+24B6 -> U+24D0
        {"\xEF\xBC\xA1", "\xEF\xBD\x81"}, // U+FF21 -> U+FF41
        {"MiXeD 123", "mixed 123"},
    };
    for (const auto& c : cases) {
        const String lower = String(c.text).toLowerCase();
        EXPECT_EQ(bytesOf(lower), bytesOf(String(c.expected))) << c.text;
        EXPECT_EQ(lower.length(), String(c.expected).length());
    }
}

// The index applies to the left text only: "abc" from 1 is "bc". Results are exactly -1, 0 or 1,
// and a text that is a prefix of the other is smaller. Bytes compare as unsigned, so C3 (195)
// sorts after 'z' (122); as a signed value it would sort before it.
TEST(StringTest, ComparesBytesUnsignedAndIgnoringCase)
{
    EXPECT_EQ(String("abc").compareFrom(String("bc"), 1), 0);
    EXPECT_EQ(String("abc").compareFrom(String("abd"), 0), -1);
    EXPECT_EQ(String("abd").compareFrom(String("abc"), 0), 1);
    EXPECT_EQ(String("ab").compareFrom(String("abc"), 0), -1);
    EXPECT_EQ(String("\xC3\xA9").compareFrom(String("z"), 0), 1);

    EXPECT_EQ(String("ABC").compareLowerCase(String("abd")), -1);
    EXPECT_EQ(String("ABC").compareLowerCase(String("abc")), 0);
    EXPECT_TRUE(String("\xC3\x80"
                       "B")
                    .equalsIgnoreCase(String("\xC3\xA0"
                                             "b")));
    EXPECT_FALSE(String("a").equalsIgnoreCase(String("b")));
}

TEST(StringTest, RawTextIsComparedLowerCasedAndHashedToItsEnd)
{
    // Text built from raw bytes keeps an invalid lead; no comparison may end the text there.
    const std::string name = "Amp 1 Rhythm 01";
    // The name has 15 bytes and five invalid ones follow, so length and lower-casing must both
    // give 20. Code that took F8 for the end would see only the name and report the two texts as
    // equal.
    const String rawName((name + "\xF8\x80\x80\x80\x80").c_str(), 0, static_cast<int64_t>(name.size()) + 5);
    const String plain(name.c_str());
    EXPECT_FALSE(rawName.equalsIgnoreCase(plain));
    EXPECT_FALSE(plain.equalsIgnoreCase(rawName));
    EXPECT_NE(rawName.compareLowerCase(plain), 0);
    EXPECT_FALSE((rawName + " 2").equalsIgnoreCase(plain + " 2"));
    EXPECT_NE(rawName.hashCode(), plain.hashCode());
    EXPECT_EQ(rawName.toLowerCase().length(), static_cast<int64_t>(name.size()) + 5);
    EXPECT_EQ(rawName.length(), static_cast<int64_t>(name.size()) + 5);
}

} // namespace
} // namespace Vantor
