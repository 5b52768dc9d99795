/*
 * Checks that an instance lock is exclusive for its file, comes free when its holder is destroyed,
 * and reports a file that cannot be made as not held. Each test works on paths inside its own
 * temporary folders, so runs do not compete for one lock. The last test ties the lock's path to
 * the settings folder of the program.
 */
#include "standalone/StandaloneInstanceLock.h"

#include "core/SpecialLocations.h"
#include "standalone/StandalonePluginWrapper.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

juce::File inFolder(const Vantor::testing::TempFolder& folder, const char* relative)
{
    return juce::File(juce::String::fromUTF8(folder.path().c_str())).getChildFile(relative);
}

TEST(StandaloneInstanceLockTest, SecondLockOnTheSameFileFailsUntilTheFirstIsReleased)
{
    const Vantor::testing::TempFolder folder;
    const juce::File file = inFolder(folder, "settings/App.lock");
    auto first = std::make_unique<StandaloneInstanceLock>(file);
    ASSERT_TRUE(first->isHeld());
    EXPECT_TRUE(file.existsAsFile());
    // The temporary lives only for this statement, so the failed attempt is already gone when the
    // first lock is released.
    EXPECT_FALSE(StandaloneInstanceLock(file).isHeld());
    first.reset();
    // The file outlives its lock, so finding it on disk does not mean that an instance runs.
    EXPECT_TRUE(file.existsAsFile());
    EXPECT_TRUE(StandaloneInstanceLock(file).isHeld());
}

TEST(StandaloneInstanceLockTest, LocksOfDifferentHomesAreIndependent)
{
    const Vantor::testing::TempFolder home;
    const Vantor::testing::TempFolder otherHome;
    const StandaloneInstanceLock first(inFolder(home, ".config/App/App.lock"));
    const StandaloneInstanceLock second(inFolder(otherHome, ".config/App/App.lock"));
    EXPECT_TRUE(first.isHeld());
    EXPECT_TRUE(second.isHeld());
}

TEST(StandaloneInstanceLockTest, APlaceWhereNoFileCanBeMadeIsNotHeld)
{
    const Vantor::testing::TempFolder folder;
    const juce::File blocker = inFolder(folder, "blocker");
    // An ordinary file stands where the lock's parent folder would have to be, so neither that
    // folder nor the lock file can be created.
    ASSERT_TRUE(blocker.replaceWithText("a file where the folder should be"));
    EXPECT_FALSE(StandaloneInstanceLock(blocker.getChildFile("App.lock")).isHeld());
}

// The lock sits beside the settings file, under the (here redirected) home, so that a program of another home runs
// while this one does.
TEST(StandaloneInstanceLockTest, ProgramLockIsBesideItsSettingsInTheHome)
{
    StandalonePluginWrapper application;
    const std::string expected =
        Vantor::platform::specialLocationPath(6) + "/Orvane Mirelune - Oskevar/Orvane Mirelune - Oskevar.lock";
    EXPECT_EQ(application.getInstanceLockFile().getFullPathName().toStdString(), expected);
    // Constructing the application takes no lock; only initialiseApp does, and this answer turns
    // true after that.
    EXPECT_FALSE(application.moreThanOneInstanceAllowed());
}

} // namespace
