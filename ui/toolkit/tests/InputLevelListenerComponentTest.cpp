/*
 * Drives the input level popup without an audio device: a fixture owns an application, an editor
 * and the popup, pushes single audio blocks through the application, then calls onIdle by hand and
 * reads the result. A block raises the application's peak hold; onIdle turns a new peak into a
 * stored level and brings knob, readout and meter up to date. Tests that expect an adjustment keep
 * the order show, send, onIdle, because showing the popup clears the peak hold and a hidden popup
 * leaves the level alone. The last tests cover the Escape key and the layout at two sizes.
 */
#include "ui/toolkit/InputLevelListenerComponent.h"
#include "assembly/ZelvikProductAssembly.h"

#include "product/ZelvikMetadataKeys.h"
#include "ui/toolkit/ZelvikLookAndFeelImpl.h"

#include "ui/toolkit/tests/PopupTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using ToolkitTesting::TestEditor;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

const Vantor::String& inputLevelKey()
{
    // Built on the first call and then shared, so the returned reference stays valid for the rest
    // of the run.
    static const Vantor::String key(ZelvikMetadataKeys::inputLevel);
    return key;
}

/** The level the popup sets for a peak p with the target t. */
double expectedLevel(double target, double peak)
{
    // The 6 dB taken off match the input gain of about 2 that a stored level of 0.5 already gives.
    // With target 1 and peak 0.5 the ratio is 6.0206 dB, so e is 0.0206 and the level (0.0206 +
    // 12) / 24 = 0.500858.
    const double e = 20.0 * std::log10(target / peak) - 6.0;
    // The knob covers -12 dB to +12 dB as 0 to 1; gains outside that range end at its limits.
    return e >= 12.0 ? 1.0 : e <= -12.0 ? 0.0 : (e + 12.0) / 24.0;
}

class InputLevelListenerComponentTest : public ::testing::Test
{
protected:
    InputLevelListenerComponentTest()
    {
        // One input and two outputs: the blocks need two channels, but only channel 0 carries
        // input.
        application.setPlayConfigDetails(1, 2, sampleRate, blockSize);
        application.prepareToPlay(sampleRate, blockSize);
        // Added without being made visible, so the popup starts hidden and setVisible(true) in a
        // test is a real change from hidden to shown.
        editor.addChildComponent(*popup);
        popup->setCentrePosition(800, 450);
    }

    ~InputLevelListenerComponentTest() override
    {
        // The popup is hidden and destroyed while the editor and the application still exist.
        // Messages it left in the queue are then delivered before the application releases its
        // resources.
        popup->setVisible(false);
        popup.reset();
        ToolkitTesting::deliverPendingMessages(10);
        application.releaseResources();
    }

    /** One block whose first input sample has the amplitude `peak` (all the others are `level`). */
    void sendBlock(float peak, float level = 0.0f)
    {
        juce::AudioBuffer<float> buffer(2, blockSize);
        buffer.clear();
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample(0, i, level);
        // Written after the fill, otherwise `level` would overwrite the peak.
        buffer.setSample(0, 0, peak);
        juce::MidiBuffer midi;
        application.processAudioBlock(buffer, midi);
    }

    // Writes the stored value behind the popup's back; the popup shows it only after the next
    // onIdle.
    void setLevel(const Vantor::Variant& value) { application.setSessionMetadata(inputLevelKey(), value); }
    double storedLevel() { return application.getSessionMetadata(inputLevelKey()).toDouble(); }

    // Declared first because the editor and the popup are constructed from it; members are
    // destroyed in reverse order, so it also outlives them.
    ZelvikAudioApplication application{ZelvikProductAssembly::get()};
    TestEditor editor{application};
    std::unique_ptr<InputLevelListenerComponent> popup = std::make_unique<InputLevelListenerComponent>(application);
};

TEST_F(InputLevelListenerComponentTest, ReadoutAndKnobFollowTheStoredLevel)
{
    struct Row
    {
        Vantor::Variant value;
        const char* text;
        double knob;
    };
    // The readout is 24 * level - 12, so 0.25 reads -6.0 dB. An integer 1 counts as 1.0, while an
    // empty value and the string "0.5" both read as 0: text is not converted to a number.
    const Row rows[] = {{Vantor::Variant(0.5), "0.0 dB", 0.5},    {Vantor::Variant(0.0), "-12.0 dB", 0.0},
                        {Vantor::Variant(1.0), "12.0 dB", 1.0},   {Vantor::Variant(0.25), "-6.0 dB", 0.25},
                        {Vantor::Variant(1), "12.0 dB", 1.0},     {Vantor::Variant(), "-12.0 dB", 0.0},
                        {Vantor::Variant("0.5"), "-12.0 dB", 0.0}};
    for (const Row& row : rows) {
        setLevel(row.value);
        popup->onIdle();
        EXPECT_EQ(popup->gainReadout.getText(), row.text) << row.text;
        EXPECT_DOUBLE_EQ(popup->levelKnob.getValue(), row.knob) << row.text;
    }
}

TEST_F(InputLevelListenerComponentTest, TheFirstRefreshAlwaysWritesTheReadout)
{
    // The knob already stands at the default level before any refresh, so the first onIdle has no
    // knob movement that could explain the new text.
    EXPECT_DOUBLE_EQ(popup->levelKnob.getValue(), 0.5);
    popup->gainReadout.setText("stale", juce::dontSendNotification);
    popup->onIdle();
    EXPECT_EQ(popup->gainReadout.getText(), "0.0 dB");
    // Later refreshes write only a changed gain.
    popup->gainReadout.setText("stale", juce::dontSendNotification);
    // The gain is the same as at the refresh before, so the stale text must survive.
    popup->onIdle();
    EXPECT_EQ(popup->gainReadout.getText(), "stale");
}

struct AdjustmentRow
{
    const char* name;
    // The id of the selector's item, which is also the value getPickupType() reports.
    int pickup;
    float peak;
    double expected;
};

class InputLevelAdjustmentTest : public InputLevelListenerComponentTest,
                                 public ::testing::WithParamInterface<AdjustmentRow>
{};

TEST_P(InputLevelAdjustmentTest, ANewPeakSetsTheLevelForThePickupsTarget)
{
    const AdjustmentRow& row = GetParam();
    // Must come before the block: showing clears the peak hold, so a block sent earlier would be
    // forgotten.
    popup->setVisible(true);
    // The synchronous notification makes the new type count before the block arrives.
    popup->pickupSelector.setSelectedId(row.pickup, juce::sendNotificationSync);
    ASSERT_EQ(popup->getPickupType(), row.pickup);
    sendBlock(row.peak);
    popup->onIdle();
    // The fixed number guards against an error shared by the popup and expectedLevel(); the second
    // check ties the result to the target the class reports. The tolerance covers the six decimals
    // of the table and the float peaks.
    EXPECT_NEAR(storedLevel(), row.expected, 1e-5);
    EXPECT_NEAR(storedLevel(), expectedLevel(InputLevelListenerComponent::getTargetAmplitude(row.pickup), row.peak),
                1e-5);
}

INSTANTIATE_TEST_SUITE_P(Pickups, InputLevelAdjustmentTest,
                         ::testing::Values(AdjustmentRow{"MediumHalf", 2, 0.5f, 0.500858},
                                           AdjustmentRow{"LowFull", 1, 1.0f, 0.0},
                                           AdjustmentRow{"HighTenth", 3, 0.1f, 1.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputLevelListenerComponentTest, OnlyANewMaximumOrAPickupChangeMovesTheLevel)
{
    popup->setVisible(true);
    sendBlock(0.5f);
    popup->onIdle();
    const double first = storedLevel();
    EXPECT_NEAR(first, expectedLevel(1.0, 0.5), 1e-6);

    // A smaller peak afterwards: nothing moves, even a level changed by hand.
    setLevel(Vantor::Variant(0.3));
    // The hold still stands at 0.5, so 0.25 is no new maximum and the 0.3 set by hand stays.
    sendBlock(0.25f);
    popup->onIdle();
    EXPECT_DOUBLE_EQ(storedLevel(), 0.3);

    // A new pickup type starts again: the smaller peak sets the level.
    popup->pickupSelector.setSelectedId(InputLevelListenerComponent::highOutput, juce::sendNotificationSync);
    // The pickup change empties the hold at once, without waiting for an onIdle.
    EXPECT_EQ(application.inputPeakHolder.getPeak(), 0.0f);
    sendBlock(0.25f);
    popup->onIdle();
    // 2 / 0.25 is 18.06 dB, less 6 gives 12.06, so the level ends at the upper limit 1.0.
    EXPECT_NEAR(storedLevel(), expectedLevel(2.0, 0.25), 1e-6);

    // A larger one moves it again.
    sendBlock(0.9f);
    popup->onIdle();
    // 2 / 0.9 is 6.94 dB, which gives about 0.539. The level was 1.0 when this block ran, yet the
    // result follows from 0.9 itself: the hold measures the signal before the input gain.
    EXPECT_NEAR(storedLevel(), expectedLevel(2.0, 0.9), 1e-6);
}

// A selection that bypassed the popup (made without notification) is put back to the type in use; one whose
// notification is still queued survives the refresh and becomes the type in use when it is delivered.
TEST_F(InputLevelListenerComponentTest, TheRefreshShowsThePickupTypeInUseUnlessAChoiceIsOnItsWay)
{
    popup->setVisible(true);
    // Without a notification the popup never learns of the choice, so the refresh must go back to
    // the type in use.
    popup->pickupSelector.setSelectedId(InputLevelListenerComponent::highOutput, juce::dontSendNotification);
    popup->onIdle();
    EXPECT_EQ(popup->pickupSelector.getSelectedId(), InputLevelListenerComponent::mediumOutput);
    EXPECT_EQ(popup->getPickupType(), InputLevelListenerComponent::mediumOutput);

    popup->pickupSelector.setSelectedId(InputLevelListenerComponent::lowOutput, juce::sendNotificationAsync);
    // Runs while the notification is still queued; putting the selector back here would lose the
    // user's choice.
    popup->onIdle();
    EXPECT_EQ(popup->pickupSelector.getSelectedId(), InputLevelListenerComponent::lowOutput);
    ASSERT_TRUE(
        ToolkitTesting::pumpUntil([this] { return popup->getPickupType() == InputLevelListenerComponent::lowOutput; }));
    EXPECT_EQ(popup->getPickupType(), InputLevelListenerComponent::lowOutput);
    // With the notification delivered, selector and type in use agree and a further refresh
    // changes nothing.
    popup->onIdle();
    EXPECT_EQ(popup->pickupSelector.getSelectedId(), InputLevelListenerComponent::lowOutput);
}

TEST_F(InputLevelListenerComponentTest, NoSignalOrAHiddenPopupNeverChangesTheLevel)
{
    popup->setVisible(true);
    setLevel(Vantor::Variant(0.7));
    // A peak of 0 has no usable ratio to the target: the formula would divide by zero and end at
    // level 1.0, so silence has to be left out.
    sendBlock(0.0f);
    popup->onIdle();
    EXPECT_DOUBLE_EQ(storedLevel(), 0.7);

    popup->setVisible(false);
    // With the popup shown, this peak would move the level to about 0.5009.
    sendBlock(0.5f);
    popup->onIdle();
    EXPECT_DOUBLE_EQ(storedLevel(), 0.7);
}

TEST_F(InputLevelListenerComponentTest, ShowingThePopupClearsThePeakHold)
{
    // The hold collects peaks while the popup is hidden too, which is why showing it has to start
    // afresh.
    sendBlock(0.7f);
    ASSERT_FLOAT_EQ(application.inputPeakHolder.getPeak(), 0.7f);
    popup->setVisible(true);
    EXPECT_EQ(application.inputPeakHolder.getPeak(), 0.0f);
}

TEST_F(InputLevelListenerComponentTest, MeterShowsTheInputLevelThroughItsCurve)
{
    struct Row
    {
        float amplitude; // before the input gain of 2 ("InputLevel" 0.5)
        double shown;
    };
    popup->onIdle();
    EXPECT_DOUBLE_EQ(popup->inputMeter.getDisplayedValue(), 0.0);
    // After the gain of 2 the meter gets 0.3, 3.0, 5.0 and 0.0. So 0.3 already fills half of it,
    // and levels beyond the top of the curve stay at 1.0.
    for (const Row& row : {Row{0.15f, 0.5}, Row{1.5f, 1.0}, Row{2.5f, 1.0}, Row{0.0f, 0.0}}) {
        // Each row starts from a reset, so the silent last row is not judged by what the loud one
        // before it left behind.
        application.resetProcessing();
        // The whole block has the same amplitude, not just its first sample.
        sendBlock(row.amplitude, row.amplitude);
        EXPECT_FLOAT_EQ(application.meterLevels.inputLeft.load(), 2.0f * row.amplitude);
        popup->onIdle();
        EXPECT_DOUBLE_EQ(popup->inputMeter.getDisplayedValue(), row.shown) << row.amplitude;
    }
}

TEST_F(InputLevelListenerComponentTest, EscapeHidesThePopupAndRemovesItsLayer)
{
    popup->setVisible(true);
    // Makes sure the layer was really there, so that its absence at the end means something.
    ASSERT_NE(popup->getDimmer().getParentComponent(), nullptr);
    EXPECT_TRUE(popup->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    // The hiding may arrive through the message queue, so the loop has to run before the layer and
    // the modal state are checked.
    EXPECT_TRUE(ToolkitTesting::pumpUntil([&] { return !popup->isVisible(); }));
    EXPECT_EQ(popup->getDimmer().getParentComponent(), nullptr);
    EXPECT_FALSE(popup->isCurrentlyModal(false));
}

struct LayoutRow
{
    const char* name;
    // A plain function pointer, because the table names children of a popup that is passed in
    // later. The lambdas need their explicit return type: the pointer accepts no function
    // returning a derived class.
    juce::Component* (*child)(InputLevelListenerComponent&);
    juce::Point<int> centre;
    juce::Point<int> size; // 0 x 0: not checked
    // Set it only for children that are labels, since the check casts the child to juce::Label.
    float fontHeight;      // 0: not checked
};

class InputLevelLayoutTest : public InputLevelListenerComponentTest, public ::testing::WithParamInterface<int>
{};

TEST_P(InputLevelLayoutTest, ChildrenSitAtTheirScaledDesignPlaces)
{
    const int scale = GetParam();
    // 798 x 360 is the design size; the table's places, sizes and font heights are multiplied by
    // the same scale.
    popup->setSize(798 * scale, 360 * scale);
    const LayoutRow rows[] = {{"title",
                               [](InputLevelListenerComponent& p) -> juce::Component* { return &p.title; },
                               {399, 20},
                               {798, 32},
                               24.0f},
                              {"close",
                               [](InputLevelListenerComponent& p) -> juce::Component* { return &p.closeButton; },
                               {778, 20},
                               {28, 28},
                               0.0f},
                              {"meter",
                               [](InputLevelListenerComponent& p) -> juce::Component* { return &p.inputMeter; },
                               {36, 182},
                               {24, 280},
                               0.0f},
                              {"knob",
                               [](InputLevelListenerComponent& p) -> juce::Component* { return &p.levelKnob; },
                               {160, 164},
                               {0, 0},
                               0.0f},
                              {"readout",
                               [](InputLevelListenerComponent& p) -> juce::Component* { return &p.gainReadout; },
                               {160, 74},
                               {128, 36},
                               0.0f},
                              {"caption",
                               [](InputLevelListenerComponent& p) -> juce::Component* { return &p.pickupCaption; },
                               {160, 272},
                               {200, 16},
                               14.0f},
                              {"selector",
                               [](InputLevelListenerComponent& p) -> juce::Component* { return &p.pickupSelector; },
                               {160, 302},
                               {200, 36},
                               0.0f},
                              {"instructions",
                               [](InputLevelListenerComponent& p) -> juce::Component* { return &p.instructions; },
                               {532, 200},
                               {512, 280},
                               20.0f}};
    for (const LayoutRow& row : rows) {
        juce::Component* child = row.child(*popup);
        // These bounds include the child's transform, while getWidth() and getHeight() do not. The
        // knob is drawn at 0.75, so the table gives its centre but no size.
        const juce::Rectangle<int> bounds = child->getBoundsInParent();
        // One pixel of tolerance, because centres of integer rectangles are rounded.
        EXPECT_NEAR(bounds.getCentreX(), row.centre.x * scale, 1) << row.name;
        EXPECT_NEAR(bounds.getCentreY(), row.centre.y * scale, 1) << row.name;
        if (row.size.x > 0) {
            EXPECT_EQ(child->getWidth(), row.size.x * scale) << row.name;
            EXPECT_EQ(child->getHeight(), row.size.y * scale) << row.name;
        }
        if (row.fontHeight > 0.0f) {
            EXPECT_FLOAT_EQ(static_cast<juce::Label*>(child)->getFont().getHeight(), row.fontHeight * scale)
                << row.name;
        }
    }
    // The knob's transform is the same at both scales; its growth has to come from its bounds.
    EXPECT_TRUE(popup->levelKnob.getTransform() == juce::AffineTransform::scale(0.75f));
    EXPECT_EQ(popup->title.getFont().getTypefacePtr(), ZelvikLookAndFeelImpl::getInterBoldTypeface());
    EXPECT_EQ(popup->instructions.getFont().getTypefacePtr(), ZelvikLookAndFeelImpl::getInterMediumTypeface());
}

INSTANTIATE_TEST_SUITE_P(Scales, InputLevelLayoutTest, ::testing::Values(1, 2));

} // namespace
