/*
 * Tests the drawing primitives pixel by pixel, then the archives built from them, and finally the
 * "Commons" archive file on disk. Small helpers cut a frame out of a strip, count changed pixels
 * or colours and measure a knob pointer's angle; the tests combine these with tables of expected
 * names and sizes. Drawn archives are kept in static storage and shared by the table-driven cases.
 * The last test reads a file, so the build must have written that archive before the tests run.
 */
#include "tools/ui_assets/ZelvikArt.h"
#include "tools/ui_assets/ZelvikArtArchives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace {

juce::Image frameOf(const juce::Image& strip, int frame, int frames)
{
    // Frames are stacked vertically with equal heights: in a knob strip 120 wide and 13320 high
    // with 111 frames, frame 2 covers rows 240 to 359. The clipped image counts its own rows from
    // 0.
    const int height = strip.getHeight() / frames;
    return strip.getClippedImage({0, frame * height, strip.getWidth(), height});
}

// Compares exactly, so even a one-step change in one channel counts. The loops follow the size of
// a, so both images should be equally large.
int differingPixels(const juce::Image& a, const juce::Image& b)
{
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt(x, y) != b.getPixelAt(x, y) ? 1 : 0;
    return count;
}

// Counts no further than limit, so the result means "at least this many" once it reaches it. That
// lets a 2400 x 1350 background finish after a few pixels in the usual case. Alpha is part of the
// value, so one colour at two opacities counts twice.
int distinctColours(const juce::Image& image, int limit)
{
    std::set<juce::uint32> colours;
    for (int y = 0; y < image.getHeight() && static_cast<int>(colours.size()) < limit; y += 1)
        for (int x = 0; x < image.getWidth() && static_cast<int>(colours.size()) < limit; x += 1)
            colours.insert(image.getPixelAt(x, y).getARGB());
    return static_cast<int>(colours.size());
}

// The pointer's direction in a knob frame, in degrees clockwise from up: the centroid of its white pixels.
float pointerAngle(const juce::Image& frame)
{
    double sumX = 0.0, sumY = 0.0, weight = 0.0;
    const double cx = 0.5 * frame.getWidth(), cy = 0.5 * frame.getHeight();
    for (int y = 0; y < frame.getHeight(); ++y)
        for (int x = 0; x < frame.getWidth(); ++x) {
            const juce::Colour c = frame.getPixelAt(x, y);
            // Accepts opaque, bright and nearly colourless pixels, which leaves out a coloured
            // pointer and the blended pixels along an edge.
            if (c.getAlpha() == 255 && c.getBrightness() > 0.9f && c.getSaturation() < 0.1f) {
                // The half moves the sample to the pixel's centre, so a pointer straight up sums
                // to about zero horizontally.
                sumX += x + 0.5 - cx;
                sumY += y + 0.5 - cy;
                weight += 1.0;
            }
        }
    // Rows grow downwards, so the vertical sum is negated: up gives 0, right 90 and left -90.
    // Dividing by the weight would not change the angle, so it serves just to detect an empty sum.
    // The result 1000 lies outside the range of atan2 and means that no white pixel was found.
    return weight > 0.0 ? static_cast<float>(std::atan2(sumX, -sumY) * 180.0 / juce::MathConstants<double>::pi)
                        : 1000.0f;
}

struct EntryRow
{
    const char* fileName;
    int frames;
    int width;
    int frameHeight;
};

class ZelvikArtCommonsTest : public ::testing::TestWithParam<EntryRow>
{
protected:
    static const std::vector<ZelvikArtArchives::Entry>& entries()
    {
        // Drawn at the first request and then shared by all cases of this fixture, which also
        // keeps the pointers from find() valid between them.
        static const std::vector<ZelvikArtArchives::Entry> all = ZelvikArtArchives::entriesFor("Commons");
        return all;
    }

    static const ZelvikArtArchives::Entry* find(const juce::String& name)
    {
        for (const auto& entry : entries())
            if (entry.fileName == name)
                return &entry;
        return nullptr;
    }
};

TEST_P(ZelvikArtCommonsTest, ExistsWithItsFramesAndIsNotOneColour)
{
    const ZelvikArtArchives::Entry* entry = find(GetParam().fileName);
    // Stops the case here when the name is unknown, because the checks below dereference the
    // entry.
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->frames, GetParam().frames);
    EXPECT_EQ(entry->image.getWidth(), GetParam().width);
    EXPECT_EQ(entry->image.getHeight(), GetParam().frames * GetParam().frameHeight);
    EXPECT_EQ(entry->image.getHeight() % entry->frames, 0);
    // A blank picture has one colour and a flat shape with hard edges on a clear ground has two,
    // so three shows that something more was drawn.
    EXPECT_GE(distinctColours(entry->image, 3), 3);
    // For a two-state button the frames must be visibly different; more than 20 pixels rules out a
    // pair that differs by a stray pixel.
    if (entry->frames == 2) {
        EXPECT_GT(differingPixels(frameOf(entry->image, 0, 2), frameOf(entry->image, 1, 2)), 20);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ZelvikArtCommonsTest,
    ::testing::Values(EntryRow{"KnobDefault.png", 111, 120, 120}, EntryRow{"ButtonPower.png", 2, 54, 54},
                      EntryRow{"ButtonPhase.png", 2, 54, 54}, EntryRow{"ButtonLink.png", 2, 54, 54},
                      EntryRow{"IconClose.png", 1, 56, 56}, EntryRow{"IconPrev.png", 1, 56, 56},
                      EntryRow{"IconNext.png", 1, 56, 56}, EntryRow{"IconWarning.png", 1, 56, 56},
                      EntryRow{"IconInfo.png", 1, 56, 56}, EntryRow{"BackgroundFade.png", 1, 2400, 1350},
                      EntryRow{"Background.png", 1, 2400, 1350}, EntryRow{"Logo.png", 1, 100, 31},
                      EntryRow{"IconResize.png", 1, 56, 56}, EntryRow{"IconSwap.png", 1, 56, 56},
                      EntryRow{"IconRefreshYellow.png", 1, 56, 56}, EntryRow{"ButtonLock.png", 2, 56, 56},
                      EntryRow{"IconGear.png", 1, 56, 56}, EntryRow{"ButtonTunerModule.png", 2, 180, 120},
                      EntryRow{"ButtonStompModule.png", 2, 180, 120}, EntryRow{"ButtonAmpModule.png", 2, 180, 120},
                      EntryRow{"ButtonCabModule.png", 2, 180, 120}, EntryRow{"ButtonFxModule.png", 2, 180, 120},
                      EntryRow{"ButtonMidiSettingsModule.png", 2, 180, 120}, EntryRow{"TunerView.png", 1, 1500, 497},
                      EntryRow{"ButtonMute.png", 2, 84, 84}, EntryRow{"KnobTuner.png", 111, 120, 120},
                      EntryRow{"CabinetView.png", 1, 2400, 1350}, EntryRow{"CabBritLeft.png", 1, 2400, 1350},
                      EntryRow{"CabBritRight.png", 1, 2400, 1350}, EntryRow{"CabCali2000Left.png", 1, 2400, 1350},
                      EntryRow{"CabCali2000Right.png", 1, 2400, 1350}, EntryRow{"CabCali2001Left.png", 1, 2400, 1350},
                      EntryRow{"CabCali2001Right.png", 1, 2400, 1350}, EntryRow{"KnobMicrophone.png", 45, 128, 128}),
    [](const ::testing::TestParamInfo<EntryRow>& info) {
        // GoogleTest does not accept a dot in a test name, so the extension is cut off:
        // "IconGear.png" becomes IconGear. File names are unique within "Commons", so no archive
        // prefix is needed.
        return juce::String(info.param.fileName).upToFirstOccurrenceOf(".", false, false).toStdString();
    });

TEST(ZelvikArtTest, CommonsHoldsExactlyTheTable)
{
    // The table finds missing or misshapen members but would not notice an extra one; this total
    // does. It has to change together with the table.
    EXPECT_EQ(ZelvikArtArchives::entriesFor("Commons").size(), 34u);
    EXPECT_TRUE(ZelvikArtArchives::entriesFor("No Such Archive").empty());
}

TEST(ZelvikArtTest, KnobFramesTurnInSmallStepsOverThreeHundredDegrees)
{
    constexpr int frames = 111;
    const juce::Image strip = ZelvikArt::knobStrip(frames, 120);
    // There is one step fewer than there are frames: 300 / 110 is about 2.73 degrees. Frame 0
    // points to -150, frame 55 straight up and frame 110 to 150.
    const float step = 300.0f / (frames - 1);
    float previous = pointerAngle(frameOf(strip, 0, frames));
    EXPECT_NEAR(previous, -150.0f, 1.5f);
    for (int frame = 1; frame < frames; ++frame) {
        const juce::Image image = frameOf(strip, frame, frames);
        const float angle = pointerAngle(image);
        // The range stays clear of the jump between 180 and -180, so plain subtraction works. The
        // tolerance is well below one step, so a repeated or skipped frame fails.
        EXPECT_NEAR(angle - previous, step, 0.75f) << frame;
        // A small rotation changes only the pixels near the pointer.
        EXPECT_LT(differingPixels(image, frameOf(strip, frame - 1, frames)), 120 * 120 / 10) << frame;
        previous = angle;
    }
    // Small deviations could pass in every step and still add up, so the end position is checked
    // on its own.
    EXPECT_NEAR(previous, 150.0f, 1.5f);
    EXPECT_GT(differingPixels(frameOf(strip, 0, frames), frameOf(strip, frames - 1, frames)), 200);
}

TEST(ZelvikArtTest, ButtonFramesDifferOnlyInTheSymbolsColour)
{
    const juce::Image strip = ZelvikArt::toggleStrip(ZelvikArt::powerSymbol(), 54);
    const juce::Image off = frameOf(strip, 0, 2), on = frameOf(strip, 1, 2);
    int brighter = 0;
    for (int y = 0; y < 54; ++y)
        for (int x = 0; x < 54; ++x)
            if (off.getPixelAt(x, y) != on.getPixelAt(x, y)) {
                // The small allowance absorbs rounding in the brightness calculation. Pixels that
                // are equal in both frames never get here.
                EXPECT_GE(on.getPixelAt(x, y).getBrightness(), off.getPixelAt(x, y).getBrightness() - 1e-3f);
                ++brighter;
            }
    // Without this lower limit two identical frames would pass, since the loop would have nothing
    // to check.
    EXPECT_GT(brighter, 50);
}

TEST(ZelvikArtTest, UnusedPrimitivesKeepTheirFramesApart)
{
    const struct
    {
        const char* name;
        juce::Image strip;
        int frames;
    } rows[] = {{"lamp", ZelvikArt::lampStrip(40), 2},
                {"kick", ZelvikArt::kickButtonStrip(40), 2},
                {"switch", ZelvikArt::switchStrip(3, 40), 3}};
    // Every strip is drawn at size 40, so its height is 40 times its frame count. Neighbouring
    // frames are compared: 0 with 1 and, for the switch, 1 with 2.
    for (const auto& row : rows) {
        ASSERT_EQ(row.strip.getHeight(), row.frames * 40) << row.name;
        for (int frame = 1; frame < row.frames; ++frame)
            EXPECT_GT(differingPixels(frameOf(row.strip, frame - 1, row.frames), frameOf(row.strip, frame, row.frames)),
                      10)
                << row.name << " " << frame;
    }
    // In this primitive the lit state is frame 1, and its middle is the plain amber, not blended
    // with anything.
    const juce::Image lit = frameOf(ZelvikArt::lampStrip(40), 1, 2);
    EXPECT_EQ(lit.getPixelAt(20, 20).getARGB(), ZelvikArt::amber);
}

TEST(ZelvikArtTest, BackgroundCarriesTheModelNameAndCaptions)
{
    const juce::Image plain = ZelvikArt::background(400, 300, juce::Colour(0xFF36454Bu), "", {});
    const juce::Image named =
        ZelvikArt::background(400, 300, juce::Colour(0xFF36454Bu), "Grelvane", {{"Drive", {100.0f, 200.0f}, 14.0f}});
    // The middle keeps exactly the panel colour that was passed in, while the corner pixel belongs
    // to a grey border.
    EXPECT_EQ(plain.getPixelAt(200, 150).getARGB(), 0xFF36454Bu);
    EXPECT_EQ(plain.getPixelAt(0, 0).getARGB(), 0xFF959595u);
    // Both pictures have the same size and panel colour, so a difference can come just from the
    // text. The top 50 rows are searched for the name, and rows 190 to 209 for the caption placed
    // at y = 200.
    EXPECT_GT(differingPixels(plain.getClippedImage({0, 0, 400, 50}), named.getClippedImage({0, 0, 400, 50})), 100);
    EXPECT_GT(differingPixels(plain.getClippedImage({0, 190, 400, 20}), named.getClippedImage({0, 190, 400, 20})), 20);
}

TEST(ZelvikArtTest, FadeIsClearInTheCentreAndSixtyPercentCharcoalAtTheEdges)
{
    const juce::Image fade = ZelvikArt::fadeOverlay(240, 135);
    EXPECT_EQ(fade.getPixelAt(120, 67).getAlpha(), 0);
    const juce::Colour corner = fade.getPixelAt(0, 0);
    // Sixty percent of 255 is 153. The tolerance of 2 allows for rounding, for the red channel as
    // well, since ARGB pixels are stored multiplied by their alpha.
    EXPECT_NEAR(corner.getAlpha(), 153, 2);
    EXPECT_NEAR(corner.getRed(), 0x20, 2);
}

TEST(ZelvikArtTest, TwoRunsWriteIdenticalFiles)
{
    const juce::File root = juce::File::createTempFile("art");
    // The root is just an unused temporary name at this point; both runs get a folder of their own
    // beneath it so that neither overwrites the other.
    ASSERT_TRUE(ZelvikArtArchives::writeArchive("Commons", root.getChildFile("first")));
    ASSERT_TRUE(ZelvikArtArchives::writeArchive("Commons", root.getChildFile("second")));
    ASSERT_TRUE(ZelvikArtArchives::writeLogo(root.getChildFile("first/OrvaneLogo.png")));
    ASSERT_TRUE(ZelvikArtArchives::writeLogo(root.getChildFile("second/OrvaneLogo.png")));
    const auto files = root.getChildFile("first").findChildFiles(juce::File::findFiles, false);
    // One more than the archive's members, because the logo was written into the same folder.
    EXPECT_EQ(files.size(), static_cast<int>(ZelvikArtArchives::entriesFor("Commons").size()) + 1);
    for (const juce::File& file : files) {
        juce::MemoryBlock a, b;
        ASSERT_TRUE(file.loadFileAsData(a));
        ASSERT_TRUE(root.getChildFile("second").getChildFile(file.getFileName()).loadFileAsData(b));
        // Two empty files would compare equal, so a minimum size comes first.
        EXPECT_GT(a.getSize(), 100u);
        EXPECT_TRUE(a == b) << file.getFileName();
    }
    root.deleteRecursively();
}

TEST(ZelvikArtTest, LogoIsTwoHundredFiftySixSquare)
{
    const juce::Image logo = ZelvikArtArchives::logoImage();
    EXPECT_EQ(logo.getWidth(), 256);
    EXPECT_EQ(logo.getHeight(), 256);
    // This point is near the top edge but inside the shape, and it must have the opaque ground
    // colour unmixed.
    EXPECT_EQ(logo.getPixelAt(128, 20).getARGB(), 0xFF36454Bu);
    EXPECT_GE(distinctColours(logo, 10), 10);
}

} // namespace

namespace {

// Names the archive as well, because files such as "Knob.png" and "Background.png" occur in
// several of them.
struct PanelEntryRow
{
    const char* archive;
    const char* fileName;
    int frames;
    int width;
    int frameHeight;
};

const ZelvikArtArchives::Entry* findPanelEntry(const juce::String& archive, const juce::String& fileName)
{
    // Drawn once per archive: the knob strips are large.
    static std::map<juce::String, std::vector<ZelvikArtArchives::Entry>> drawn;
    auto found = drawn.find(archive);
    // An archive is drawn when its first row asks for it. Adding another does not move the stored
    // vectors, so pointers returned earlier stay valid.
    if (found == drawn.end())
        found = drawn.emplace(archive, ZelvikArtArchives::entriesFor(archive)).first;
    for (const auto& entry : found->second)
        if (entry.fileName == fileName)
            return &entry;
    return nullptr;
}

std::vector<PanelEntryRow> panelEntryRows()
{
    std::vector<PanelEntryRow> rows;
    for (const char* archive :
         {"Basic Compressor", "Sovrelle", "Grelvane", "Ostrovel", "Digital Delay", "Digital Reverb", "Parametric Eq"}) {
        // The name is wrapped in a juce::String because comparing two char pointers would compare
        // addresses. The equaliser is left out here since its three coloured knobs, 96 pixels
        // wide, are added below.
        if (juce::String(archive) != "Parametric Eq")
            rows.push_back({archive, "Knob.png", 128, 144, 144});
        rows.push_back({archive, "ButtonFootswitch.png", 2, 144, 144});
        rows.push_back({archive, "IndicatorPower.png", 2, 40, 40});
        rows.push_back({archive, "Background.png", 1, 800, 800});
    }
    // Includes the three amplifiers, whose own table leaves the selector plate out.
    for (const char* archive : {"Amp 1", "Amp 2", "Amp 3", "Basic Compressor", "Sovrelle", "Grelvane", "Ostrovel",
                                "Digital Delay", "Digital Reverb", "Parametric Eq"})
        rows.push_back({archive, "Selector.png", 1, 810, 270});
    for (const char* knob : {"KnobRed.png", "KnobCyan.png", "KnobViolet.png"})
        rows.push_back({"Parametric Eq", knob, 128, 96, 96});
    rows.push_back({"Digital Delay", "ButtonSync.png", 2, 80, 48});
    return rows;
}

class ZelvikArtPanelTest : public ::testing::TestWithParam<PanelEntryRow>
{};

TEST_P(ZelvikArtPanelTest, ExistsWithItsFramesAndIsNotOneColour)
{
    // GoogleTest owns the parameter for the whole case, so a reference is enough.
    const PanelEntryRow& row = GetParam();
    const ZelvikArtArchives::Entry* entry = findPanelEntry(row.archive, row.fileName);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->frames, row.frames);
    EXPECT_EQ(entry->image.getWidth(), row.width);
    EXPECT_EQ(entry->image.getHeight(), row.frames * row.frameHeight);
    EXPECT_GE(distinctColours(entry->image, 3), 3);
    if (row.frames == 2) {
        EXPECT_GT(differingPixels(frameOf(entry->image, 0, 2), frameOf(entry->image, 1, 2)), 20);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Panels, ZelvikArtPanelTest, ::testing::ValuesIn(panelEntryRows()),
    [](const ::testing::TestParamInfo<PanelEntryRow>& info) {
        // Archive and file name together make the test name unique: "Amp 1" with "Selector.png"
        // gives Amp1Selector.
        return juce::String(info.param.archive).removeCharacters(" ").toStdString() +
               juce::String(info.param.fileName).upToFirstOccurrenceOf(".", false, false).toStdString();
    });

TEST(ZelvikArtTest, EqualiserKnobsWearTheirAccentOnRimAndPointer)
{
    struct Accent
    {
        const char* fileName;
        juce::uint32 colour;
    };
    for (const Accent& accent : {Accent{"KnobRed.png", 0xFFE0524Fu}, Accent{"KnobCyan.png", 0xFF3FBFD0u},
                                 Accent{"KnobViolet.png", 0xFF9A7FE0u}}) {
        const ZelvikArtArchives::Entry* entry = findPanelEntry("Parametric Eq", accent.fileName);
        ASSERT_NE(entry, nullptr) << accent.fileName;
        const juce::Image first = frameOf(entry->image, 0, 128);
        // The rim at the top of the disc and the pointer's inner end (down-left at frame 0) are both the accent.
        const juce::Colour rim = first.getPixelAt(48, 48 - static_cast<int>(0.42f * 96) + 2);
        EXPECT_EQ(rim.getARGB(), accent.colour) << accent.fileName;
        // Here 1000 is the wanted answer: pointerAngle() returns it when it finds no white pixel.
        EXPECT_EQ(pointerAngle(first), 1000.0f) << "no white is left in the pointer of " << accent.fileName;
    }
}

TEST(ZelvikArtTest, SyncButtonIsLitInItsFirstFrame)
{
    const ZelvikArtArchives::Entry* entry = findPanelEntry("Digital Delay", "ButtonSync.png");
    ASSERT_NE(entry, nullptr);
    // This button has its lit state in frame 0, unlike the module buttons of the footer. Frames
    // are 80 x 48, so (40, 24) is the middle of the first and adding 48 to y gives the same spot
    // in the second.
    EXPECT_EQ(entry->image.getPixelAt(40, 24).getARGB(), 0xFFFFB347u);
    EXPECT_NE(entry->image.getPixelAt(40, 48 + 24).getARGB(), 0xFFFFB347u);
}

} // namespace

// The archive the build wrote carries every generated member of "Commons" (the swap buttons' icon among them), each
// decoding to the generated picture's size.
TEST(ZelvikArtTest, BuiltCommonsArchiveCarriesEveryGeneratedMember)
{
    // The folder comes from a macro that the build has to define. The .rsc file is opened as a zip
    // archive below.
    const juce::File archive = juce::File(VANTOR_BUILT_ARCHIVES).getChildFile("Commons.rsc");
    ASSERT_TRUE(archive.existsAsFile()) << archive.getFullPathName();
    juce::ZipFile zip(archive);
    const std::vector<ZelvikArtArchives::Entry> entries = ZelvikArtArchives::entriesFor("Commons");
    bool swapIcon = false;
    for (const ZelvikArtArchives::Entry& entry : entries) {
        const int index = zip.getIndexOfFileName(entry.fileName);
        // The index is -1 when the archive has no member of that name, so this check must come
        // before the stream is opened.
        ASSERT_GE(index, 0) << entry.fileName;
        std::unique_ptr<juce::InputStream> stream(zip.createStreamForEntry(index));
        ASSERT_NE(stream, nullptr) << entry.fileName;
        const juce::Image image = juce::ImageFileFormat::loadFrom(*stream);
        // Compares sizes, not pixels. Data that cannot be decoded yields a null image with empty
        // bounds, which fails here as well.
        EXPECT_EQ(image.getBounds(), entry.image.getBounds()) << entry.fileName;
        swapIcon = swapIcon || entry.fileName == "IconSwap.png";
    }
    EXPECT_TRUE(swapIcon);
}
