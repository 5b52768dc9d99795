/*
 * Runs the screenshot tool as a separate process through the shell and judges it from outside: by
 * its exit status, the files it leaves and the text it prints. The first test makes one run into a
 * temporary folder, then loads the pictures back and checks their size, their variety of colours
 * and, for the cabinet view, the text drawn in fixed areas. The parameterised test tries short
 * command lines from inside an empty folder and checks which stream carries the usage. Both delete
 * their folder as the last step, so a fatal assertion leaves it on disk.
 */
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <sys/wait.h>

namespace {

// Counting stops once `limit` is reached, so a result equal to the limit means "at least that
// many". Both loop conditions test the set, which ends the scan in the middle of a row. Alpha is
// part of the value, and an image without pixels gives 0.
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
    // This only picks an unused name. Nothing here creates the folder, so the tool has to.
    const juce::File folder =
        juce::File::createTempFile("-screenshots"); // a random name: runs side by side never share it
    // Both paths are quoted so that the shell keeps a path with spaces as one argument.
    const juce::String command =
        juce::String("\"") + VANTOR_SCREENSHOT_TOOL + "\" --output \"" + folder.getFullPathName() + "\"";
    // Fatal, because without a successful run each picture check below would only repeat the same
    // failure.
    ASSERT_EQ(std::system(command.toRawUTF8()), 0);

    struct Row
    {
        // The picture's file name without its suffix; the width and height are its size in pixels
        // at scale 1.
        const char* name;
        int width;
        int height;
    };
    for (const Row& row : {Row{"LookAndFeelGallery", 1200, 860},
                           Row{"CommonsImages", 1200, 700},
                           Row{"InputLevelPopup", 1600, 900},
                           Row{"Alerts", 1000, 320},
                           Row{"Meters", 900, 400},
                           Row{"MainWindow", 1600, 900},
                           Row{"MainWindowDefaultSize", 1200, 675},
                           Row{"Amp3Panel", 1600, 900},
                           Row{"Amp3PanelSmall", 800, 450},
                           Row{"Amp2Panel", 1600, 900},
                           Row{"Amp2PanelSmall", 800, 450},
                           Row{"Amp1Panel", 1600, 900},
                           Row{"Amp1PanelSmall", 800, 450},
                           Row{"BasicCompressorPanel", 533, 533},
                           Row{"SovrellePanel", 533, 533},
                           Row{"GrelvanePanel", 533, 533},
                           Row{"OstrovelPanel", 533, 533},
                           Row{"ParametricEqPanel", 533, 533},
                           Row{"DigitalDelayPanel", 533, 533},
                           Row{"DigitalReverbPanel", 533, 533},
                           Row{"TunerPopupInTuneOverEditor", 1600, 900},
                           Row{"TunerPopupInTune", 1000, 331},
                           Row{"TunerPopupFlatOverEditor", 1600, 900},
                           Row{"TunerPopupFlat", 1000, 331},
                           Row{"TunerMiniOverEditor", 1600, 900},
                           Row{"TunerMini", 64, 92},
                           Row{"MidiSettingsGlobalOverEditor", 1600, 900},
                           Row{"MidiSettingsGlobal", 900, 780},
                           Row{"MidiSettingsPresetOverEditor", 1600, 900},
                           Row{"MidiSettingsPreset", 900, 780},
                           Row{"InputLevelPopupOverEditor", 1600, 900},
                           Row{"InputLevelPopupAlone", 798, 360},
                           Row{"UpdatePopup", 600, 300},
                           Row{"UpdatePopupOverEditor", 1600, 900},
                           Row{"AmplifierViewAmp1", 1600, 900},
                           Row{"AmplifierViewAmp2", 1600, 900},
                           Row{"AmplifierViewAmp3", 1600, 900},
                           Row{"StompboxesView", 1600, 900},
                           Row{"EffectsView", 1600, 900},
                           Row{"ModelSelectorAmplifier", 1600, 900},
                           Row{"ModelSelectorStompbox", 1600, 900},
                           Row{"CabinetPanel", 1600, 900},
                           Row{"CabinetPanelExternal", 1600, 900},
                           Row{"CreateBankDialog", 350, 200},
                           Row{"RegisterWindow", 400, 400},
                           Row{"UserProfileEditor", 350, 285}}) {
        for (int scale : {1, 2}) {
            const juce::File file = folder.getChildFile(juce::String(row.name) + (scale == 1 ? ".png" : "@2x.png"));
            const juce::Image image = juce::ImageFileFormat::loadFrom(file);
            // A missing or undecodable file loads as a null image. Stopping here reports the path
            // instead of a size of 0 x 0.
            ASSERT_TRUE(image.isValid()) << file.getFullPathName();
            // Amp3PanelSmall, 800 x 450 in the table, must be 1600 x 900 at scale 2.
            EXPECT_EQ(image.getWidth(), row.width * scale) << row.name;
            EXPECT_EQ(image.getHeight(), row.height * scale) << row.name;
            // A blank or nearly flat picture would pass the size checks. The limit equals the
            // bound, so a busy picture is scanned only until its 64th colour.
            EXPECT_GE(distinctColours(image, 64), 64) << row.name;
        }
    }

    // The cabinet view shows the default program's cabinets as the program does: each cabinet box names its
    // cabinet (light text inside the box) and the mix shows its shares. Without the built-in cabinets, or without
    // the view's idle step, both stay empty.
    const juce::Image cabinets = juce::ImageFileFormat::loadFrom(folder.getChildFile("CabinetViewDefaultSize.png"));
    ASSERT_TRUE(cabinets.isValid());
    // The rectangle is x, y, width, height in pixels of the scale 1 picture; its right and bottom
    // edges are exclusive.
    const auto lightPixelsIn = [&cabinets](juce::Rectangle<int> area) {
        int light = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x) {
                const juce::Colour colour = cabinets.getPixelAt(x, y);
                // Testing the darkest channel accepts only light, nearly neutral pixels: white
                // counts, while pure yellow (255, 255, 0) has a minimum of 0 and does not.
                light += std::min({colour.getRed(), colour.getGreen(), colour.getBlue()}) > 200 ? 1 : 0;
            }
        return light;
    };
    // The area holds 220 x 15 = 3300 pixels, so about 3 % of them must be light.
    EXPECT_GE(lightPixelsIn({160, 113, 220, 15}), 100) << "cabinet 1's box names no cabinet";
    EXPECT_GE(lightPixelsIn({786, 113, 220, 15}), 100) << "cabinet 2's box names no cabinet";
    EXPECT_GE(lightPixelsIn({440, 112, 40, 16}), 20) << "the mix shows no share";
    folder.deleteRecursively();
}

// The command line is read before anything is photographed: asking for help writes nothing, and a command line the
// tool does not understand is refused with its usage rather than taken for a folder name.
struct CommandLineRow
{
    const char* name;
    // Pasted into the shell command without quotes, so the shell splits it: "first second" reaches
    // the tool as two arguments.
    const char* arguments;
    int exitCode;
    bool usageOnStandardOutput;
    bool usageOnStandardError;
};

// Test output names a row by its name.
void PrintTo(const CommandLineRow& row, std::ostream* os)
{
    *os << row.name;
}

class ScreenshotCommandLineTest : public ::testing::TestWithParam<CommandLineRow>
{};

TEST_P(ScreenshotCommandLineTest, AnswersWithTheUsageAndWritesNothing)
{
    const CommandLineRow& row = GetParam();
    const juce::File work = juce::File::createTempFile("-screenshot-cli");
    // The folder must exist before the command's `cd`, which would otherwise fail and keep the
    // tool from starting.
    ASSERT_TRUE(work.createDirectory());
    const juce::File out = work.getChildFile("stdout.txt");
    const juce::File err = work.getChildFile("stderr.txt");
    // The tool runs inside the folder, so a relative name such as "shots" would be created there
    // and be counted below.
    const juce::String command = "cd \"" + work.getFullPathName() + "\" && \"" + VANTOR_SCREENSHOT_TOOL + "\" " +
                                 row.arguments + " > stdout.txt 2> stderr.txt";
    // The result is a wait status, not the exit code: WIFEXITED first rules out death by a signal,
    // then WEXITSTATUS extracts the code.
    const int status = std::system(command.toRawUTF8());
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), row.exitCode);
    // On standard output the usage must come first; on standard error other text may precede it.
    // Comparing with the row's flag also demands that the usage is absent from the other stream.
    EXPECT_EQ(out.loadFileAsString().startsWith("usage: vantor_ui_screenshots"), row.usageOnStandardOutput);
    EXPECT_EQ(err.loadFileAsString().contains("usage: vantor_ui_screenshots"), row.usageOnStandardError);
    // The shell creates both captures even when nothing is printed. A "shots" folder made by
    // HelpAfterAFolder would raise the count to 3.
    EXPECT_EQ(work.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 2) << "only the two captures";
    work.deleteRecursively();
}

INSTANTIATE_TEST_SUITE_P(Arguments, ScreenshotCommandLineTest,
                         ::testing::Values(CommandLineRow{"LongHelp", "--help", 0, true, false},
                                           CommandLineRow{"ShortHelp", "-h", 0, true, false},
                                           CommandLineRow{"HelpAfterAFolder", "shots --help", 0, true, false},
                                           CommandLineRow{"UnknownOption", "--scale 2", 2, false, true},
                                           CommandLineRow{"OutputWithoutFolder", "--output", 2, false, true},
                                           CommandLineRow{"EmptyOutput", "--output=", 2, false, true},
                                           CommandLineRow{"TwoFolders", "first second", 2, false, true},
                                           CommandLineRow{"OutputAndFolder", "--output first second", 2, false, true}),
                         [](const ::testing::TestParamInfo<CommandLineRow>& info) {
                             // The name becomes part of the test's name, so it must be unique
                             // among the rows and made of letters, digits or underscores.
                             return std::string(info.param.name);
                         });

} // namespace
