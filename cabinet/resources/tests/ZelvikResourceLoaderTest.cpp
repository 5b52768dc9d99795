/*
 * Builds small zip archives of generated PNG pictures on disk and checks what the resource loader
 * makes of them: exact names, caching, late decoding, the search order of folders and use by many
 * threads. Most tests write an archive through the fixture, load from it with loadImage, then
 * check the picture and how far the loader's counters moved. The loader is the process-wide one,
 * so its archives, pictures and counts carry over from test to test. That is why counts are
 * compared with a value taken earlier in the same test and archive names include the test's name.
 */
#include "cabinet/resources/ZelvikResourceLoader.h"

#include "app_framework/PluginProperties.h"
#include "cabinet/ZelvikResourceFolders.h"
#include "testing/TempFolder.h"
#include "tools/cabinets/CabinetPackageGenerator.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Vantor::cabinets::Bytes;
using Vantor::cabinets::ZipMember;

// JUCE's image cache runs a timer, which needs JUCE to be set up for the process.
class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { juce.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};

// The initialiser runs before main, so the environment is registered by the time the tests start.
// GoogleTest takes ownership of it and deletes it, hence the plain new. The variable exists for
// that side effect alone.
[[maybe_unused]] const auto* const registered = ::testing::AddGlobalTestEnvironment(new JuceEnvironment);

// A 4 x 4 picture in one flat colour, encoded in memory. With every pixel alike, a test may probe
// any coordinate from 0 to 3 to tell which picture it was given.
Bytes pngOf(juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, 4, 4, true);
    image.clear(image.getBounds(), colour);
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat().writeImageToStream(image, stream);
    const auto* data = static_cast<const unsigned char*>(stream.getData());
    return Bytes(data, data + stream.getDataSize());
}

// Creates the missing parent folders and replaces a file already there. The stream closes on
// return, so the archive is completely written before a loader opens it.
void writeArchive(const fs::path& file, const std::vector<ZipMember>& members)
{
    fs::create_directories(file.parent_path());
    const Bytes bytes = Vantor::cabinets::writeZip(members);
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Vantor::File fileOf(const fs::path& path)
{
    return Vantor::File(Vantor::String(path.string()));
}

/** The process-wide loader keeps every archive under its name, so each test uses names of its own. */
class ResourceLoaderTest : public ::testing::Test
{
protected:
    ZelvikResourceLoader& loader = ZelvikResourceLoader::getInstance();
    Vantor::testing::TempFolder folder;

    // Joins the running test's name and the suffix, for example "EntryNamesMatchExactlyAndWhole
    // Model". A name reused by another test would give it the archive opened first, whatever its
    // own folder holds.
    std::string archiveName(const std::string& suffix) const
    {
        return std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + " " + suffix;
    }

    // The extension written here has to equal the one loadImage appends from PluginProperties;
    // otherwise the archive is not found and every load gives a null image.
    void write(const std::string& name, const std::vector<ZipMember>& members) const
    {
        writeArchive(folder.path() / (name + ".rsc"), members);
    }

    // Goes through loadImage, so this test's folder is the one place searched and the user's
    // resources folder plays no part.
    juce::Image load(const std::string& name, const std::string& entry)
    {
        return loader.loadImage(fileOf(folder.path()), Vantor::String(name), Vantor::String(entry));
    }
};

TEST_F(ResourceLoaderTest, ASecondRequestExtractsNothingAndGivesTheSamePicture)
{
    const std::string name = archiveName("Commons");
    write(name, {{"IconPrev.png", pngOf(juce::Colours::red), true}, {"IconNext.png", pngOf(juce::Colours::blue)}});

    const int extractedBefore = loader.getNumEntriesExtracted();
    const juce::Image first = load(name, "IconPrev.png");
    ASSERT_TRUE(first.isValid());
    EXPECT_EQ(first.getPixelAt(1, 1), juce::Colours::red);
    EXPECT_EQ(loader.getNumEntriesExtracted(), extractedBefore + 1);

    const juce::Image second = load(name, "IconPrev.png");
    EXPECT_EQ(loader.getNumEntriesExtracted(), extractedBefore + 1);
    // Comparing two juce::Image objects compares their shared pixel object, not their colours, so
    // this holds only if the second request returned the cached picture.
    EXPECT_TRUE(second == first);
}

TEST_F(ResourceLoaderTest, AMissingArchiveIsNeverLookedForAgain)
{
    const std::string name = archiveName("Missing");
    const int openedBefore = loader.getNumArchivesOpened();
    EXPECT_FALSE(load(name, "Selector.png").isValid());
    // A missing file counts as opened too: the loader stores an archive without entries under the
    // name, and that stored archive answers the next request.
    EXPECT_EQ(loader.getNumArchivesOpened(), openedBefore + 1);

    // Installed while the process runs: not seen.
    write(name, {{"Selector.png", pngOf(juce::Colours::green)}});
    EXPECT_FALSE(load(name, "Selector.png").isValid());
    EXPECT_EQ(loader.getNumArchivesOpened(), openedBefore + 1);
}

TEST_F(ResourceLoaderTest, EntryNamesMatchExactlyAndWhole)
{
    const std::string name = archiveName("Model");
    write(name, {{"Selector.png", pngOf(juce::Colours::red)}, {"Folder/Icon.png", pngOf(juce::Colours::blue)}});

    EXPECT_TRUE(load(name, "Selector.png").isValid());
    EXPECT_TRUE(load(name, "Folder/Icon.png").isValid());
    // Taken after both good loads, so the two extractions they caused are already in the baseline.
    const int extracted = loader.getNumEntriesExtracted();
    // Each name differs from a stored one in a single way: letter case, a dropped folder, a
    // dropped extension, or no text at all. Absent entries return before the extraction counter is
    // touched.
    for (const char* entry : {"selector.png", "SELECTOR.PNG", "Icon.png", "folder/Icon.png", "Selector", ""})
        EXPECT_FALSE(load(name, entry).isValid()) << entry;
    EXPECT_EQ(loader.getNumEntriesExtracted(), extracted);
}

TEST_F(ResourceLoaderTest, BytesThatDoNotDecodeStayCachedAndGiveANullImage)
{
    const std::string name = archiveName("Broken");
    const std::string text = "not a picture";
    // Starts from a sound PNG so that the checksum is all that is wrong with it. Extraction then
    // fails and leaves an empty block, whereas the text entry extracts well and fails later, as a
    // picture.
    ZipMember damaged{"Damaged.png", pngOf(juce::Colours::red)};
    damaged.damageChecksum = true;
    write(name, {{"Broken.png", Bytes(text.begin(), text.end())}, damaged});

    const int extracted = loader.getNumEntriesExtracted();
    EXPECT_FALSE(load(name, "Broken.png").isValid());
    EXPECT_FALSE(load(name, "Damaged.png").isValid());
    // The counter also rises for an entry that fails to extract, so both entries count here. The
    // second round finds both blocks kept and adds nothing.
    EXPECT_EQ(loader.getNumEntriesExtracted(), extracted + 2);
    EXPECT_FALSE(load(name, "Broken.png").isValid());
    EXPECT_FALSE(load(name, "Damaged.png").isValid());
    EXPECT_EQ(loader.getNumEntriesExtracted(), extracted + 2);
}

// Entries are kept per archive, and pictures are keyed by the address of their bytes, so equal
// entry names in two archives cannot stand in for each other.
TEST_F(ResourceLoaderTest, TwoArchivesWithOneEntryNameGiveTheirOwnPictures)
{
    const std::string first = archiveName("First");
    const std::string second = archiveName("Second");
    write(first, {{"Selector.png", pngOf(juce::Colours::red)}});
    write(second, {{"Selector.png", pngOf(juce::Colours::blue)}});

    const juce::Image a = load(first, "Selector.png");
    const juce::Image b = load(second, "Selector.png");
    ASSERT_TRUE(a.isValid());
    ASSERT_TRUE(b.isValid());
    EXPECT_EQ(a.getPixelAt(2, 2), juce::Colours::red);
    EXPECT_EQ(b.getPixelAt(2, 2), juce::Colours::blue);
}

TEST_F(ResourceLoaderTest, AnArchiveNameThatWouldLeaveTheFolderFindsNothing)
{
    // The archive really exists one level above the test's folder, so a name that did climb out
    // would find a picture. Being outside that folder, it is removed by hand below.
    writeArchive(folder.path().parent_path() / (archiveName("Outside") + ".rsc"),
                 {{"Selector.png", pngOf(juce::Colours::red)}});
    EXPECT_FALSE(load("../" + archiveName("Outside"), "Selector.png").isValid());
    fs::remove(folder.path().parent_path() / (archiveName("Outside") + ".rsc"));
}

TEST_F(ResourceLoaderTest, GetImageReadsTheUsersFolderFirstThenTheBuiltInOne)
{
    const fs::path user = PluginProperties::getInstance().getResourcesFolder().getPath().toStdString();
    const fs::path builtIn = folder.path() / "builtIn";
    const std::string both = archiveName("Both");
    const std::string onlyBuiltIn = archiveName("Only Built-in");
    // The same name is red here and blue in the built-in folder, so a red pixel shows which folder
    // won. The second name exists in the built-in folder alone and tests the fallback.
    writeArchive(user / (both + ".rsc"), {{"Selector.png", pngOf(juce::Colours::red)}});
    writeArchive(builtIn / (both + ".rsc"), {{"Selector.png", pngOf(juce::Colours::blue)}});
    writeArchive(builtIn / (onlyBuiltIn + ".rsc"), {{"Selector.png", pngOf(juce::Colours::green)}});
    ::setenv(ZelvikResourceFolders::builtInOverrideVariable, builtIn.c_str(), 1);

    const juce::Image fromUser = loader.getImage(Vantor::String(both), Vantor::String("Selector.png"));
    const juce::Image fromBuiltIn = loader.getImage(Vantor::String(onlyBuiltIn), Vantor::String("Selector.png"));
    const juce::Image missing = loader.getImage(Vantor::String(archiveName("Neither")), Vantor::String("Selector.png"));
    ::unsetenv(ZelvikResourceFolders::builtInOverrideVariable);
    // Cleans up before the assertions, since a failed ASSERT leaves the test at once and would
    // strand the file in the user's folder. The pixels read below come from bytes already held in
    // memory.
    fs::remove(user / (both + ".rsc"));

    ASSERT_TRUE(fromUser.isValid());
    ASSERT_TRUE(fromBuiltIn.isValid());
    EXPECT_EQ(fromUser.getPixelAt(0, 0), juce::Colours::red);
    EXPECT_EQ(fromBuiltIn.getPixelAt(0, 0), juce::Colours::green);
    EXPECT_FALSE(missing.isValid());
}

// The format decides the PNG colour type: ARGB is written as type 6 and RGB as type 2. The loader
// tests bit 4 of that byte, so 6 & 4 announces alpha and 2 & 4 does not.
Bytes pngOfFormat(juce::Image::PixelFormat format, int width, int height, juce::Colour colour)
{
    juce::Image image(format, width, height, true);
    image.clear(image.getBounds(), colour);
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat().writeImageToStream(image, stream);
    const auto* data = static_cast<const unsigned char*>(stream.getData());
    return Bytes(data, data + stream.getDataSize());
}

TEST_F(ResourceLoaderTest, PixelsAreDecodedOnlyWhenFirstReadAndThenShared)
{
    struct Case
    {
        const char* entry;
        juce::Image::PixelFormat format;
        int width;
        int height;
        juce::Colour colour;
    };
    // Unequal sides reveal a swapped width and height. Every picture is at least 3 rows high and 2
    // columns wide, which the clip of rows 1 and 2 and the probe at (1, 1) need.
    const Case cases[] = {
        {"Translucent.png", juce::Image::ARGB, 7, 3, juce::Colours::red.withAlpha(0.5f)},
        {"Opaque.png", juce::Image::RGB, 5, 9, juce::Colours::green},
        {"Strip.png", juce::Image::ARGB, 4, 40, juce::Colours::blue},
    };
    const std::string name = archiveName("Deferred");
    std::vector<ZipMember> members;
    for (const Case& c : cases)
        members.push_back({c.entry, pngOfFormat(c.format, c.width, c.height, c.colour)});
    write(name, members);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const int decodedBefore = loader.getNumImagesDecoded();
        const juce::Image image = load(name, c.entry);
        ASSERT_TRUE(image.isValid());
        EXPECT_EQ(image.getWidth(), c.width);
        EXPECT_EQ(image.getHeight(), c.height);
        EXPECT_EQ(image.getFormat(), c.format);
        EXPECT_EQ(loader.getNumImagesDecoded(), decodedBefore) << "size and format come from the header alone";

        // A part of the picture drawn into another image, as a film strip's frame is, decodes it once.
        const juce::Image frame = image.getClippedImage({0, 1, c.width, 2});
        juce::Image target(juce::Image::ARGB, c.width, 2, true);
        {
            juce::Graphics g(target);
            g.drawImageAt(frame, 0, 0);
        }
        EXPECT_EQ(loader.getNumImagesDecoded(), decodedBefore + 1);
        const juce::Colour drawn = target.getPixelAt(1, 1);
        EXPECT_NEAR(drawn.getAlpha(), c.colour.getAlpha(), 1);
        // Drawing goes through premultiplied alpha, which rounds a translucent colour by a few steps.
        EXPECT_NEAR(drawn.getRed(), c.colour.getRed(), 6);
        EXPECT_NEAR(drawn.getGreen(), c.colour.getGreen(), 6);
        EXPECT_NEAR(drawn.getBlue(), c.colour.getBlue(), 6);

        const juce::Image again = load(name, c.entry);
        // The same pixel object, not just equal pixels: a second load must not create another
        // deferred picture with a decode of its own.
        EXPECT_EQ(again.getPixelData(), image.getPixelData());
        // Opposite corners can be compared because the picture has one colour. These reads use the
        // pixels kept by the draw above, so the count stays where it was.
        EXPECT_EQ(again.getPixelAt(c.width - 1, c.height - 1).getARGB(), image.getPixelAt(0, 0).getARGB());
        EXPECT_EQ(loader.getNumImagesDecoded(), decodedBefore + 1);
    }
}

TEST_F(ResourceLoaderTest, PixelsForOneUseLeaveThePictureHoldingItsBytesAlone)
{
    const std::string name = archiveName("OneUse");
    const juce::Colour colour = juce::Colours::orange.withAlpha(0.75f);
    write(name, {{"Strip.png", pngOfFormat(juce::Image::ARGB, 6, 30, colour)}});
    const juce::Image image = load(name, "Strip.png");
    ASSERT_TRUE(image.isValid());
    const int decodedBefore = loader.getNumImagesDecoded();

    // Runs twice because the first call must not make the picture keep its pixels; the second has
    // to decode afresh as well.
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        const juce::Image pixels = ZelvikResourceLoader::getPixelsForOneUse(image);
        ASSERT_TRUE(pixels.isValid());
        EXPECT_EQ(pixels.getBounds(), image.getBounds());
        EXPECT_EQ(pixels.getFormat(), juce::Image::ARGB);
        EXPECT_NE(pixels.getPixelData(), image.getPixelData());
        // The last pixel of the 6 x 30 picture, so a decode cut short would show. The colour
        // tolerances allow for rounding in premultiplied alpha.
        const juce::Colour read = pixels.getPixelAt(5, 29);
        EXPECT_NEAR(read.getAlpha(), colour.getAlpha(), 1);
        EXPECT_NEAR(read.getRed(), colour.getRed(), 3);
        EXPECT_NEAR(read.getGreen(), colour.getGreen(), 3);
        EXPECT_EQ(loader.getNumImagesDecoded(), decodedBefore) << "the picture itself keeps no pixels";
    }

    // Once something has drawn the picture itself, its kept pixels are handed out instead of a second decode.
    juce::Image target(juce::Image::ARGB, 6, 30, true);
    {
        juce::Graphics g(target);
        g.drawImageAt(image, 0, 0);
    }
    EXPECT_EQ(loader.getNumImagesDecoded(), decodedBefore + 1);
    const juce::Image kept = ZelvikResourceLoader::getPixelsForOneUse(image);
    // Two calls giving one pixel object show that the kept pixels are handed out; before the draw,
    // each call made a new one.
    EXPECT_EQ(kept.getPixelData(), ZelvikResourceLoader::getPixelsForOneUse(image).getPixelData());
    EXPECT_EQ(loader.getNumImagesDecoded(), decodedBefore + 1);

    // Any other image is its own pixels.
    const juce::Image plain(juce::Image::RGB, 3, 3, true);
    EXPECT_EQ(ZelvikResourceLoader::getPixelsForOneUse(plain).getPixelData(), plain.getPixelData());
}

TEST_F(ResourceLoaderTest, ManyThreadsAskAtOnce)
{
    constexpr int numArchives = 3;
    constexpr int numThreads = 6;
    const juce::Colour colours[numArchives] = {juce::Colours::red, juce::Colours::green, juce::Colours::blue};
    std::vector<std::string> names;
    for (int a = 0; a < numArchives; ++a) {
        names.push_back(archiveName(std::to_string(a)));
        write(names.back(), {{"Selector.png", pngOf(colours[a])}, {"IconPrev.png", pngOf(colours[a]), true}});
    }
    const int extractedBefore = loader.getNumEntriesExtracted();

    std::latch start(numThreads);
    // One list per thread, sized before the threads start, so each thread appends to its own list
    // and needs no lock.
    std::vector<std::vector<juce::Image>> images(numThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < numThreads; ++t)
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int round = 0; round < 4; ++round)
                for (int a = 0; a < numArchives; ++a) {
                    // Shifts the starting archive by thread: thread 1 visits 1, 2, 0. With six
                    // threads and three archives, two threads begin on each archive and compete to
                    // open it.
                    const int archive = (a + t) % numArchives;
                    for (const char* entry : {"Selector.png", "IconPrev.png", "Missing.png"})
                        images[static_cast<size_t>(t)].push_back(load(names[static_cast<size_t>(archive)], entry));
                }
        });
    for (auto& thread : threads)
        thread.join();

    // The threads make 6 x 4 x 3 x 2 = 144 requests for entries that exist, yet each of the 6
    // entries is extracted once, because an archive holds its lock while extracting. Requests for
    // the absent entry add nothing.
    EXPECT_EQ(loader.getNumEntriesExtracted(), extractedBefore + 2 * numArchives);
    for (int t = 0; t < numThreads; ++t) {
        // Walks the thread's 4 x 3 x 3 = 36 pictures in the order they were appended. The loops
        // and the archive formula must match those in the threads, or colours are checked against
        // the wrong archive.
        size_t i = 0;
        for (int round = 0; round < 4; ++round)
            for (int a = 0; a < numArchives; ++a) {
                const int archive = (a + t) % numArchives;
                for (int e = 0; e < 3; ++e) {
                    const juce::Image& image = images[static_cast<size_t>(t)][i++];
                    if (e == 2) {
                        EXPECT_FALSE(image.isValid());
                        continue;
                    }
                    ASSERT_TRUE(image.isValid()) << t << " " << archive << " " << e;
                    // Pixels are first read here, after the joins. The threads therefore contend
                    // for archives, entries and the picture table, not for decoding.
                    EXPECT_EQ(image.getPixelAt(1, 1), colours[archive]);
                }
            }
    }
}

} // namespace
