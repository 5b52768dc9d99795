/*
 * Checks the order in which a popup becomes modal, gets its dimming layer and calls its hook, and
 * the order in which hiding undoes this. RecordingPopup notes the state found at each hook call,
 * so a test can tell which steps came before the hook and which after. The fixture adds the popup
 * hidden to a test editor and drives it with setVisible. Further cases cover a window that is no
 * editor, a hidden parent, repeated showing and deletion while shown.
 */
#include "assembly/ZelvikProductAssembly.h"
#include "ui/toolkit/BasePopupComponent.h"

#include "ui/toolkit/tests/PopupTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using ToolkitTesting::countDimmers;
using ToolkitTesting::TestEditor;

/** A popup that records, at each hook call, its visibility, whether its dimmer is attached and whether it is
    modal. */
class RecordingPopup : public BasePopupComponent
{
public:
    explicit RecordingPopup(ZelvikAudioApplication& application) : BasePopupComponent(application, "TestPopup")
    {
        setSize(200, 100);
    }

    struct Call
    {
        bool visible;
        bool dimmed;
        bool modal;
    };

    void onVisibilityChanged() override
    {
        calls.push_back({isVisible(), getDimmer().getParentComponent() != nullptr, isCurrentlyModal(false)});
    }

    std::vector<Call> calls;
};

class BasePopupComponentTest : public ::testing::Test
{
protected:
    BasePopupComponentTest()
    {
        // Added hidden, so that the first setVisible(true) is a real change and JUCE calls
        // visibilityChanged.
        editor.addChildComponent(popup);
        popup.setCentrePosition(800, 450);
    }

    ~BasePopupComponentTest() override
    {
        // Hiding takes the layer out of the editor and ends the modal state while the popup, the
        // editor and the application all still exist.
        popup.setVisible(false);
        ToolkitTesting::deliverPendingMessages(10);
    }

    // Declared first and so destroyed last, since the editor and the popup are both built on it.
    ZelvikAudioApplication application{ZelvikProductAssembly::get()};
    TestEditor editor{application};
    RecordingPopup popup{application};
};

TEST_F(BasePopupComponentTest, ShownItIsModalWithTheLayerDirectlyBehindAndOneHookCall)
{
    popup.setVisible(true);
    EXPECT_TRUE(popup.isCurrentlyModal(false));

    const auto* dimmer = &popup.getDimmer();
    ASSERT_EQ(dimmer->getParentComponent(), &editor);
    // The layer sits exactly one place below the popup in the child order, so it covers the
    // editor's other children but not the popup.
    EXPECT_EQ(editor.getIndexOfChildComponent(dimmer) + 1, editor.getIndexOfChildComponent(&popup));
    EXPECT_EQ(dimmer->getBounds(), editor.getLocalBounds());
    EXPECT_TRUE(dimmer->isVisible());
    EXPECT_FALSE(dimmer->isOpaque());

    const juce::Image layer =
        const_cast<BackgroundDimmer*>(dimmer)->createComponentSnapshot({0, 0, 10, 10}, false, 1.0f);
    // Black with alpha 0x80, that is 128 of 255 or about half, so what lies behind shows through.
    EXPECT_EQ(layer.getPixelAt(5, 5).getARGB(), 0x80000000u);

    ASSERT_EQ(popup.calls.size(), 1u);
    EXPECT_TRUE(popup.calls[0].visible);
    EXPECT_TRUE(popup.calls[0].dimmed);
    EXPECT_TRUE(popup.calls[0].modal);
}

TEST_F(BasePopupComponentTest, HiddenTheHookRunsFirstThenTheLayerGoesThenTheModalStateEndsWithZero)
{
    popup.setVisible(true);
    int result = -1;
    // JUCE attaches a callback only to a component that is already modal, so this has to follow
    // setVisible(true).
    juce::ModalComponentManager::getInstance()->attachCallback(&popup, ToolkitTesting::recordResult(result));
    popup.calls.clear();

    popup.setVisible(false);
    ASSERT_EQ(popup.calls.size(), 1u);
    EXPECT_FALSE(popup.calls[0].visible);
    // The hook still finds the layer and the modal state in place; both are gone by the time
    // setVisible returns.
    EXPECT_TRUE(popup.calls[0].dimmed);
    EXPECT_TRUE(popup.calls[0].modal);
    EXPECT_EQ(popup.getDimmer().getParentComponent(), nullptr);
    EXPECT_FALSE(popup.isCurrentlyModal(false));
    // The modal state has ended already, but its result is delivered by the message loop.
    EXPECT_TRUE(ToolkitTesting::pumpUntil([&] { return result != -1; }));
    EXPECT_EQ(result, 0);
}

TEST(BasePopupComponentWithoutEditorTest, GoesModalWithoutLayerOrHookButHidingCallsTheHook)
{
    ZelvikAudioApplication application{ZelvikProductAssembly::get()};
    juce::Component window;
    window.setSize(400, 300);
    window.addToDesktop(0);
    window.setVisible(true);
    RecordingPopup popup(application);
    window.addChildComponent(popup);

    popup.setVisible(true);
    EXPECT_TRUE(popup.isCurrentlyModal(false));
    EXPECT_EQ(popup.getDimmer().getParentComponent(), nullptr);
    // Showing without an editor skips the hook along with the layer, so the single call recorded
    // below comes from hiding.
    EXPECT_TRUE(popup.calls.empty());

    popup.setVisible(false);
    EXPECT_FALSE(popup.isCurrentlyModal(false));
    ASSERT_EQ(popup.calls.size(), 1u);
    EXPECT_FALSE(popup.calls[0].visible);
    ToolkitTesting::deliverPendingMessages(10);
}

TEST_F(BasePopupComponentTest, ShownUnderAHiddenParentTakesTheHidePath)
{
    juce::Component host;
    host.setBounds(editor.getLocalBounds());
    // The host stays hidden, so the popup can be visible by its own flag without being showing on
    // screen.
    editor.addChildComponent(host);
    editor.removeChildComponent(&popup);
    host.addChildComponent(popup);

    popup.setVisible(true);
    EXPECT_FALSE(popup.isCurrentlyModal(false));
    EXPECT_EQ(popup.getDimmer().getParentComponent(), nullptr);
    ASSERT_EQ(popup.calls.size(), 1u);
    // The hook sees the popup's own flag, which is true, although neither the layer nor the modal
    // state was set up.
    EXPECT_TRUE(popup.calls[0].visible);
    EXPECT_FALSE(popup.calls[0].dimmed);
    host.removeChildComponent(&popup);
}

TEST_F(BasePopupComponentTest, ShownAgainItStillHasOneLayer)
{
    popup.setVisible(true);
    popup.setVisible(false);
    popup.setVisible(true);
    // A repeated notification without a change must not add a second layer, but it does call the
    // hook: three setVisible calls and this one make four.
    popup.visibilityChanged();
    EXPECT_EQ(countDimmers(editor), 1);
    EXPECT_EQ(editor.getIndexOfChildComponent(&popup.getDimmer()) + 1, editor.getIndexOfChildComponent(&popup));
    EXPECT_EQ(popup.calls.size(), 4u);
}

TEST_F(BasePopupComponentTest, DeletedWhileShownItRemovesItsLayer)
{
    // A second popup on the heap, so that it can be deleted while it is still shown.
    auto other = std::make_unique<RecordingPopup>(application);
    editor.addChildComponent(*other);
    other->setVisible(true);
    ASSERT_EQ(countDimmers(editor), 1);
    other.reset();
    EXPECT_EQ(countDimmers(editor), 0);
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST_F(BasePopupComponentTest, CornersOutsideTheRoundingShowTheLayer)
{
    popup.setVisible(true);
    const juce::Image image = editor.createComponentSnapshot(editor.getLocalBounds(), true, 1.0f);
    // White under half-transparent black gives a mid grey, compared below with a tolerance of 1
    // for rounding.
    const juce::Colour dimmedWhite = juce::Colours::white.overlaidWith(juce::Colours::black.withAlpha(0.5f));
    const juce::Rectangle<int> panel = popup.getBounds();
    // The right and bottom edges of a rectangle lie one past its last pixel. The panel spans 700
    // to 900 by 400 to 500, so its bottom right pixel is (899, 499).
    for (auto corner : {panel.getTopLeft(), panel.getTopRight().translated(-1, 0),
                        panel.getBottomLeft().translated(0, -1), panel.getBottomRight().translated(-1, -1)}) {
        const juce::Colour pixel = image.getPixelAt(corner.x, corner.y);
        EXPECT_NEAR(pixel.getRed(), dimmedWhite.getRed(), 1) << corner.toString();
        EXPECT_NEAR(pixel.getBlue(), dimmedWhite.getBlue(), 1) << corner.toString();
    }
    EXPECT_EQ(image.getPixelAt(panel.getCentreX(), panel.getCentreY()),
              popup.getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId));
    EXPECT_EQ(image.getPixelAt(10, 10), image.getPixelAt(panel.getX(), panel.getY()));
}

} // namespace
