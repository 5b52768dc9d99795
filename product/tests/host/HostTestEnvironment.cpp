#include "testing/VirtualDisplay.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdlib>
#include <memory>

namespace {

// The host tests open the plug-in's editor on the test display; it is prepared for desktop windows before any test
// starts JUCE's GUI layer, and stays so for the whole run.
class HostDisplayEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { display = std::make_unique<Vantor::testing::VirtualDisplay>(); }
    void TearDown() override { display.reset(); }

private:
    std::unique_ptr<Vantor::testing::VirtualDisplay> display;
};

[[maybe_unused]] const auto* const registered = ::testing::AddGlobalTestEnvironment(new HostDisplayEnvironment);

// The plug-in's folders point into a temporary home that holds only the Amp 1 resource archive. It is set before any
// test loads the bundle, since the plug-in resolves its folders once per process.
class RedirectedHome : public ::testing::Environment
{
public:
    void SetUp() override
    {
        home = juce::File::createTempFile("plugin-home");
        ASSERT_TRUE(home.createDirectory().wasOk());
        const juce::File resources = home.getChildFile(".local/share/Orvane/Mirelune/Oskevar/Resources");
        ASSERT_TRUE(resources.createDirectory().wasOk());
        const juce::File archive = juce::File(VANTOR_TEST_RESOURCE_ARCHIVES).getChildFile("Amp 1.rsc");
        ASSERT_TRUE(archive.existsAsFile()) << archive.getFullPathName();
        ASSERT_TRUE(archive.copyFileTo(resources.getChildFile("Amp 1.rsc")));
        ::setenv("MIRELUNE_HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override
    {
        ::unsetenv("MIRELUNE_HOME");
        home.deleteRecursively();
    }

private:
    juce::File home;
};

[[maybe_unused]] const auto* const redirected = ::testing::AddGlobalTestEnvironment(new RedirectedHome);

} // namespace
