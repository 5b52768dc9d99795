#include "testing/TempFolder.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace {

int distinctColours(const juce::Image& image, int limit)
{
    std::set<juce::uint32> colours;
    for (int y = 0; y < image.getHeight() && static_cast<int>(colours.size()) < limit; ++y)
        for (int x = 0; x < image.getWidth() && static_cast<int>(colours.size()) < limit; ++x)
            colours.insert(image.getPixelAt(x, y).getARGB());
    return static_cast<int>(colours.size());
}

TEST(ScreenshotToolTest, WritesEverySubjectAtBothScales)
{
    // A folder of the test's own: another run of this test may photograph into the temporary folder at the same time.
    const Vantor::testing::TempFolder scratch;
    const juce::File folder = juce::File(juce::String(scratch.child("screenshots")));
    const juce::String command =
        juce::String("\"") + VANTOR_SCREENSHOT_TOOL + "\" \"" + folder.getFullPathName() + "\"";
    ASSERT_EQ(std::system(command.toRawUTF8()), 0);

    struct Row
    {
        const char* name;
        int width;
        int height;
    };
    for (const Row& row :
         {Row{"LookAndFeelGallery", 1200, 860}, Row{"CommonsImages", 1200, 700}, Row{"InputLevelPopup", 1600, 900},
          Row{"Alerts", 1000, 320}, Row{"Meters", 900, 400}, Row{"MainWindow", 1600, 900},
          Row{"MainWindowDefaultSize", 1200, 675}, Row{"Amp3Panel", 1600, 900}, Row{"Amp3PanelSmall", 800, 450},
          Row{"Amp2Panel", 1600, 900}, Row{"Amp2PanelSmall", 800, 450}, Row{"Amp1Panel", 1600, 900},
          Row{"Amp1PanelSmall", 800, 450}, Row{"BasicCompressorPanel", 533, 533}, Row{"SovrellePanel", 533, 533},
          Row{"GrelvanePanel", 533, 533}, Row{"OstrovelPanel", 533, 533}, Row{"ParametricEqPanel", 533, 533},
          Row{"DigitalDelayPanel", 533, 533}, Row{"DigitalReverbPanel", 533, 533},
          Row{"TunerPopupInTuneOverEditor", 1600, 900}, Row{"TunerPopupInTune", 1000, 331},
          Row{"TunerPopupFlatOverEditor", 1600, 900}, Row{"TunerPopupFlat", 1000, 331},
          Row{"TunerMiniOverEditor", 1600, 900}, Row{"TunerMini", 64, 92},
          Row{"MidiSettingsGlobalOverEditor", 1600, 900}, Row{"MidiSettingsGlobal", 900, 780},
          Row{"MidiSettingsPresetOverEditor", 1600, 900}, Row{"MidiSettingsPreset", 900, 780},
          Row{"InputLevelPopupOverEditor", 1600, 900}, Row{"InputLevelPopupAlone", 798, 360},
          Row{"UpdatePopup", 600, 300}, Row{"UpdatePopupOverEditor", 1600, 900},
          Row{"AmplifierViewAmp1", 1600, 900}, Row{"AmplifierViewAmp2", 1600, 900},
          Row{"AmplifierViewAmp3", 1600, 900}, Row{"StompboxesView", 1600, 900}, Row{"EffectsView", 1600, 900},
          Row{"ModelSelectorAmplifier", 1600, 900}, Row{"ModelSelectorStompbox", 1600, 900},
          Row{"CabinetPanel", 1600, 900}, Row{"CabinetPanelExternal", 1600, 900}, Row{"CreateBankDialog", 350, 200},
          Row{"RegisterWindow", 400, 400}, Row{"UserProfileEditor", 350, 285}}) {
        for (int scale : {1, 2}) {
            const juce::File file = folder.getChildFile(juce::String(row.name) + (scale == 1 ? ".png" : "@2x.png"));
            const juce::Image image = juce::ImageFileFormat::loadFrom(file);
            ASSERT_TRUE(image.isValid()) << file.getFullPathName();
            EXPECT_EQ(image.getWidth(), row.width * scale) << row.name;
            EXPECT_EQ(image.getHeight(), row.height * scale) << row.name;
            EXPECT_GE(distinctColours(image, 64), 64) << row.name;
        }
    }
}

} // namespace
