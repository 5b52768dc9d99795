/*
 * Checks how StringBuilder grows its buffer, where appending starts and what text toString
 * produces. The growth table fixes the capacity after every append, since the terminator needs a
 * byte of its own beside the text. The remaining tests cover offsets, null input, new lines and
 * the replacement of invalid UTF-8.
 */
#include "core/StringBuilder.h"
#include "core/tests/StringTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor {
namespace {

// Both lists need the same length, because capacities[i] is the capacity expected after append i.
struct GrowthCase
{
    const char* name;
    std::vector<int> appendSizes;
    std::vector<int64_t> capacities;
};

class StringBuilderGrowthTest : public ::testing::TestWithParam<GrowthCase>
{};

TEST_P(StringBuilderGrowthTest, GrowsToOddCapacitiesAndKeepsBytes)
{
    const auto& c = GetParam();
    StringBuilder builder;
    EXPECT_EQ(builder.getCapacity(), 128);
    std::string expected;
    for (std::size_t i = 0; i < c.appendSizes.size(); ++i) {
        const std::string chunk(static_cast<std::size_t>(c.appendSizes[i]), static_cast<char>('a' + i));
        builder.append(chunk.c_str());
        expected += chunk;
        EXPECT_EQ(builder.getCapacity(), c.capacities[i]) << "after append " << i;
        EXPECT_EQ(builder.getSize(), static_cast<int64_t>(expected.size()));
    }
    const String s = builder.toString();
    EXPECT_EQ(s.toStdString(), expected);
    EXPECT_EQ(s.length(), static_cast<int64_t>(expected.size()));
}

// A growth step turns n into 2n - 1, giving 128, 255, 509, 1017, 2033, and repeats until text and
// terminator fit. Thus 127 bytes fit in 128, but 128 bytes need 129 and move to 255. An append of
// 1000 needs 1001 and takes three steps to 1017.
INSTANTIATE_TEST_SUITE_P(Cases, StringBuilderGrowthTest,
                         ::testing::Values(GrowthCase{"FitsWithoutGrowing", {127}, {128}},
                                           GrowthCase{"FullBufferGrows", {128}, {255}},
                                           GrowthCase{"TerminatorForcesGrowth", {127, 1}, {128, 255}},
                                           GrowthCase{"SecondGrowth", {128, 200}, {255, 509}},
                                           GrowthCase{"DoublesUntilItFits", {1000}, {1017}},
                                           GrowthCase{"Sequence", {200, 300, 600}, {255, 509, 2033}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StringBuilderTest, AppendsFromByteOffsetAndChains)
{
    StringBuilder builder;
    builder.append("hello", 2).append(String(" w\xC3\xB6rld")).append("xyz", 3).append("abc", 9);
    // Null input adds nothing here, not even a "<null>" text. The offset counts bytes: the
    // accented letter takes two, so offset 2 leaves only "t". An offset at or past the end, as in
    // the line above, adds nothing either.
    builder.append(String()).append(static_cast<const char*>(nullptr)).append(String("\xC3\xA9t"), 2);
    EXPECT_EQ(builder.toString(), String("llo w\xC3\xB6rldt"));
    EXPECT_EQ(builder.toString().length(), 10);
}

TEST(StringBuilderTest, AppendsNewLinesAndGrows)
{
    StringBuilder builder;
    builder.append("a").appendNewLines(2).append("b");
    EXPECT_EQ(builder.toString(), String("a\n\nb"));

    StringBuilder many;
    // 127 new lines and the terminator exactly fill the first 128 bytes, so one more forces
    // growth.
    many.appendNewLines(127);
    EXPECT_EQ(many.getCapacity(), 128);
    many.appendNewLines(1);
    EXPECT_EQ(many.getCapacity(), 255);
    EXPECT_EQ(many.toString().length(), 128);
}

TEST(StringBuilderTest, ToStringNormalisesAndIsEmptyWhenNothingAppended)
{
    StringBuilder empty;
    EXPECT_FALSE(empty.toString().isNull());
    EXPECT_TRUE(empty.toString().isEmpty());

    StringBuilder builder;
    builder.append("\x80").append("\xC3\x41");
    EXPECT_EQ(testing::bytesOf(builder.toString()),
              (std::vector<unsigned char>{0xEF, 0xBF, 0xBD, 0xEF, 0xBF, 0xBD, 0x41}));
}

} // namespace
} // namespace Vantor
