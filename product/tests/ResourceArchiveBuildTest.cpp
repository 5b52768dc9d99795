/*
 * Checks the resource archive that the build produced, first as a zip file and then by what it
 * does to the model lookup once it is installed. The zip test reads it with libzip and with
 * Vantor::ZipFile. The lookup tests run installAndLookUp in a child process, because it changes
 * environment variables and builds descriptors that stay as they are for the rest of a process;
 * the child reports its verdict through its exit code.
 */
#include "app_framework/PluginProperties.h"
#include "cabinet/ZelvikResourceFolders.h"
#include "core/File.h"
#include "core/HeapBlock.h"
#include "core/MemoryOutputStream.h"
#include "core/SpecialLocations.h"
#include "core/ZipFile.h"
#include "product/Model.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

// The file name matters: an archive belongs to the model whose name it carries in front of ".rsc".
const std::filesystem::path builtArchive = std::filesystem::path(VANTOR_TEST_RESOURCE_ARCHIVES) / "Amp 1.rsc";

TEST(ResourceArchiveBuildTest, WritesAConsistentZipWithThePlaceholderPictures)
{
    ASSERT_TRUE(std::filesystem::is_regular_file(builtArchive)) << builtArchive;
    int error = 0;
    // ZIP_CHECKCONS makes libzip run extra consistency checks and refuse the file if they fail.
    zip_t* archive = zip_open(builtArchive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    ASSERT_NE(archive, nullptr) << "libzip error " << error;
    EXPECT_EQ(zip_get_num_entries(archive, 0), 3);
    // Closes the archive and frees it without writing anything back.
    zip_discard(archive);

    Vantor::ZipFile reader{Vantor::File(Vantor::String(builtArchive.string()))};
    ASSERT_EQ(reader.getNumEntries(), 3);
    for (const char* name : {"Selector.png", "ButtonFootswitch.png", "IndicatorPower.png"}) {
        // Declared before the stream that writes into it, so it outlives that stream.
        Vantor::HeapBlock<unsigned char> bytes;
        Vantor::MemoryOutputStream stream(bytes);
        ASSERT_TRUE(reader.extract(Vantor::String(name), stream).wasOk()) << name;
        stream.flush();
        // Keeps the comparison below from reading past the end, and asks for content beyond the
        // eight signature bytes.
        ASSERT_GT(bytes.size(), 8) << name;
        EXPECT_EQ(std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8), 0) << name;
    }
}

// Amp 1's archive in the user's resources folder; with `builtIn`, Amp 2's in a built-in folder. The result tells
// which models came out available and which show their selector picture. The process ends without running the
// destructors of statics, as JUCE's image cache is still set up then.
int installAndLookUp(bool builtIn)
{
    // The home override is set before PluginProperties is asked for a folder, so that the
    // resources folder lies inside this temporary home.
    Vantor::testing::TempFolder home;
    ::setenv(Vantor::platform::homeOverrideVariable, home.path().c_str(), 1);
    const std::filesystem::path folder = PluginProperties::getInstance().getResourcesFolder().getPath().toStdString();
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(builtArchive, folder / builtArchive.filename());
    // The folder exists in both runs. Without builtIn it is merely empty, so Amp 2 is missing for
    // want of a file and not of a folder.
    const std::filesystem::path builtInFolder = home.path() / "built-in";
    std::filesystem::create_directories(builtInFolder);
    if (builtIn)
        std::filesystem::copy_file(builtArchive, builtInFolder / "Amp 2.rsc");
    ::setenv(ZelvikResourceFolders::builtInOverrideVariable, builtInFolder.c_str(), 1);

    // The lookups come last: both overrides and the copied files must be in place before a
    // descriptor is built.
    const Zelvik::Model::Descriptor* amp1 = Zelvik::Model::getDescriptor(Zelvik::Model::Amp1);
    const Zelvik::Model::Descriptor* amp2 = Zelvik::Model::getDescriptor(Zelvik::Model::Amp2);
    const Zelvik::Model::Descriptor* amp3 = Zelvik::Model::getDescriptor(Zelvik::Model::Amp3);
    const bool amp1Pictured = amp1->selectorImage().isValid();
    const bool amp2Pictured = amp2->selectorImage().isValid();
    const bool amp3Pictured = amp3->selectorImage().isValid();
    // Amp 1 must work in both runs, Amp 2 exactly when builtIn is set, and Amp 3, which has no
    // archive in either run, never.
    const bool expected = amp1->isUsable() && amp1Pictured && amp2->available == builtIn && amp2Pictured == builtIn &&
                          !amp3->available && !amp3Pictured;
    if (!expected)
        std::fprintf(stderr, "Amp 1 usable %d pictured %d, Amp 2 available %d pictured %d, Amp 3 %d %d\n",
                     amp1->isUsable(), amp1Pictured, amp2->available, amp2Pictured, amp3->available, amp3Pictured);
    return expected ? 0 : 1;
}

TEST(ResourceArchiveBuildTest, InstalledArchiveMakesItsModelAvailableWithItsSelectorPicture)
{
    // The threadsafe style starts the executable anew for the child, so no descriptor or folder
    // that an earlier test looked up is carried into it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(installAndLookUp(false)), ::testing::ExitedWithCode(0), "");
}

TEST(ResourceArchiveBuildTest, ABuiltInArchiveCountsAsInstalled)
{
    // Here Amp 2 has its archive in the built-in folder alone, none in the user's folder.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(installAndLookUp(true)), ::testing::ExitedWithCode(0), "");
}

} // namespace
