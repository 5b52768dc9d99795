#include "services/exchange/Base64.h"
#include "services/exchange/MirrexClock.h"
#include "services/exchange/MirrexJsonNesting.h"

#include <gtest/gtest.h>

#include <ostream>

#include <stdexcept>

namespace {

struct DecodeCase
{
    const char* name;
    std::string input;
    std::string expected;
};

void PrintTo(const DecodeCase& c, std::ostream* os)
{
    *os << c.name;
}

class Base64DecodeTest : public ::testing::TestWithParam<DecodeCase>
{};

TEST_P(Base64DecodeTest, DecodesBothAlphabets)
{
    EXPECT_EQ(Base64::decode(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, Base64DecodeTest,
                         ::testing::Values(DecodeCase{"Empty", "", ""}, DecodeCase{"NoPadding", "TWFu", "Man"},
                                           DecodeCase{"OnePad", "TWE=", "Ma"}, DecodeCase{"TwoPads", "TQ==", "M"},
                                           DecodeCase{"StandardHighMarks", "+/+/", "\xfb\xff\xbf"},
                                           DecodeCase{"UrlSafeHighMarks", "-_-_", "\xfb\xff\xbf"},
                                           DecodeCase{"MixedAlphabets", "-/+_", "\xfb\xff\xbf"},
                                           DecodeCase{"InnerPadCountsAsZeroBits", "A=AA", std::string("\0\0\0", 3)}),
                         [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

TEST(Base64DecodeErrorsTest, RejectsBadLengthAndForeignCharacters)
{
    try {
        Base64::decode("abc");
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Base64::decode input data size is not a multiple of 4");
    }
    for (const std::string text : {"ab*d", "ab d", "abc\xC3", "ab.c"})
        EXPECT_THROW(Base64::decode(text), std::invalid_argument) << text;
}

std::int64_t fixedNow()
{
    return 1'800'000'000'000;
}

TEST(MirrexClockTest, ExpiryMustLieStrictlyAfterNowPlusTheMinutes)
{
    MirrexClock::setSource(fixedNow);
    EXPECT_EQ(MirrexClock::nowMs(), fixedNow());
    EXPECT_FALSE(isExpiryValidFor(fixedNow() + 180000, 3));
    EXPECT_TRUE(isExpiryValidFor(fixedNow() + 180001, 3));
    EXPECT_TRUE(isExpiryValidFor(fixedNow() + 1, 0));
    EXPECT_FALSE(isExpiryValidFor(0, 0));
    MirrexClock::setSource(nullptr);
    EXPECT_GT(MirrexClock::nowMs(), 1'600'000'000'000);
}

std::string nested(int depth, const char* open = "[", const char* close = "]")
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += open;
    for (int i = 0; i < depth; ++i)
        text += close;
    return text;
}

TEST(MirrexJsonNestingTest, CountsOpenObjectsAndArraysOutsideStrings)
{
    EXPECT_FALSE(isJsonNestedDeeperThan(nested(64), 64));
    EXPECT_TRUE(isJsonNestedDeeperThan(nested(65), 64));
    EXPECT_TRUE(isJsonNestedDeeperThan(nested(100000), 64));
    EXPECT_TRUE(isJsonNestedDeeperThan(nested(33, "{\"a\":[", "]}"), 64));
    EXPECT_FALSE(isJsonNestedDeeperThan(nested(32, "{\"a\":[", "]}"), 64));
    EXPECT_FALSE(isJsonNestedDeeperThan("[\"" + std::string(100, '[') + "\"]", 64));
    EXPECT_FALSE(isJsonNestedDeeperThan("[\"\\\"" + std::string(100, '[') + "\"]", 64));
    EXPECT_FALSE(isJsonNestedDeeperThan(nested(64) + nested(64), 64));
}

} // namespace
