/*
 * Checks the caption records, tab-separated files with a header and one line per caption drawn
 * into an archive. For each listed archive one test reads the file and judges height and contrast,
 * and another generates the archive's entries again under a CaptionLog and compares the lines. The
 * plain tests at the end check the measuring itself on a small image and the contrast formula on
 * known colours. The files must have been written to the folder VANTOR_CAPTION_RECORDS before the
 * parameterised tests run.
 */
#include "tools/ui_assets/ZelvikArt.h"
#include "tools/ui_assets/ZelvikArtArchives.h"
#include "ui/style/ZelvikStyle.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Every archive the generator draws captions into, and the record file the build wrote for it.
const char* const archivesWithCaptions[] = {"Commons",       "Amp 1",         "Amp 2",          "Amp 3",
                                            "Parametric Eq", "Digital Delay", "Digital Reverb", "Basic Compressor",
                                            "Grelvane",      "Ostrovel",      "Sovrelle"};

// Spaces in the archive's name stay in the file name: "Amp 1" gives "Amp 1.captions.tsv".
juce::File recordOf(const juce::String& archive)
{
    return juce::File(VANTOR_CAPTION_RECORDS).getChildFile(archive + ".captions.tsv");
}

struct Row
{
    std::string archive;
};

// GoogleTest prints the parameter of a failing test through this operator. It has to stay in the
// namespace of Row to be found.
std::ostream& operator<<(std::ostream& out, const Row& row)
{
    return out << row.archive;
}

class ZelvikCaptionRecordTest : public ::testing::TestWithParam<Row>
{};

// The legibility rule: 15 design pixels at least (11 pixels in the window's default size), and 4.5 : 1 against an
// opaque local background.
TEST_P(ZelvikCaptionRecordTest, EveryCaptionIsFifteenDesignPixelsHighAndContrastsFourAndAHalfToOne)
{
    const juce::File file = recordOf(GetParam().archive);
    ASSERT_TRUE(file.existsAsFile()) << file.getFullPathName();
    juce::StringArray lines;
    file.readLines(lines);
    lines.removeEmptyStrings();
    ASSERT_GT(lines.size(), 1) << "no caption recorded";
    EXPECT_EQ(lines[0], "archive\ttext\tdesign height\tcolour\tbackground\tdesign box");
    for (int i = 1; i < lines.size(); ++i) {
        // With no quote characters given, quotation marks in a caption stay plain text. A tab in a
        // caption would add a field and fail the count below.
        const juce::StringArray fields = juce::StringArray::fromTokens(lines[i], "\t", "");
        ASSERT_EQ(fields.size(), 6) << lines[i];
        EXPECT_EQ(fields[0], juce::String(GetParam().archive));
        const float height = fields[2].getFloatValue();
        // The text is read as hexadecimal ARGB. Six digits without the alpha part would give alpha
        // 0, which the opacity check below reports for a background.
        const juce::Colour colour = juce::Colour::fromString(fields[3]);
        const juce::Colour background = juce::Colour::fromString(fields[4]);
        EXPECT_GE(height, 15.0f) << fields[1];
        EXPECT_EQ(background.getAlpha(), 255) << fields[1] << " lies on a clear area";
        EXPECT_GE(ZelvikArt::contrastRatio(colour, background), 4.5)
            << fields[1] << " " << fields[3] << " on " << fields[4];
    }
}

// The build's record is the one the generator writes now, not a stale file.
TEST_P(ZelvikCaptionRecordTest, RecordMatchesWhatTheGeneratorDrawsNow)
{
    std::vector<ZelvikArt::CaptionRecord> records;
    {
        // The log collects captions while it is alive, without being passed to the generator, so
        // it must exist before the entries are made. The entries themselves are not needed; the
        // records are copied out before the log ends.
        const ZelvikArt::CaptionLog log;
        static_cast<void>(ZelvikArtArchives::entriesFor(GetParam().archive));
        records = log.records;
    }
    juce::StringArray lines;
    recordOf(GetParam().archive).readLines(lines);
    lines.removeEmptyStrings();
    // The extra line is the header. A wrong count ends the test here, because the loop pairs line
    // i + 1 with record i.
    ASSERT_EQ(static_cast<size_t>(lines.size()), records.size() + 1);
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(lines[static_cast<int>(i) + 1], ZelvikArtArchives::captionRecordLine(GetParam().archive, records[i]));
}

std::vector<Row> rows()
{
    std::vector<Row> result;
    for (const char* archive : archivesWithCaptions)
        result.push_back({archive});
    return result;
}

INSTANTIATE_TEST_SUITE_P(Archives, ZelvikCaptionRecordTest, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             // GoogleTest allows no spaces in test names, so "Digital Delay"
                             // becomes "DigitalDelay".
                             std::string name = info.param.archive;
                             std::erase(name, ' ');
                             return name;
                         });

// The record measures what lies under the caption: grey on slate (below 4.5 : 1) and two lines shrunk to fit a box
// too low for them show in the record.
TEST(ZelvikCaptionRecordTest, RecordShowsTheBackgroundUnderTheTextAndTheFittedHeight)
{
    // The image is slate up to x = 140 and white from there on. The first caption's box ends at
    // 130 and the second starts at 160, so each lies wholly on one colour.
    juce::Image image(juce::Image::ARGB, 300, 100, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    g.fillAll(ZelvikStyle::slate());
    g.setColour(ZelvikStyle::white());
    g.fillRect(140, 0, 160, 100);
    const ZelvikArt::CaptionLog log;
    ZelvikArt::drawCaption(g, image, "GAIN", {0.0f, 0.0f, 130.0f, 50.0f}, 30.0f, 1.5f, ZelvikStyle::grey());
    ZelvikArt::drawCaption(g, image, "PRESENCE AND RESONANCE", {160.0f, 50.0f, 130.0f, 50.0f}, 30.0f, 1.5f,
                           ZelvikStyle::charcoal(), juce::Justification::centred, 2);
    ASSERT_EQ(log.records.size(), 2u);
    EXPECT_EQ(log.records[0].background, ZelvikStyle::slate());
    // 30 / 1.5 = 20: the record holds the height in design units, not in image pixels.
    EXPECT_NEAR(log.records[0].designHeight, 20.0f, 0.01f);
    EXPECT_LT(ZelvikArt::contrastRatio(log.records[0].colour, log.records[0].background), 4.5);
    EXPECT_EQ(log.records[1].background, ZelvikStyle::white());
    // Unshrunk, this caption would be recorded at 20 as well, so a value below 19 shows that the
    // fitted height is what counts.
    EXPECT_LT(log.records[1].designHeight, 19.0f);
}

TEST(ZelvikCaptionRecordTest, ContrastRatioFollowsTheRelativeLuminanceRule)
{
    // The lighter luminance plus 0.05 is divided by the darker plus 0.05: 1.05 / 0.05 = 21 for
    // black and white, and 1 for equal colours.
    EXPECT_NEAR(ZelvikArt::contrastRatio(juce::Colours::black, juce::Colours::white), 21.0, 1e-9);
    EXPECT_NEAR(ZelvikArt::contrastRatio(juce::Colours::white, juce::Colours::white), 1.0, 1e-9);
    // #767676 on white is the lightest grey that passes 4.5 : 1.
    EXPECT_NEAR(ZelvikArt::contrastRatio(juce::Colour(0xFF767676u), juce::Colours::white), 4.54, 0.01);
}

} // namespace
