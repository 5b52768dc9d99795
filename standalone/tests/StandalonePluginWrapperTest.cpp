/*
 * Takes the application object through start, quit request and shutdown without the real
 * application loop. A replaced quit function counts and times the quit instead of ending the test
 * process, and pumping messages by hand lets the delayed quit arrive. The main window exists only
 * between initialise and shutdown.
 */
#include "standalone/StandalonePluginWrapper.h"

#include "core/SpecialLocations.h"
#include "standalone/tests/StandaloneTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Asks the process-wide manager, so a dialog of any origin counts.
bool anyModalComponent()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0;
}

} // namespace

TEST(StandalonePluginWrapperTest, NamesItselfAndKeepsItsSettingsInTheApplicationDataFolder)
{
    StandalonePluginWrapper application;
    EXPECT_EQ(application.getApplicationName(), "Orvane Mirelune - Oskevar");
    EXPECT_EQ(application.getApplicationVersion(), "1.0.4");
    EXPECT_FALSE(application.moreThanOneInstanceAllowed());

    // The application is never initialised here, so its settings file must be known from
    // construction on.
    const std::string expected =
        Vantor::platform::specialLocationPath(6) + "/Orvane Mirelune - Oskevar/Orvane Mirelune - Oskevar.settings";
    EXPECT_EQ(application.getProperties().getUserSettings()->getFile().getFullPathName().toStdString(), expected);
}

TEST(StandalonePluginWrapperTest, QuitRequestSavesAtOnceClosesTheDialogAndQuitsAbout100MsLater)
{
    StandalonePluginWrapper application;
    int quits = 0;
    double quitTimeMs = 0.0;
    application.setQuitFunction([&] {
        ++quits;
        // Taken inside the call, so the polling of the message loop does not add to the measured
        // delay.
        quitTimeMs = juce::Time::getMillisecondCounterHiRes();
    });
    application.initialise({});
    ASSERT_NE(application.getMainWindow(), nullptr);
    juce::PropertiesFile& settings = *application.getProperties().getUserSettings();
    // Starting without a stored state shows that the text found later came from the quit request.
    ASSERT_TRUE(settings.getValue("filterState").isEmpty());

    application.getMainWindow()->getPluginHolder()->showAudioSettingsDialog();
    ASSERT_TRUE(anyModalComponent());

    const double requestTimeMs = juce::Time::getMillisecondCounterHiRes();
    application.systemRequestedQuit();
    // No message has been pumped since the request, so the state must be saved within the call
    // itself, while the quit must still be pending.
    EXPECT_TRUE(settings.getValue("filterState").isNotEmpty());
    juce::MemoryBlock decoded;
    EXPECT_TRUE(decoded.fromBase64Encoding(settings.getValue("filterState")));
    EXPECT_GT(decoded.getSize(), 0u);
    EXPECT_EQ(quits, 0);

    ASSERT_TRUE(StandaloneTesting::pumpMessagesUntil([&] { return quits > 0; }, 3000.0));
    EXPECT_FALSE(anyModalComponent());
    EXPECT_GE(quitTimeMs - requestTimeMs, 95.0);
    EXPECT_LT(quitTimeMs - requestTimeMs, 1000.0);
    // Three times the nominal delay, enough for a repeating timer to show up as a second quit.
    StandaloneTesting::pumpMessages(300.0);
    EXPECT_EQ(quits, 1);

    application.shutdown();
    EXPECT_EQ(application.getMainWindow(), nullptr);
    EXPECT_TRUE(settings.getValue("windowX").isNotEmpty());
    EXPECT_EQ(settings.getValue("shouldMuteInput"), "1");
    EXPECT_TRUE(settings.getFile().existsAsFile());
}
