// Opens the built VST3 bundle's editor the way a plug-in validator does, on an X display that has no window manager
// and that nothing has prepared: the run scripts start this program on a display of its own. A window that the
// plug-in puts on the desktop while the host only asks about its editor makes JUCE write window-manager properties
// whose atoms do not exist there, and Xlib's default error handler then ends the host's process.
//
// A host that is a JUCE application ignores X errors from its first window on (JUCE installs that handler in
// applications); this host does the same when it first shows a window. Until then the process keeps Xlib's default
// handler, so the host's question and the plug-in's building of its editor must raise no X error at all.

#include "app_framework/juce/tests/EditorTestSupport.h"
#include "product/tests/host/BundleInstance.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <memory>

// Last: its macros (Bool, None) would meet the headers above.
#include <X11/Xlib.h>

namespace {

int ignoreAsAJuceApplicationDoes(::Display*, XErrorEvent*)
{
    return 0;
}

constexpr double rateHz = 48000.0;
constexpr int blockSize = 256;

TEST(BareDisplayEditorTest, AHostAsksForTheEditorThenOpensAndClosesItTwice)
{
    // The plug-in's folders lie in a scratch home, not in the user's.
    const juce::TemporaryFile home;
    ASSERT_TRUE(home.getFile().createDirectory().wasOk());
    ::setenv("MIRELUNE_HOME", home.getFile().getFullPathName().toRawUTF8(), 1);

    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::VST3PluginFormat format;
    juce::String error;
    std::unique_ptr<juce::AudioPluginInstance> instance = createBundleInstance(format, rateHz, blockSize, error);
    ASSERT_NE(instance, nullptr) << error;
    instance->enableAllBuses();
    instance->prepareToPlay(rateHz, blockSize);

    // The host's question builds the product's editor inside the plug-in (and throws it away again).
    ASSERT_TRUE(instance->hasEditor());
    XErrorHandler defaultHandler = nullptr;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::unique_ptr<juce::AudioProcessorEditor> editor(instance->createEditorIfNeeded());
        ASSERT_NE(editor, nullptr);
        if (defaultHandler == nullptr)
            defaultHandler = XSetErrorHandler(ignoreAsAJuceApplicationDoes);
        Vantor::juce_ext::testing::showOnDesktop(*editor);
        Vantor::juce_ext::testing::runMessageLoop(300);
        EXPECT_TRUE(editor->isShowing());
        EXPECT_GT(editor->getWidth(), 0);
        EXPECT_GT(editor->getHeight(), 0);
        editor.reset();
        Vantor::juce_ext::testing::runMessageLoop(100);
        EXPECT_EQ(instance->getActiveEditor(), nullptr);
    }
    instance->releaseResources();
    instance.reset();
    XSetErrorHandler(defaultHandler);
    home.getFile().deleteRecursively();
}

} // namespace
