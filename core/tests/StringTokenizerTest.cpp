/*
 * Drains StringTokenizer objects through one helper and compares the collected strings with an
 * expected list. A table covers String delimiters with and without delimiters being returned,
 * while a separate test covers a code point delimiter and null Strings. The table cases also keep
 * asking after the last token, to pin down how the tokenizer behaves at its end.
 */
#include "core/StringTokenizer.h"
#include "core/tests/StringTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor {
namespace {

struct TokenCase
{
    // GoogleTest takes this as the last part of the test name, so it must be unique in the table
    // and hold only letters, digits or underscores.
    const char* name;
    const char* text;
    const char* delimiter;
    bool returnDelimiters;
    std::vector<std::string> tokens;
};

class StringTokenizerTest : public ::testing::TestWithParam<TokenCase>
{};

std::vector<std::string> allTokens(StringTokenizer& tokenizer)
{
    std::vector<std::string> tokens;
    // The cap turns a tokenizer that never runs out into a failed comparison instead of an endless
    // loop; the longest expected list here has four tokens.
    while (tokenizer.hasMoreTokens() && tokens.size() < 100)
        tokens.push_back(tokenizer.nextToken().toStdString());
    return tokens;
}

TEST_P(StringTokenizerTest, YieldsTokensInOrder)
{
    const auto& c = GetParam();
    StringTokenizer tokenizer(String(c.text), String(c.delimiter), c.returnDelimiters);
    EXPECT_EQ(allTokens(tokenizer), c.tokens);
    EXPECT_FALSE(tokenizer.hasMoreTokens());
    EXPECT_TRUE(tokenizer.nextToken().isEmpty()) << "an exhausted tokenizer stays exhausted";
    EXPECT_FALSE(tokenizer.hasMoreTokens());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StringTokenizerTest,
    ::testing::Values(TokenCase{"RunsOfDelimitersYieldNoEmptyTokens", "..1..2..", ".", false, {"1", "2"}},
                      TokenCase{"Simple", "1.2.3", ".", false, {"1", "2", "3"}},
                      TokenCase{"NoDelimiter", "abc", ".", false, {"abc"}}, TokenCase{"EmptyText", "", ".", false, {}},
                      TokenCase{"OnlyDelimiters", "...", ".", false, {}},
                      TokenCase{
                          "MultiByteText", "h\xC3\xA9llo  w\xC3\xB6rld", " ", false, {"h\xC3\xA9llo", "w\xC3\xB6rld"}},
                      TokenCase{"DelimitersReturned", "a\\\\b", "\\\\", true, {"a", "\\\\", "b"}},
                      TokenCase{"EveryDelimiterReturned", "a..b", ".", true, {"a", ".", ".", "b"}},
                      TokenCase{"LeadingDelimiterKeptWhenReturned", ".a.", ".", true, {".", "a", "."}},
                      TokenCase{"EmptyDelimiterGivesWholeText", "a.b", "", false, {"a.b"}},
                      TokenCase{"EmptyDelimiterReturnedGivesWholeText", "a.b", "", true, {"a.b"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StringTokenizerTest, SplitsAtCodePoint)
{
    StringTokenizer version(String("1.0.4"), U'.', false);
    EXPECT_EQ(allTokens(version), (std::vector<std::string>{"1", "0", "4"}));

    StringTokenizer nullText(String(), U'.', false);
    EXPECT_FALSE(nullText.hasMoreTokens());

    // A null delimiter acts like an empty one: nothing is split off, so the text comes back as one
    // token with its dots.
    StringTokenizer nullDelimiter(String(".a."), String(), false);
    EXPECT_EQ(allTokens(nullDelimiter), (std::vector<std::string>{".a."}));
}

} // namespace
} // namespace Vantor
