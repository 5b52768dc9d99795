/*
 * Checks the generated pictures of the three amplifier archives against a table of names, frame
 * counts and sizes. The table is built once for the parameterised test, which looks its row's
 * entry up by archive and name, while a separate test compares the archives' totals so that
 * surplus members are noticed too. Lookups go through a cache that lives as long as the process,
 * so an archive is drawn once and pointers to its entries stay valid between tests.
 */
#include "tools/ui_assets/ZelvikArtArchives.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <string>

namespace {

// One archive member: its frames and frame size, and for a lamp the frame that shows it lit (-1: not a lamp).
struct AmpEntryRow
{
    // The row does not own its strings, so they must be literals or otherwise outlive the test
    // run.
    const char* archive;
    const char* fileName;
    int frames;
    int width;
    int frameHeight;
    int litFrame = -1;
};

// GoogleTest finds this function by its name and parameter type and uses it to print a row in its
// messages; without it the row would appear as raw bytes.
void PrintTo(const AmpEntryRow& row, std::ostream* out)
{
    *out << row.archive << " " << row.fileName;
}

const std::vector<ZelvikArtArchives::Entry>& entriesOf(const std::string& archive)
{
    // Drawing an archive is costly, so it happens on first request. Map nodes do not move when
    // others are added, which keeps earlier references valid.
    static std::map<std::string, std::vector<ZelvikArtArchives::Entry>> cache;
    auto it = cache.find(archive);
    if (it == cache.end())
        it = cache.emplace(archive, ZelvikArtArchives::entriesFor(juce::String(archive))).first;
    return it->second;
}

const ZelvikArtArchives::Entry* find(const std::string& archive, const juce::String& fileName)
{
    for (const auto& entry : entriesOf(archive))
        if (entry.fileName == fileName)
            return &entry;
    return nullptr;
}

// The summed brightness of a frame, weighted by alpha.
double brightness(const juce::Image& strip, int frame, int frames)
{
    const int height = strip.getHeight() / frames;
    double sum = 0.0;
    for (int y = frame * height; y < (frame + 1) * height; ++y)
        for (int x = 0; x < strip.getWidth(); ++x) {
            // A fully transparent pixel adds nothing, whatever colour it holds, so the area around
            // a lamp does not count.
            const juce::Colour c = strip.getPixelAt(x, y);
            sum += static_cast<double>(c.getBrightness()) * c.getFloatAlpha();
        }
    return sum;
}

class ZelvikAmpArtTest : public ::testing::TestWithParam<AmpEntryRow>
{};

TEST_P(ZelvikAmpArtTest, ExistsWithItsFramesAndSizeAndLampsLightTheirLitFrame)
{
    const AmpEntryRow& row = GetParam();
    const ZelvikArtArchives::Entry* entry = find(row.archive, row.fileName);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->frames, row.frames);
    EXPECT_EQ(entry->image.getWidth(), row.width);
    EXPECT_EQ(entry->image.getHeight(), row.frames * row.frameHeight);
    if (row.litFrame >= 0) {
        // Rows with a lit frame have exactly two frames, hence the constant 2 and 1 - litFrame for
        // the other one. The lit frame is 1 in "Amp 3" but 0 in "Amp 2" and "Amp 1".
        const double lit = brightness(entry->image, row.litFrame, 2);
        const double dark = brightness(entry->image, 1 - row.litFrame, 2);
        EXPECT_GT(lit, 1.5 * dark);
    }
}

std::vector<AmpEntryRow> rows()
{
    std::vector<AmpEntryRow> all;
    for (const char* channel : {"CH1", "CH2", "CH3"})
        for (const char* part : {"Gain", "Bass", "Mid", "Treble", "Presence", "Master"}) {
            // The rows keep bare pointers to these composed names. The set is static, so the
            // strings outlive this function, and its nodes stay put as more names are inserted, so
            // earlier pointers remain valid.
            static std::set<std::string> names;
            const char* name = names.insert(std::string(channel) + part + ".png").first->c_str();
            all.push_back({"Amp 3", name, 111, 100, 100});
        }
    all.push_back({"Amp 3", "CH1Switch.png", 2, 72, 108});
    all.push_back({"Amp 3", "CH2Switch.png", 3, 72, 108});
    all.push_back({"Amp 3", "CH3Switch.png", 3, 72, 108});
    for (const char* lamp : {"CH1LED.png", "CH2LED.png", "CH3LED.png"})
        all.push_back({"Amp 3", lamp, 2, 48, 48, 1});
    all.push_back({"Amp 3", "PowerSwitch.png", 2, 80, 120});
    all.push_back({"Amp 3", "PowerLED.png", 2, 40, 40, 1});

    for (const char* knob : {"CleanBass.png", "CleanMid.png", "CleanTreble.png", "CleanVolume.png", "CrunchGain.png",
                             "CrunchBass.png", "CrunchMid.png", "CrunchTreble.png", "CrunchVolume.png", "UltraGain.png",
                             "UltraBass.png", "UltraMid.png", "UltraTreble.png", "UltraVolume.png", "Master.png"})
        all.push_back({"Amp 2", knob, 111, 128, 128});
    all.push_back({"Amp 2", "ButtonChannel.png", 3, 100, 100});
    all.push_back({"Amp 2", "ButtonDamping.png", 3, 100, 100});
    for (const char* indicator : {"IndicatorClean.png", "IndicatorCrunch.png", "IndicatorUltra.png"})
        all.push_back({"Amp 2", indicator, 2, 32, 32, 0});
    all.push_back({"Amp 2", "ButtonPower.png", 2, 100, 100});
    all.push_back({"Amp 2", "PowerLED.png", 2, 40, 40, 0});

    for (const char* knob : {"RhythmPreGain.png", "LeadPreGain.png", "Low.png", "Mid.png", "High.png",
                             "RhythmPostGain.png", "LeadPostGain.png", "Resonance.png", "Presence.png"})
        all.push_back({"Amp 1", knob, 111, 108, 108});
    for (const char* button : {"ButtonChannel.png", "ButtonBright.png", "ButtonCrunch.png"})
        all.push_back({"Amp 1", button, 2, 54, 32});
    all.push_back({"Amp 1", "IndicatorRhythm.png", 2, 40, 40, 0});
    all.push_back({"Amp 1", "IndicatorLead.png", 2, 40, 40, 0});
    all.push_back({"Amp 1", "IndicatorPower.png", 2, 40, 40, 0});
    all.push_back({"Amp 1", "ButtonPower.png", 2, 80, 120});
    // With a single frame there is no dark state to compare, so the row has no lit frame and a
    // test of its own checks the colour.
    all.push_back({"Amp 1", "IndicatorInput.png", 1, 40, 40});

    for (const char* archive : {"Amp 3", "Amp 2", "Amp 1"})
        all.push_back({archive, "Background.png", 1, 2400, 1350});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Table, ZelvikAmpArtTest, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<AmpEntryRow>& info) {
                             // Test names must be unique and free of spaces and dots. The archive
                             // goes in front because names such as "PowerLED.png" occur in more
                             // than one; "Amp 3" with "CH1Gain.png" gives Amp3_CH1Gain.
                             juce::String name =
                                 juce::String(info.param.archive) + "_" +
                                 juce::String(info.param.fileName).upToFirstOccurrenceOf(".", false, false);
                             return name.removeCharacters(" ").toStdString();
                         });

TEST(ZelvikAmpArtTest, ArchivesHoldExactlyTheirTables)
{
    // Each count ends with the model selector's name plate.
    EXPECT_EQ(entriesOf("Amp 3").size(), 18u + 3u + 3u + 2u + 1u + 1u);
    // The name plate, "Selector.png", has no row in this file's table, so this total is one above
    // the archive's rows: 24 against 23.
    EXPECT_EQ(entriesOf("Amp 2").size(), 15u + 2u + 3u + 2u + 1u + 1u);
    EXPECT_EQ(entriesOf("Amp 1").size(), 9u + 3u + 3u + 1u + 1u + 1u + 1u);
}

TEST(ZelvikAmpArtTest, IndicatorInputIsAmberInItsMiddle)
{
    const ZelvikArtArchives::Entry* entry = find("Amp 1", "IndicatorInput.png");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->image.getPixelAt(20, 20), juce::Colour(0xFFFFB347u));
}

} // namespace
