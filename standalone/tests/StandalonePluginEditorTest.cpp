/*
 * Runs the real main window on settings kept in a temporary folder and checks its layout, its
 * colours, its placement, what it writes on closing and its settings dialog. A test first stores
 * the values it depends on, then builds the window through the fixture, because placement is
 * decided during construction. Changes of the mute value reach the window through the message
 * loop, so the tests pump messages, for at most two seconds a time, before they look at the
 * result.
 */
#include "standalone/StandalonePluginEditor.h"

#include "standalone/tests/StandaloneTestSupport.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using StandaloneTesting::productChannels;
using StandaloneTesting::RecordingSettings;

namespace {

// GoogleTest builds a new fixture for each test, so values stored by one test are not seen by the
// next.
class StandalonePluginEditorTest : public ::testing::Test
{
protected:
    std::unique_ptr<StandalonePluginEditor> makeWindow()
    {
        // The window borrows the settings. It is a local of the test body, so it is destroyed
        // while the fixture still holds them, which it needs because closing writes to them.
        return std::make_unique<StandalonePluginEditor>("Standalone test", juce::Colours::black, settings.get(),
                                                        productChannels());
    }

    /** The one open "Audio/MIDI Settings" dialog, or null. */
    static juce::DialogWindow* findSettingsDialog()
    {
        // Searches all top-level windows of the process by type and name, so callers can also use
        // it to see that the dialog has gone.
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            if (auto* dialog = dynamic_cast<juce::DialogWindow*>(juce::TopLevelWindow::getTopLevelWindow(i)))
                if (dialog->getName() == "Audio/MIDI Settings")
                    return dialog;
        return nullptr;
    }

    /** A visible label showing `text` somewhere below `root`. */
    static bool showsLabel(juce::Component& root, const juce::String& text)
    {
        // Searches depth first. A label with the right text that is hidden, itself or through a
        // parent, does not end the search, so a visible one further on is still found.
        for (juce::Component* child : root.getChildren()) {
            if (auto* label = dynamic_cast<juce::Label*>(child))
                if (label->getText() == text && label->isShowing())
                    return true;
            if (showsLabel(*child, text))
                return true;
        }
        return false;
    }

    // Declared before the settings that are built on it: members are constructed in this order and
    // destroyed in reverse, so the folder outlasts them.
    Vantor::testing::TempFolder folder;
    std::unique_ptr<RecordingSettings> settings = std::make_unique<RecordingSettings>(folder);
};

// The expected button layout, in pixels, for one window width.
struct ButtonLayoutCase
{
    const char* name;
    int windowWidth;
    int width;
    int height;
    // Centre of the corner position that the button would have without the logo; the test uses it
    // only as a lower bound.
    int centreX;
    int centreYBelowTitleBar;
    // Free space between the logo's right edge and the button's left edge.
    int gapToLogo;
};

class StandalonePluginEditorButtonTest : public StandalonePluginEditorTest,
                                         public ::testing::WithParamInterface<ButtonLayoutCase>
{};

} // namespace

TEST_P(StandalonePluginEditorButtonTest, IoSetupButtonScalesWithTheWindowWidth)
{
    // With the input muted the notification bar takes the button's place, so muting is turned off
    // before the window is built.
    settings->setValue("shouldMuteInput", false);
    const std::unique_ptr<StandalonePluginEditor> window = makeWindow();
    // This home has no art, so the editor's logo is empty: it gets the size that the shared art's logo gives it,
    // 57 x 17 pixels in the editor's corner.
    juce::Component* logo = window->getMainContent()->getEditor()->findChildWithID("logo");
    ASSERT_NE(logo, nullptr);
    logo->setBounds(0, 0, 57, 17);
    window->setSize(GetParam().windowWidth, window->getHeight());
    // JUCE calls resized only when the size really changes. If the window already has the
    // requested width, this call is what lays the button out against the logo bounds set above.
    window->resized();
    ASSERT_EQ(window->getWidth(), GetParam().windowWidth);

    const juce::TextButton& button = window->getIoSetupButton();
    EXPECT_EQ(button.getButtonText(), "I/O SETUP");
    EXPECT_TRUE(button.isVisible());
    EXPECT_EQ(button.getWidth(), GetParam().width);
    EXPECT_EQ(button.getHeight(), GetParam().height);
    EXPECT_EQ(button.getBounds().getCentreY(), GetParam().centreYBelowTitleBar + window->getTitleBarHeight());

    // The corner position would cover part of the editor's logo: the button sits just right of it instead.
    const juce::Rectangle<int> logoArea = window->getLocalArea(logo, logo->getLocalBounds());
    // An empty rectangle intersects nothing, so without this check the overlap test below would
    // pass even with no logo area.
    ASSERT_FALSE(logoArea.isEmpty());
    EXPECT_FALSE(logoArea.intersects(button.getBounds()))
        << logoArea.toString() << " " << button.getBounds().toString();
    // At width 1200, a logo ending at 57 puts the button at 57 + 6 = 63. Its centre is then 63 +
    // 34 = 97, well right of 49. Centred on 49 it would start at 15, on top of the logo.
    EXPECT_EQ(button.getX(), logoArea.getRight() + GetParam().gapToLogo);
    EXPECT_GT(button.getBounds().getCentreX(), GetParam().centreX);
}

// Each row is the 1600 row scaled by the width and cut to whole pixels: at 1200 the factor is
// 0.75, so 92 becomes 69 and 66 becomes 49 (from 49.5). The names become part of the test names,
// so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Widths, StandalonePluginEditorButtonTest,
                         ::testing::Values(ButtonLayoutCase{"Design", 1600, 92, 24, 66, 20, 8},
                                           ButtonLayoutCase{"Default", 1200, 69, 18, 49, 15, 6},
                                           ButtonLayoutCase{"Half", 800, 46, 12, 33, 10, 4}),
                         [](const ::testing::TestParamInfo<ButtonLayoutCase>& info) { return info.param.name; });

TEST_F(StandalonePluginEditorTest, NotificationBarFollowsTheMuteSetting)
{
    // No mute value is stored here: the window is expected to start muted, with the bar shown and
    // the button hidden.
    const std::unique_ptr<StandalonePluginEditor> window = makeWindow();
    StandalonePluginEditor::MainContentComponent* content = window->getMainContent();
    ASSERT_NE(content, nullptr);
    ASSERT_NE(content->getEditor(), nullptr);
    auto& bar = content->getNotificationArea();

    EXPECT_TRUE(bar.isVisible());
    EXPECT_EQ(bar.getLabel().getText(), "Audio input is muted to avoid feedback loop");
    EXPECT_EQ(bar.getSettingsButton().getButtonText(), "Audio/MIDI Settings");
    EXPECT_FALSE(window->getIoSetupButton().isVisible());
    // 30 pixels beside an editor 1600 wide; the window opens at 1200.
    ASSERT_EQ(content->getEditor()->getWidth(), 1200);
    const int barHeight = content->getNotificationHeight();
    // 30 * 1200 / 1600 is 22.5, cut to 22.
    EXPECT_EQ(barHeight, 22);
    // The bar adds its height to the content instead of covering part of the editor.
    EXPECT_EQ(content->getHeight(), content->getEditor()->getHeight() + barHeight);
    EXPECT_EQ(content->getWidth(), content->getEditor()->getWidth());
    EXPECT_EQ(bar.getBounds(), juce::Rectangle<int>(0, 0, content->getWidth(), barHeight));

    // A juce::Value tells its listeners asynchronously, so bar, button and height change only once
    // messages are pumped.
    window->getPluginHolder()->getShouldMuteInput() = false;
    ASSERT_TRUE(StandaloneTesting::pumpMessagesUntil([&] { return !bar.isVisible(); }, 2000.0));
    EXPECT_TRUE(window->getIoSetupButton().isVisible());
    EXPECT_EQ(content->getHeight(), content->getEditor()->getHeight());

    // Muting again must bring back the first layout, so that repeated switching does not let the
    // height drift.
    window->getPluginHolder()->getShouldMuteInput() = true;
    ASSERT_TRUE(StandaloneTesting::pumpMessagesUntil([&] { return bar.isVisible(); }, 2000.0));
    EXPECT_FALSE(window->getIoSetupButton().isVisible());
    EXPECT_EQ(content->getHeight(), content->getEditor()->getHeight() + barHeight);
}

// The bar and its text follow the editor's size, as everything in the editor does.
TEST_F(StandalonePluginEditorTest, NotificationBarScalesWithTheEditor)
{
    const std::unique_ptr<StandalonePluginEditor> window = makeWindow();
    StandalonePluginEditor::MainContentComponent* content = window->getMainContent();
    ASSERT_NE(content, nullptr);
    juce::AudioProcessorEditor& editor = *content->getEditor();
    auto& bar = content->getNotificationArea();
    const struct
    {
        int width;
        int barHeight;
    } sizes[] = {{800, 15}, {1200, 22}, {1600, 30}};
    float previousFont = 0.0f;
    for (const auto& size : sizes) {
        // Resizes the editor itself, not the window, so the content and the bar have to follow
        // their child. The heights are 450, 675 and 900.
        editor.setSize(size.width, size.width * 9 / 16);
        ASSERT_EQ(editor.getWidth(), size.width);
        EXPECT_EQ(bar.getHeight(), size.barHeight) << size.width;
        EXPECT_EQ(content->getHeight(), editor.getHeight() + size.barHeight) << size.width;
        const juce::Rectangle<int> button = bar.getSettingsButton().getBounds();
        EXPECT_TRUE(bar.getLocalBounds().contains(button)) << size.width;
        // The button keeps its proportion to the bar: 120 wide at height 30, so 88 at 22 and 60 at
        // 15.
        EXPECT_EQ(button.getWidth(), 120 * size.barHeight / 30) << size.width;
        const float font = bar.getLabel().getFont().getHeight();
        EXPECT_LE(font, bar.getLabel().getHeight()) << size.width;
        // Starting from 0, this asks for a positive font height first and then for a strictly
        // larger one at each size.
        EXPECT_GT(font, previousFont) << size.width;
        previousFont = font;
    }
    // Holds the font height of the last size, 1600, where the bar has its full 30 pixels.
    EXPECT_FLOAT_EQ(previousFont, 15.0f);
}

TEST_F(StandalonePluginEditorTest, NotificationBarPaintsItsTwoColours)
{
    const std::unique_ptr<StandalonePluginEditor> window = makeWindow();
    auto& bar = window->getMainContent()->getNotificationArea();
    ASSERT_TRUE(bar.isVisible());
    // At scale 1 one image pixel is one pixel of the bar, so the rows can be checked exactly.
    const juce::Image image = bar.createComponentSnapshot(bar.getLocalBounds(), false, 1.0f);

    // Column 1 lies in the bar's margin, outside its label and button.
    const juce::Colour bottom = image.getPixelAt(1, image.getHeight() - 1);
    // The row next to the bottom must already have the fill colour, which shows that the darker
    // line is one pixel thick.
    const juce::Colour above = image.getPixelAt(1, image.getHeight() - 2);
    const juce::Colour top = image.getPixelAt(1, 0);
    EXPECT_EQ(bottom.getRed(), 21);
    EXPECT_EQ(bottom.getGreen(), 24);
    EXPECT_EQ(bottom.getBlue(), 26);
    for (const juce::Colour& c : {above, top}) {
        EXPECT_EQ(c.getRed(), 47);
        EXPECT_EQ(c.getGreen(), 56);
        EXPECT_EQ(c.getBlue(), 61);
    }
}

TEST_F(StandalonePluginEditorTest, PlacesTheWindowAtTheSavedPositionOrCentresIt)
{
    juce::Rectangle<int> centred;
    {
        // With -100 for x the window is centred in both directions; the 300 stored for y is not
        // used.
        settings->setValue("windowX", -100);
        settings->setValue("windowY", 300);
        const std::unique_ptr<StandalonePluginEditor> window = makeWindow();
        const juce::Rectangle<int> display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
        // Halving odd sizes to whole pixels can move a centre by one.
        EXPECT_LE(std::abs(window->getBounds().getCentreX() - display.getCentreX()), 1);
        EXPECT_LE(std::abs(window->getBounds().getCentreY() - display.getCentreY()), 1);
        centred = window->getBounds();
    }
    // Stored only after the first window is gone, because a closing window writes its own position
    // to these two keys and would overwrite them.
    settings->setValue("windowX", 120);
    settings->setValue("windowY", 80);
    const std::unique_ptr<StandalonePluginEditor> window = makeWindow();
    EXPECT_EQ(window->getX(), 120);
    EXPECT_EQ(window->getY(), 80);
    // The saved position must not influence the size.
    EXPECT_EQ(window->getBounds().getWidth(), centred.getWidth());
}

TEST_F(StandalonePluginEditorTest, WritesThePositionBeforeTheDeviceStateAndThatAfterTheProcessorIsGone)
{
    // A stored value that the holder's write changes, so that the write is seen.
    settings->setValue("audioSetup", "<x");
    std::unique_ptr<StandalonePluginEditor> window = makeWindow();
    // Recording starts after construction, so only the writes made while closing count. The holder
    // is passed so that each change can be noted together with whether the processor still exists.
    settings->startRecording(window->getPluginHolder());
    window.reset();

    // These are positions in the list of changes, so a smaller number means an earlier write.
    const int x = settings->firstChangeOf("windowX");
    const int y = settings->firstChangeOf("windowY");
    const int setup = settings->firstChangeOf("audioSetup");
    const int mute = settings->firstChangeOf("shouldMuteInput");
    // The indices must be known to be non-negative before they are cast to size_t below; a
    // negative one would become a huge index.
    ASSERT_GE(x, 0);
    ASSERT_GE(y, 0);
    ASSERT_GE(setup, 0);
    ASSERT_GE(mute, 0);
    EXPECT_LT(x, setup);
    EXPECT_LT(y, setup);
    EXPECT_LT(x, mute);
    EXPECT_LT(y, mute);
    const auto& changes = settings->changes();
    EXPECT_TRUE(changes[static_cast<size_t>(x)].processorAlive);
    // The device state and the mute setting are written only once the processor is gone, while the
    // position is written when it still exists.
    EXPECT_FALSE(changes[static_cast<size_t>(setup)].processorAlive);
    EXPECT_FALSE(changes[static_cast<size_t>(mute)].processorAlive);
    EXPECT_EQ(settings->getValue("shouldMuteInput"), "1");
}

TEST_F(StandalonePluginEditorTest, SettingsDialogShowsMidiInputsAndTheMuteToggleTiedToTheSetting)
{
    const std::unique_ptr<StandalonePluginEditor> window = makeWindow();
    StandalonePluginHolder& holder = *window->getPluginHolder();
    // The input starts muted, which hides this button, so it is shown by hand. Calling the click
    // handler directly opens the dialog without pumping messages.
    window->getIoSetupButton().setVisible(true);
    window->buttonClicked(&window->getIoSetupButton());

    juce::DialogWindow* dialog = findSettingsDialog();
    ASSERT_NE(dialog, nullptr);
    auto* content = dynamic_cast<StandalonePluginHolder::SettingsComponent*>(dialog->getContentComponent());
    ASSERT_NE(content, nullptr);
    EXPECT_TRUE(dialog->isCurrentlyModal());
    EXPECT_TRUE(showsLabel(*content, "Active MIDI inputs:"));
    EXPECT_FALSE(showsLabel(*content, "MIDI Output:"));

    juce::ToggleButton& mute = content->getMuteButton();
    EXPECT_TRUE(mute.isShowing());
    EXPECT_EQ(mute.getButtonText(), "Mute audio input");
    EXPECT_TRUE(content->getFeedbackLabel().isShowing());
    EXPECT_EQ(content->getFeedbackLabel().getText(), "Feedback Loop:");
    EXPECT_TRUE(mute.getToggleState());

    // triggerClick only posts the click; the toggle and the holder change when the message is
    // handled.
    mute.triggerClick();
    ASSERT_TRUE(StandaloneTesting::pumpMessagesUntil([&] { return !holder.isInputMuted(); }, 2000.0));
    EXPECT_FALSE(static_cast<bool>(holder.getShouldMuteInput().getValue()));

    // The opposite direction: a change of the setting from outside the dialog must move the toggle
    // as well as mute the holder.
    holder.getShouldMuteInput() = true;
    EXPECT_TRUE(
        StandaloneTesting::pumpMessagesUntil([&] { return mute.getToggleState() && holder.isInputMuted(); }, 2000.0));

    // The dialog closes through the message loop. Waiting for it here keeps it from outliving the
    // window, which is destroyed at the end of the test; the dialog and content pointers must not
    // be used after this.
    dialog->exitModalState(0);
    ASSERT_TRUE(StandaloneTesting::pumpMessagesUntil([] { return findSettingsDialog() == nullptr; }, 2000.0));
}
