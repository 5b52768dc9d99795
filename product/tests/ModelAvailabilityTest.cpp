#include "app_framework/PluginProperties.h"
#include "assembly/ZelvikProductAssembly.h"
#include "core/SpecialLocations.h"
#include "product/Model.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

using Zelvik::Model;

// Availability is decided once per process, so every case runs in a child process of its own (the thread-safe
// death-test style starts the child afresh instead of forking this one), with its own home and Resources folder.
// The child reports mismatches on its standard error and exits 1; it exits 0 when every model is as expected.

enum class Setup
{
    NoResourcesFolder,
    EmptyResourcesFolder,
    EveryArchive,
    FolderNamedLikeAnArchive,
    ArchiveInstalledAfterTheFirstLookUp,
    ArchiveWithAnotherCase,
};

struct AvailabilityCase
{
    const char* name;
    Setup setup;
    std::set<int32_t> available;
};

void PrintTo(const AvailabilityCase& c, std::ostream* os)
{
    *os << c.name;
}

std::filesystem::path resourcesFolder()
{
    return PluginProperties::getInstance().getResourcesFolder().getPath().toStdString();
}

void writeFile(const std::filesystem::path& path)
{
    std::ofstream(path, std::ios::binary) << "PK\x05\x06" << std::string(18, '\0');
}

int runCase(const AvailabilityCase& c)
{
    Vantor::testing::TempFolder home;
    ::setenv(Vantor::platform::homeOverrideVariable, home.path().c_str(), 1);
    const std::filesystem::path folder = resourcesFolder();
    if (c.setup != Setup::NoResourcesFolder)
        std::filesystem::create_directories(folder);

    switch (c.setup) {
    case Setup::NoResourcesFolder:
    case Setup::EmptyResourcesFolder:
        break;
    case Setup::EveryArchive:
        for (const ZelvikModuleRow& row : ZelvikProductAssembly::moduleTable())
            writeFile(folder / (std::string(row.name) + ".rsc"));
        break;
    case Setup::FolderNamedLikeAnArchive:
        std::filesystem::create_directory(folder / "Amp 1.rsc");
        writeFile(folder / "Amp 2.rsc");
        break;
    case Setup::ArchiveInstalledAfterTheFirstLookUp:
        writeFile(folder / "Amp 3.rsc");
        if (Model::getDescriptor(Model::Amp1)->available)
            return 2;
        writeFile(folder / "Amp 1.rsc");
        break;
    case Setup::ArchiveWithAnotherCase:
        writeFile(folder / "amp 1.rsc");
        writeFile(folder / "Amp 1.zip");
        writeFile(folder / "Amp 1");
        break;
    }

    int mismatches = 0;
    for (int32_t value = 0; value < Model::count; ++value) {
        const Model::Descriptor* descriptor = Model::getDescriptor(static_cast<Model::Value>(value));
        const bool expected = c.available.count(value) != 0;
        if (descriptor->available != expected || descriptor->isUsable() != expected) {
            std::fprintf(stderr, "model %d (%s): available %d, usable %d, expected %d\n", value,
                         descriptor->name.toRawUTF8(), descriptor->available, descriptor->isUsable(), expected);
            ++mismatches;
        }
    }
    return mismatches == 0 ? 0 : 1;
}

class ModelAvailabilityTest : public ::testing::TestWithParam<AvailabilityCase>
{
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_P(ModelAvailabilityTest, FollowsTheArchivesPresentAtTheFirstLookUp)
{
    EXPECT_EXIT(std::exit(runCase(GetParam())), ::testing::ExitedWithCode(0), "");
}

const AvailabilityCase availabilityCases[] = {
    {"NoResourcesFolder", Setup::NoResourcesFolder, {}},
    {"EmptyResourcesFolder", Setup::EmptyResourcesFolder, {}},
    {"EveryArchive", Setup::EveryArchive, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    {"FolderNamedLikeAnArchive", Setup::FolderNamedLikeAnArchive, {Model::Amp2}},
    {"ArchiveInstalledAfterTheFirstLookUp", Setup::ArchiveInstalledAfterTheFirstLookUp, {Model::Amp3}},
    {"ArchiveWithAnotherCaseOrExtension", Setup::ArchiveWithAnotherCase, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ModelAvailabilityTest, ::testing::ValuesIn(availabilityCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ArchiveNameCase
{
    const char* name;
    bool present;
};

int runArchiveNameCases()
{
    Vantor::testing::TempFolder home;
    ::setenv(Vantor::platform::homeOverrideVariable, home.path().c_str(), 1);
    const std::filesystem::path folder = resourcesFolder();
    std::filesystem::create_directories(folder / "sub");
    writeFile(folder / "Amp 1.rsc");
    writeFile(folder / "sub" / "Nested.rsc");
    writeFile(folder.parent_path() / "Outside.rsc");
    std::filesystem::create_directory(folder / "Folder.rsc");
    const ArchiveNameCase cases[] = {
        {"Amp 1", true},       {"amp 1", false},      {"Amp 1 ", false}, {"", false},
        {"sub/Nested", false}, {"../Outside", false}, {"Folder", false}, {"Missing", false},
    };
    int mismatches = 0;
    for (const auto& c : cases)
        if (Model::isResourceArchivePresent(Vantor::String(c.name)) != c.present) {
            std::fprintf(stderr, "\"%s\": expected %d\n", c.name, c.present);
            ++mismatches;
        }
    return mismatches == 0 ? 0 : 1;
}

// The archive test itself, without descriptors: only a file named exactly "<name>.rsc" inside the folder counts.
TEST(ModelArchiveTest, OnlyAFileOfTheExactNameInsideTheResourcesFolderCounts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(runArchiveNameCases()), ::testing::ExitedWithCode(0), "");
}

} // namespace
