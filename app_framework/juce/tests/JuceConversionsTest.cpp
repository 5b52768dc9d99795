#include "app_framework/juce/JuceConversions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor {
namespace {

std::string utf8Of(const juce::String& text)
{
    return std::string(text.toRawUTF8(), text.getNumBytesAsUTF8());
}

struct TextCase
{
    const char* name;
    std::string bytes;
    std::string expected; // the UTF-8 JUCE holds, which is also what comes back
};

class JuceTextConversionTest : public ::testing::TestWithParam<TextCase>
{};

TEST_P(JuceTextConversionTest, CrossesAsNormalisedUtf8BothWays)
{
    const auto& c = GetParam();
    const String raw(c.bytes.data(), 0, static_cast<int64_t>(c.bytes.size()));
    const juce::String inJuce = toJuceString(raw);
    EXPECT_EQ(utf8Of(inJuce), c.expected);
    EXPECT_EQ(fromJuceString(inJuce).toStdString(), c.expected);
    EXPECT_EQ(fromJuceString(inJuce).length(), static_cast<int64_t>(inJuce.length()));
    EXPECT_EQ(utf8Of(toJuceString(fromJuceString(inJuce))), c.expected);

    HeapBlock<unsigned char> block;
    juceStringToBlock(inJuce, block);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.data()), static_cast<std::size_t>(block.size())),
              c.expected);
    HeapBlock<unsigned char> rawBlock(static_cast<int64_t>(c.bytes.size()));
    std::copy(c.bytes.begin(), c.bytes.end(), rawBlock.data());
    EXPECT_EQ(utf8Of(blockToJuceString(rawBlock)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, JuceTextConversionTest,
                         ::testing::Values(TextCase{"Ascii", "Amp 1 Rhythm 01", "Amp 1 Rhythm 01"},
                                           TextCase{"TwoAndFourByte", "Cr\xC3\xA8me \xF0\x9F\x8E\xB8",
                                                    "Cr\xC3\xA8me \xF0\x9F\x8E\xB8"},
                                           TextCase{"InvalidLead", "01\xF8\x80", "01\xEF\xBF\xBD\xEF\xBF\xBD"},
                                           TextCase{"OverlongDot", "\xC0\xAE/", "\xEF\xBF\xBD\xEF\xBF\xBD/"},
                                           TextCase{"CutSequence", "a\xE2\x82", "a\xEF\xBF\xBD"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JuceConversionsTest, NullAndEmptyTexts)
{
    EXPECT_TRUE(toJuceString(String()).isEmpty());
    EXPECT_TRUE(toJuceString(String("")).isEmpty());
    const String fromEmpty = fromJuceString(juce::String());
    EXPECT_FALSE(fromEmpty.isNull());
    EXPECT_TRUE(fromEmpty.isEmpty());

    HeapBlock<unsigned char> block(4);
    juceStringToBlock(juce::String(), block);
    EXPECT_EQ(block.size(), 0);
    EXPECT_TRUE(blockToJuceString(block).isEmpty());
}

TEST(JuceConversionsTest, FilesKeepTheirPath)
{
    const std::string path = "/tmp/Banks \xC3\xA9t\xC3\xA9/Live.bank";
    const juce::File file = toJuceFile(File(String(path)));
    EXPECT_EQ(utf8Of(file.getFullPathName()), path);
    EXPECT_EQ(utf8Of(file.getFileName()), "Live.bank");
    EXPECT_EQ(toJuceFile(File()), juce::File());
    EXPECT_EQ(toJuceFile(File(String(""))), juce::File());
}

TEST(JuceConversionsTest, Md5OfTheUtf8Bytes)
{
    struct Case
    {
        juce::String text;
        const char* digest;
    };
    const Case cases[] = {{juce::String(), "d41d8cd98f00b204e9800998ecf8427e"},
                          {juce::String("abc"), "900150983cd24fb0d6963f7d28e17f72"},
                          {juce::String::fromUTF8("\xC3\xA9"), nullptr}};
    for (const Case& c : cases) {
        const std::string hex = toHexString(md5(c.text)).toStdString();
        if (c.digest != nullptr)
            EXPECT_EQ(hex, c.digest);
        else
            EXPECT_EQ(hex, toHexString(md5(String("\xC3\xA9"))).toStdString()) << "the digest of the UTF-8 bytes";
    }
}

} // namespace
} // namespace Vantor
