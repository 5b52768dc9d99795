/*
 * Checks the lookup of shared pictures, per-model pictures and logos, and the shared half-scale
 * transform. The suite setup sets the module table and writes three small zip archives into the
 * resources folder, each with a PNG of one colour; the fixture's tests then fetch pictures by name
 * and tell the models' ones apart by a pixel. The logo and transform tests do not use that setup.
 */
#include "ui/toolkit/ZelvikImages.h"

#include "app_framework/PluginProperties.h"
#include "assembly/ZelvikProductAssembly.h"
#include "cabinet/resources/ZelvikResourceLoader.h"

#include <gtest/gtest.h>

namespace {

juce::File resourcesFolder()
{
    return juce::File(
        juce::String::fromUTF8(PluginProperties::getInstance().getResourcesFolder().getPath().toStdString().c_str()));
}

juce::MemoryBlock pngOf(juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, 4, 4, true);
    image.clear(image.getBounds(), colour);
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat().writeImageToStream(image, stream);
    return stream.getMemoryBlock();
}

// Returns void because the ASSERT macros leave the function on failure; that ends only this
// helper, not the setup calling it.
void writeArchive(const juce::String& name, const juce::String& entry, juce::Colour colour)
{
    juce::ZipFile::Builder builder;
    const juce::MemoryBlock png = pngOf(colour);
    // The builder takes ownership of the stream, and the stream keeps its own copy of the bytes,
    // so png may be destroyed before the builder.
    builder.addEntry(new juce::MemoryInputStream(png, true), 0, entry, juce::Time());
    const juce::File file = resourcesFolder().getChildFile(name + ".rsc");
    ASSERT_TRUE(file.getParentDirectory().createDirectory());
    juce::FileOutputStream out(file);
    ASSERT_TRUE(out.openedOk());
    // FileOutputStream starts at the end of an existing file; going to 0 and truncating keeps the
    // new archive from being appended to one of an earlier run.
    out.setPosition(0);
    out.truncate();
    ASSERT_TRUE(builder.writeToStream(out, nullptr));
}

// The archives are written before anything of this process opens them: the loader keeps an archive once opened.
class ZelvikImagesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The registry names the models' archives after the product's table, which a processor would hand in.
        Zelvik::Model::setModuleTable(ZelvikProductAssembly::moduleTable());
        writeArchive("Commons", "IconPrev.png", juce::Colours::white);
        writeArchive("Amp 1", "Knob.png", juce::Colours::red);
        writeArchive("Amp 2", "Knob.png", juce::Colours::blue);
    }
};

TEST_F(ZelvikImagesTest, MissingCommonsEntryIsNullTwiceWithoutReopening)
{
    ASSERT_TRUE(getCommonsImage("IconPrev.png").isValid());
    // Counted after a first successful lookup, so the opening of Commons is already included.
    const int opened = ZelvikResourceLoader::getInstance().getNumArchivesOpened();
    EXPECT_FALSE(getCommonsImage("IconMissing.png").isValid());
    EXPECT_FALSE(getCommonsImage("IconMissing.png").isValid());
    EXPECT_EQ(ZelvikResourceLoader::getInstance().getNumArchivesOpened(), opened);
}

// Both archives hold an entry of the same name; a cache keyed by the name alone would give red
// twice.
TEST_F(ZelvikImagesTest, EachModelGetsItsOwnPictureOfOneName)
{
    const juce::Image first = getModelImage("Knob.png", Zelvik::Model::Amp1);
    const juce::Image second = getModelImage("Knob.png", Zelvik::Model::Amp2);
    ASSERT_TRUE(first.isValid());
    ASSERT_TRUE(second.isValid());
    EXPECT_EQ(first.getPixelAt(1, 1), juce::Colours::red);
    EXPECT_EQ(second.getPixelAt(1, 1), juce::Colours::blue);
}

TEST_F(ZelvikImagesTest, ModelsOutsideTheRegistryGiveNull)
{
    // The cast lets through values that name no model, so the lookup itself has to turn them down.
    for (int model : {-1, 11, 1000})
        EXPECT_FALSE(getModelImage("Knob.png", static_cast<Zelvik::Model::Value>(model)).isValid()) << model;
}

TEST(ZelvikLogoTest, LogoDrawableIsMadeOnceAndUnknownNamesAreNotKept)
{
    juce::Drawable* logo = getLogoDrawable("OrvaneLogo.png");
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(getLogoDrawable("OrvaneLogo.png"), logo);
    EXPECT_EQ(logo->getDrawableBounds().getWidth(), 256.0f);
    EXPECT_EQ(getLogoDrawable("Artist Pack Icon.svg"), nullptr);
    EXPECT_EQ(getLogoDrawable("Artist Pack Icon.svg"), nullptr);
    EXPECT_EQ(getLogoDrawable("OrvaneLogo.png"), logo);
}

TEST(ZelvikLogoTest, NamedResourceLookup)
{
    for (const char* name : {static_cast<const char*>(nullptr), "", "OrvaneLogo.png", "orvanelogo_png", "Other_png"}) {
        // A nonzero start value shows that a failed lookup writes 0 to size. The file name with
        // its dot fails as well; the name that succeeds below has an underscore there.
        int size = 12345;
        EXPECT_EQ(getNamedResource(name, size), nullptr) << (name != nullptr ? name : "null");
        EXPECT_EQ(size, 0);
    }
    int size = 0;
    const char* bytes = getNamedResource("OrvaneLogo_png", size);
    ASSERT_NE(bytes, nullptr);
    const juce::Image logo = juce::ImageFileFormat::loadFrom(bytes, static_cast<size_t>(size));
    EXPECT_EQ(logo.getWidth(), 256);
    EXPECT_EQ(logo.getHeight(), 256);
}

TEST(ZelvikHalfScaleTest, IsOneSharedHalfScale)
{
    const juce::AffineTransform& transform = getHalfScaleTransform();
    EXPECT_EQ(&transform, &getHalfScaleTransform());
    EXPECT_EQ(transform, juce::AffineTransform(0.5f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f));
}

} // namespace
