/*
 * Checks the main editor against a real processor: its opening size, active view, layout,
 * painting, tempo controls, titles and destruction. Values the editor should pick up as it opens
 * go into the session before openEditor; after that a test drives onIdle, setSize or mouse events
 * and reads the editor's members and the session back. openEditor destroys the editor of an
 * earlier call, so a reference it returned must not be used after the next call or after
 * editor.reset().
 */
#include "assembly/ZelvikProductAssembly.h"
#include "ui/editor/tests/MainEditorTestSupport.h"

#include "ui/toolkit/ZelvikImages.h"

#include <cmath>
#include <limits>

namespace {

using namespace MainEditorTesting;

// Opening size from the stored scale ------------------------------------------------------------------------------

struct ScaleRow
{
    const char* name;
    Vantor::Variant stored;
    int width;
    int height;
    // What the session holds after one idle call. It differs from `stored` where that was not
    // usable: 3.0 comes back as 1.0.
    double storedAfterIdle;
};

class MainEditorScaleTest : public MainEditorTest, public ::testing::WithParamInterface<ScaleRow>
{};

TEST_P(MainEditorScaleTest, OpensAtTheStoredScaleKeptToTheReachableRange)
{
    setSession("GUIScalingFactor", GetParam().stored);
    ZelvikAudioApplicationEditor& window = openEditor();
    EXPECT_EQ(window.getWidth(), GetParam().width);
    EXPECT_EQ(window.getHeight(), GetParam().height);
    // The write-back is looked at only after an idle call; the size above has to be right without
    // one.
    window.onIdle();
    const Vantor::Variant& stored = session("GUIScalingFactor");
    ASSERT_TRUE(stored.isNumber());
    // Exact comparison works because 0.5, 0.75 and 1.0 have exact binary forms. A NaN left in the
    // session would fail here too, since NaN equals nothing, itself included.
    EXPECT_EQ(stored.toDouble(), GetParam().storedAfterIdle);
}

// The reachable range runs from 0.5 to 1.0. A number outside it moves to the nearer end (0.1 to
// 0.5, 3.0 to 1.0), while NaN and text have no nearer end and give 0.75.
INSTANTIATE_TEST_SUITE_P(Table, MainEditorScaleTest,
                         ::testing::Values(ScaleRow{"Default", Vantor::Variant(0.75), 1200, 675, 0.75},
                                           ScaleRow{"Whole", Vantor::Variant(1.0), 1600, 900, 1.0},
                                           ScaleRow{"Half", Vantor::Variant(0.5), 800, 450, 0.5},
                                           ScaleRow{"TooLarge", Vantor::Variant(3.0), 1600, 900, 1.0},
                                           ScaleRow{"TooSmall", Vantor::Variant(0.1), 800, 450, 0.5},
                                           ScaleRow{"NotANumber",
                                                    Vantor::Variant(std::numeric_limits<double>::quiet_NaN()), 1200,
                                                    675, 0.75},
                                           ScaleRow{"Text", Vantor::Variant("big"), 1200, 675, 0.75}),
                         [](const ::testing::TestParamInfo<ScaleRow>& info) { return std::string(info.param.name); });

// The active view ---------------------------------------------------------------------------------------------------

struct ViewRow
{
    const char* name;
    Vantor::Variant stored;
    int view;
    const char* storedAfter;
};

class MainEditorViewTest : public MainEditorTest, public ::testing::WithParamInterface<ViewRow>
{};

TEST_P(MainEditorViewTest, ShowsOnlyTheStoredViewAndStoresItsName)
{
    setSession("ActiveView", GetParam().stored);
    ZelvikAudioApplicationEditor& window = openEditor();
    EXPECT_EQ(window.activeView, GetParam().view);
    // The order gives the index its meaning: "Cab" is view 2 and so the third entry here. A new
    // view has to go in at its own index.
    const juce::Component* shown[] = {&window.stompboxesViewport, &window.amplifierView, &window.cabinetView,
                                      &window.effectsViewport};
    for (int view = 0; view < 4; ++view)
        EXPECT_EQ(shown[view]->isVisible(), view == GetParam().view) << view;
    EXPECT_EQ(text(session("ActiveView")), GetParam().storedAfter);
}

// A null, an unknown name and "amp" in lower case all end at view 1, and "Amp" then takes the
// place of whatever was stored.
INSTANTIATE_TEST_SUITE_P(Table, MainEditorViewTest,
                         ::testing::Values(ViewRow{"Stomps", Vantor::Variant("Stomps"), 0, "Stomps"},
                                           ViewRow{"Amp", Vantor::Variant("Amp"), 1, "Amp"},
                                           ViewRow{"Cab", Vantor::Variant("Cab"), 2, "Cab"},
                                           ViewRow{"Effects", Vantor::Variant("Effects"), 3, "Effects"},
                                           ViewRow{"Missing", Vantor::Variant(), 1, "Amp"},
                                           ViewRow{"LowerCase", Vantor::Variant("amp"), 1, "Amp"},
                                           ViewRow{"Unknown", Vantor::Variant("x"), 1, "Amp"}),
                         [](const ::testing::TestParamInfo<ViewRow>& info) { return std::string(info.param.name); });

TEST_F(MainEditorTest, AViewOutsideTheFourHidesThemAllAndStoresAmp)
{
    ZelvikAudioApplicationEditor& window = openEditor();
    // Moves away from Amp first. Otherwise the "Amp" read below could be left over from opening
    // and prove nothing about the call with -1.
    window.setActiveView(3);
    EXPECT_EQ(text(session("ActiveView")), "Effects");
    window.setActiveView(-1);
    EXPECT_EQ(text(session("ActiveView")), "Amp");
    // The stored name and the screen part ways here: the session says Amp, yet the amplifier view
    // is hidden, as is the effects view that was shown until now.
    EXPECT_FALSE(window.amplifierView.isVisible());
    EXPECT_FALSE(window.effectsViewport.isVisible());
}

// Layout ------------------------------------------------------------------------------------------------------------

/** Picks one child of the editor. */
using ChildOf = juce::Component& (*)(ZelvikAudioApplicationEditor&);

// A row's name and the child it picks, from the member's name.
#define EDITOR_CHILD(member) #member, [](ZelvikAudioApplicationEditor & e) -> juce::Component& { return e.member; }

// One child with its expected centre and size in design units, that is, in pixels of a 1600 by 900
// window. A row of 36, 54, 36, 36 therefore means centre (18, 27) and size 18 by 18 at scale 0.5.
struct LayoutRow
{
    const char* name;
    // A function and not a reference, because the table is built before the editor exists; the
    // lambda from EDITOR_CHILD captures nothing and so converts to this pointer.
    ChildOf child;
    int centreX;
    int centreY;
    int width;
    int height;
};

class MainEditorLayoutTest : public MainEditorTest, public ::testing::WithParamInterface<LayoutRow>
{};

TEST_P(MainEditorLayoutTest, PlacesTheChildByItsDesignCentreAndSizeAtEveryScale)
{
    // Starts at 1200 by 675, which neither scale below uses, so that both setSize calls change the
    // size. JUCE calls resized() only on a change, and without it the layout would stay as it was.
    setSession("GUIScalingFactor", Vantor::Variant(0.75));
    ZelvikAudioApplicationEditor& window = openEditor();
    const LayoutRow& row = GetParam();
    for (const double scale : {1.0, 0.5}) {
        window.setSize(static_cast<int>(1600 * scale), static_cast<int>(900 * scale));
        const juce::Component& child = row.child(window);
        // The size has to match to the pixel. The table's sizes are even, so at 0.5 they stay
        // whole (348 gives 174) and the rounding has no say; it would with an odd size.
        EXPECT_EQ(child.getWidth(), static_cast<int>(std::lround(row.width * scale))) << scale;
        EXPECT_EQ(child.getHeight(), static_cast<int>(std::lround(row.height * scale))) << scale;
        const juce::Point<int> centre = child.getBounds().getCentre();
        EXPECT_NEAR(centre.x, row.centreX * scale, 1.0) << scale;
        EXPECT_NEAR(centre.y, row.centreY * scale, 1.0) << scale;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, MainEditorLayoutTest,
                         ::testing::Values(LayoutRow{EDITOR_CHILD(resizeButton), 36, 54, 36, 36},
                                           LayoutRow{EDITOR_CHILD(presetsCaption), 290, 20, 348, 36},
                                           LayoutRow{EDITOR_CHILD(presetSelector), 290, 54, 348, 36},
                                           LayoutRow{EDITOR_CHILD(previousPresetButton), 92, 54, 36, 36},
                                           LayoutRow{EDITOR_CHILD(nextPresetButton), 488, 54, 36, 36},
                                           LayoutRow{EDITOR_CHILD(undoButton), 336, 98, 72, 28},
                                           LayoutRow{EDITOR_CHILD(redoButton), 428, 98, 72, 28},
                                           LayoutRow{EDITOR_CHILD(tempoCaption), 1084, 20, 348, 36},
                                           LayoutRow{EDITOR_CHILD(tempoValueLabel), 1060, 54, 64, 36},
                                           LayoutRow{EDITOR_CHILD(tapTempoButton), 1118, 54, 44, 36},
                                           LayoutRow{EDITOR_CHILD(routingCaption), 1306, 20, 220, 36},
                                           LayoutRow{EDITOR_CHILD(routingSelector), 1306, 54, 220, 36},
                                           LayoutRow{EDITOR_CHILD(routingLockButton), 1440, 54, 36, 36},
                                           LayoutRow{EDITOR_CHILD(updateAvailableButton), 1484, 54, 36, 36},
                                           LayoutRow{EDITOR_CHILD(manualButton), 1564, 54, 36, 36},
                                           LayoutRow{EDITOR_CHILD(versionLabel), 1506, 20, 164, 20},
                                           LayoutRow{EDITOR_CHILD(updatedVersionView), 800, 450, 600, 300},
                                           LayoutRow{EDITOR_CHILD(stompboxesViewport), 800, 450, 1600, 900},
                                           LayoutRow{EDITOR_CHILD(amplifierView), 800, 450, 1600, 900},
                                           LayoutRow{EDITOR_CHILD(cabinetView), 800, 450, 1600, 900},
                                           LayoutRow{EDITOR_CHILD(effectsViewport), 800, 450, 1600, 900},
                                           LayoutRow{EDITOR_CHILD(footer), 800, 450, 1600, 900}),
                         [](const ::testing::TestParamInfo<LayoutRow>& info) { return std::string(info.param.name); });

TEST_F(MainEditorTest, ScalesFontsAndKeepsTheCornerAndTheLogoInPixels)
{
    ZelvikAudioApplicationEditor& window = openEditor();
    const juce::Rectangle<int> logoBounds = window.logo.getBounds();
    // The logo's size is its picture's divided by 1.75, truncated: 57 x 17 for the 100 x 31 picture of "Commons".
    const juce::Image picture = window.logo.getImage();
    // An invalid image measures 0 by 0, and the size check below would then pass for an empty
    // logo.
    ASSERT_TRUE(picture.isValid());
    EXPECT_EQ(logoBounds, juce::Rectangle<int>(0, 0, static_cast<int>(picture.getWidth() / 1.75),
                                               static_cast<int>(picture.getHeight() / 1.75)));
    // Pins the numbers themselves: 31 / 1.75 is about 17.7, so rounding to 18 instead of
    // truncating would fail.
    EXPECT_EQ(logoBounds, juce::Rectangle<int>(0, 0, 57, 17));
    EXPECT_EQ(window.versionLabel.getText(), "v1.0.4 x86_64");
    // The scale goes down and then up again, so a font scaled from its current height, not from
    // its design height, would fail on the way.
    for (const double scale : {1.0, 0.5, 0.75}) {
        window.setSize(static_cast<int>(1600 * scale), static_cast<int>(900 * scale));
        const auto s = static_cast<float>(scale);
        EXPECT_FLOAT_EQ(window.versionLabel.getFont().getHeight(), 14.0f * s) << scale;
        for (juce::Label* label :
             {&window.presetsCaption, &window.tempoCaption, &window.routingCaption, &window.tempoValueLabel})
            EXPECT_FLOAT_EQ(label->getFont().getHeight(), 16.0f * s) << label->getText() << " " << scale;
        EXPECT_EQ(window.presetsCaption.getMinimumHorizontalScale(), 0.5f);
        EXPECT_EQ(window.resizeCorner.getBounds(),
                  juce::Rectangle<int>(window.getWidth() - 16, window.getHeight() - 16, 16, 16))
            << scale;
        EXPECT_EQ(window.logo.getBounds(), logoBounds) << scale;
    }
    EXPECT_EQ(window.updateAvailableButton.getIconScale(), 0.75f);
}

TEST_F(MainEditorTest, ACornerDragKeepsTheLimitsAndTheAspectAndLaysOutAtEveryStep)
{
    setSession("GUIScalingFactor", Vantor::Variant(0.75));
    ZelvikAudioApplicationEditor& window = openEditor();
    // The corner's mouse handlers are protected; JUCE calls them through the component.
    juce::Component& corner = window.resizeCorner;
    const juce::Point<float> down(8.0f, 8.0f);
    // The corner remembers the window's bounds at mouseDown and measures the later drags from
    // them, so this call has to come first.
    corner.mouseDown(leftMouse(corner, down, down));
    // Each distance is relative to the 1200-pixel width at mouseDown, not to the step before. -900
    // asks for 300 and 1200 for 2400, past the limits at both ends; 37 comes last and leaves 1237,
    // which needs no limiting.
    for (const float dx : {-100.0f, -250.0f, -900.0f, 150.0f, 400.0f, 1200.0f, 37.0f}) {
        corner.mouseDrag(leftMouse(corner, down.translated(dx, 0.0f), down));
        const int width = window.getWidth();
        const int height = window.getHeight();
        EXPECT_GE(width, 800) << dx;
        EXPECT_GE(height, 450) << dx;
        EXPECT_LE(width, 1600) << dx;
        EXPECT_LE(height, 900) << dx;
        // At exactly 16:9 the difference is 0, and one pixel of height changes it by 16, so one
        // pixel of rounding is allowed: 1237 by 696 gives 11133 - 11136 = -3.
        EXPECT_LE(std::abs(width * 9 - height * 16), 16) << width << " x " << height;
        // The layout followed: the resize button's scaled size, the corner at the new bottom-right.
        EXPECT_EQ(window.resizeButton.getHeight(), static_cast<int>(std::lround(36.0 * height / 900.0))) << dx;
        EXPECT_EQ(window.resizeCorner.getRight(), width) << dx;
        EXPECT_EQ(window.resizeCorner.getBottom(), height) << dx;
    }
    corner.mouseUp(leftMouse(corner, down.translated(37.0f, 0.0f), down));
    EXPECT_EQ(window.getWidth(), 1237);
}

TEST_F(MainEditorTest, PaintsTheBackgroundStretchedOverTheWindowAndShowsTheCommonsArt)
{
    ZelvikAudioApplicationEditor& window = openEditor();
    const juce::Image background = getCommonsImage("Background.png");
    ASSERT_EQ(background.getWidth(), 2400);
    juce::Image painted(juce::Image::ARGB, window.getWidth(), window.getHeight(), true);
    {
        // The block ends the Graphics object before the pixels are read, so that no drawing is
        // still pending in it.
        juce::Graphics g(painted);
        // Called directly, paint draws the editor's own surface without its children, which would
        // cover parts of the background.
        window.paint(g);
    }
    // The image is twice the window's size: each window pixel shows the image around twice its coordinates.
    for (const juce::Point<int> at :
         {juce::Point<int>(600, 20), juce::Point<int>(600, 500), juce::Point<int>(5, 670)}) {
        // (600, 20) is compared with (1200, 40) in the source. Shrinking to half blends
        // neighbouring pixels, hence a tolerance of 3 for each channel.
        const juce::Colour shown = painted.getPixelAt(at.x, at.y);
        const juce::Colour source = background.getPixelAt(2 * at.x, 2 * at.y);
        EXPECT_NEAR(shown.getRed(), source.getRed(), 3) << at.toString();
        EXPECT_NEAR(shown.getGreen(), source.getGreen(), 3) << at.toString();
        EXPECT_NEAR(shown.getBlue(), source.getBlue(), 3) << at.toString();
    }
    // Unpainted pixels or a single flat colour would make these two equal; the difference shows
    // that real picture content arrived.
    EXPECT_NE(painted.getPixelAt(600, 20), painted.getPixelAt(600, 500)) << "the header band differs";
    for (const IconButton* button :
         {&window.resizeButton, &window.previousPresetButton, &window.nextPresetButton, &window.updateAvailableButton})
        EXPECT_TRUE(button->getIcon().isValid()) << button->getTitle();
}

// Standalone program and plug-in --------------------------------------------------------------------------------------

TEST_F(MainEditorTest, InAPlugInTheTempoControlsStayHiddenAndTheValueIsNeverWritten)
{
    // No ScopedStandaloneProcess is set up here, and that alone makes the processor behave as in a
    // plug-in.
    ZelvikAudioApplicationEditor& window = openEditor();
    for (int step = 0; step < 3; ++step)
        window.onIdle();
    EXPECT_FALSE(window.tempoCaption.isVisible());
    EXPECT_FALSE(window.tempoValueLabel.isVisible());
    EXPECT_FALSE(window.tapTempoButton.isVisible());
    EXPECT_TRUE(window.tempoValueLabel.getText().isEmpty());
    EXPECT_EQ(window.lastShownTempo, 0.0);
}

TEST_F(MainEditorTest, InTheStandaloneProgramTheTempoControlsShowThePlayHeadTempo)
{
    const ScopedStandaloneProcess standalone;
    // Replaces the processor from SetUp, which was made before the process looked like the
    // standalone program. The new one is complete before the assignment destroys the old one.
    application = std::make_unique<ZelvikAudioApplication>(ZelvikProductAssembly::get());
    ZelvikAudioApplicationEditor& window = openEditor();
    EXPECT_TRUE(window.tempoCaption.isVisible());
    EXPECT_TRUE(window.tempoValueLabel.isVisible());
    EXPECT_TRUE(window.tapTempoButton.isVisible());
    EXPECT_TRUE(window.tempoValueLabel.getText().isEmpty());
    window.onIdle();
    EXPECT_EQ(window.tempoValueLabel.getText(), "120.0");
    setProgramValue("Preset BPM", Vantor::Variant(90.0));
    window.onIdle();
    EXPECT_EQ(window.tempoValueLabel.getText(), "90.0");
    EXPECT_EQ(window.lastShownTempo, 90.0);
    // Done here and not left to TearDown, which runs after this body and so after `standalone` has
    // restored the factory. TearDown then finds two null pointers, and resetting those does
    // nothing.
    editor.reset();
    application.reset();
}

// Titles, tooltips and accessibility ----------------------------------------------------------------------------------

struct TitleRow
{
    const char* name;
    ChildOf child;
    const char* title;
    const char* tooltip;
};

class MainEditorTitleTest : public MainEditorTest, public ::testing::WithParamInterface<TitleRow>
{};

TEST_P(MainEditorTitleTest, CarriesItsTitleAndTooltip)
{
    ZelvikAudioApplicationEditor& window = openEditor();
    juce::Component& child = GetParam().child(window);
    EXPECT_EQ(child.getTitle(), GetParam().title);
    // The picker returns a plain Component, and JUCE keeps tooltips in a separate interface, so
    // this casts sideways; null means the child cannot carry one.
    auto* client = dynamic_cast<juce::SettableTooltipClient*>(&child);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->getTooltip(), GetParam().tooltip);
}

// Titles and tooltips are separate settings: the tap button has just a title, and the update
// button's tooltip says more than its title, on two lines.
INSTANTIATE_TEST_SUITE_P(
    Table, MainEditorTitleTest,
    ::testing::Values(TitleRow{EDITOR_CHILD(resizeButton), "Resize Graphic User Interface",
                               "Resize Graphic User Interface"},
                      TitleRow{EDITOR_CHILD(previousPresetButton), "Previous Preset", "Previous Preset"},
                      TitleRow{EDITOR_CHILD(nextPresetButton), "Next Preset", "Next Preset"},
                      TitleRow{EDITOR_CHILD(routingLockButton), "Lock Audio Routing on Preset change",
                               "Lock Audio Routing on Preset change"},
                      TitleRow{EDITOR_CHILD(manualButton), "User Manual", "User Manual"},
                      TitleRow{EDITOR_CHILD(tapTempoButton), "Tap Global Tempo", ""},
                      TitleRow{EDITOR_CHILD(updateAvailableButton), "New version available",
                               "New version available!\nClick to download it"}),
    [](const ::testing::TestParamInfo<TitleRow>& info) { return std::string(info.param.name); });

TEST_F(MainEditorTest, TheTempoValueIsTitledAndTheCaptionsAreNotAccessible)
{
    ZelvikAudioApplicationEditor& window = openEditor();
    EXPECT_EQ(window.tempoValueLabel.getTitle(), "Global Tempo BPM (double click to edit)");
    for (juce::Label* caption : {&window.presetsCaption, &window.routingCaption, &window.tempoCaption})
        EXPECT_FALSE(caption->isAccessible()) << caption->getText();
    EXPECT_TRUE(window.tempoValueLabel.isAccessible());
    EXPECT_EQ(window.presetsCaption.getText(), "PRESETS");
    EXPECT_EQ(window.tempoCaption.getText(), "TEMPO (BPM)");
    EXPECT_EQ(window.routingCaption.getText(), "ROUTING");
}

// Destruction ---------------------------------------------------------------------------------------------------------

TEST_F(MainEditorTest, TheClosingMessageComesFirstWhileTheChildrenExistThenTheDialogGoes)
{
    ZelvikAudioApplicationEditor& window = openEditor();
    auto* dialog = new juce::AlertWindow("Dialog", juce::String(), juce::MessageBoxIconType::NoIcon);
    // The editor takes ownership of the dialog here; addAndMakeVisible below makes it a child and
    // owns nothing.
    window.alertWindow.reset(dialog);
    window.addAndMakeVisible(dialog);
    // Turns null when the dialog is deleted, so it can still be asked once the editor is gone.
    const juce::Component::SafePointer<juce::Component> dialogPointer(dialog);

    RecordingListener listener;
    std::vector<int> childrenSeen;
    bool dialogSeen = false;
    // Runs inside handleMessage, in the middle of the editor's destruction, and records what
    // exists at that moment. Checks made after the reset could not see it.
    listener.probe = [&] {
        childrenSeen.push_back(window.getNumChildComponents());
        dialogSeen = dialogPointer != nullptr && window.footer.getParentComponent() == &window;
    };
    window.addListener(&listener);
    // From here on `window` refers to a destroyed object; the checks below use just the recorded
    // values and the SafePointer.
    editor.reset();

    ASSERT_EQ(listener.types, std::vector<int32_t>{ZelvikAudioApplicationEditor::editorClosing});
    EXPECT_EQ(listener.senders[0], "ZelvikAudioApplicationEditor");
    ASSERT_EQ(childrenSeen.size(), 1u);
    EXPECT_GT(childrenSeen[0], 20);
    EXPECT_TRUE(dialogSeen);
    EXPECT_EQ(dialogPointer, nullptr);
}

TEST_F(MainEditorTest, TheControllerForgetsTheEditorItWasGiven)
{
    openEditor();
    // After the reset below this has to be null: a controller that kept the pointer would hold the
    // address of a deleted editor.
    EXPECT_EQ(application->controller.getEditor(), editor.get());
    EXPECT_EQ(editor->getTimerInterval(), ZelvikAudioApplication::editorTimerIntervalMs);
    editor.reset();
    EXPECT_EQ(application->controller.getEditor(), nullptr);
}

// A host shows the editor where it likes, and a window put on the desktop before that breaks hosts whose display has
// no window manager: building the editor, its views, footer and popups, and refreshing it, adds nothing there.
TEST_F(MainEditorTest, BuildingAndRefreshingTheEditorPutsNoWindowOnTheDesktop)
{
    const int onDesktop = juce::Desktop::getInstance().getNumComponents();
    // The second round opens an editor over one that has been refreshed, so closing and opening
    // again is covered too.
    for (int round = 0; round < 2; ++round) {
        openEditor();
        EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), onDesktop) << round;
        editor->onIdle();
        editor->onIdle();
        EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), onDesktop) << round;
    }
}

} // namespace
