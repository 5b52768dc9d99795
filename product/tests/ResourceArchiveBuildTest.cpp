#include "app_framework/PluginProperties.h"
#include "core/File.h"
#include "core/SpecialLocations.h"
#include "core/ZipFile.h"
#include "product/Model.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

const std::filesystem::path builtArchive = std::filesystem::path(VANTOR_TEST_RESOURCE_ARCHIVES) / "Amp 1.rsc";

TEST(ResourceArchiveBuildTest, WritesAConsistentZipWithNoEntries)
{
    ASSERT_TRUE(std::filesystem::is_regular_file(builtArchive)) << builtArchive;
    int error = 0;
    zip_t* archive = zip_open(builtArchive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    ASSERT_NE(archive, nullptr) << "libzip error " << error;
    EXPECT_EQ(zip_get_num_entries(archive, 0), 0);
    zip_discard(archive);

    Vantor::ZipFile reader{Vantor::File(Vantor::String(builtArchive.string()))};
    EXPECT_EQ(reader.getNumEntries(), 0);
}

int installAndLookUp()
{
    Vantor::testing::TempFolder home;
    ::setenv(Vantor::platform::homeOverrideVariable, home.path().c_str(), 1);
    const std::filesystem::path folder = PluginProperties::getInstance().getResourcesFolder().getPath().toStdString();
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(builtArchive, folder / builtArchive.filename());
    const bool amp1 = Zelvik::Model::getDescriptor(Zelvik::Model::Amp1)->isUsable();
    const bool amp2 = Zelvik::Model::getDescriptor(Zelvik::Model::Amp2)->available;
    if (!amp1 || amp2)
        std::fprintf(stderr, "Amp 1 usable %d, Amp 2 available %d\n", amp1, amp2);
    return amp1 && !amp2 ? 0 : 1;
}

TEST(ResourceArchiveBuildTest, InstalledArchiveMakesItsModelAvailable)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(installAndLookUp()), ::testing::ExitedWithCode(0), "");
}

} // namespace
