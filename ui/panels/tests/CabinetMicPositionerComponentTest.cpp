/*
 * Presses, drags and double-clicks a microphone positioner, then checks which of its four
 * parameters change, what its listener hears and where the pointer stands. A plain left drag moves
 * the position within a disc, a left drag with ctrl sets the distance and a right drag turns the
 * angle; each has to begin on the pointer. Gestures write the parameters at once and the pointer
 * follows at onIdle(), so a test that moves the position runs that step before it reads
 * pointerCentre() again.
 */
#include "ui/panels/tests/CabinetPanelTestSupport.h"

#include "ui/panels/CabinetMicPositionerComponent.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace CabinetTesting;
using Positioner = CabinetMicPositionerComponent;

// Local index n stands for parameter 173 + n: 0 and 1 are the position with 0.5 as its centre, 2
// is the distance and 3 the angle.
constexpr int firstParameter = 173;

/** Records what a positioner reports. */
struct RecordingPositionListener : Positioner::MicPositionListener
{
    void micPositionChanged(Positioner*) override { events.push_back("changed"); }
    void micPositionDragStarted(Positioner*) override { events.push_back("started"); }
    void micPositionDragEnded(Positioner*) override { events.push_back("ended"); }
    // Not cleared between steps, so an expected list covers each report since SetUp(), in order;
    // the onIdle() there must add none.
    std::vector<std::string> events;
};

/** A positioner on its own, bound to parameters 173 to 176 of a real application and shown on the desktop. */
class PositionerTest : public CabinetPanelTest
{
protected:
    void SetUp() override
    {
        CabinetPanelTest::SetUp();
        // No panel is built here. The application has to exist first because the positioner is
        // given a raw pointer to it.
        application = std::make_unique<ZelvikAudioApplication>(ZelvikProductAssembly::get());
        positioner = std::make_unique<Positioner>(application.get(), "CabinetMicPositionerView");
        for (int local = 0; local < 4; ++local)
            positioner->bindParameter(firstParameter + local, local);
        positioner->addListener(&listener);
        // The second registration of the same listener must have no effect, or the exact event
        // lists in the tests would hold each report twice.
        positioner->addListener(&listener);
        Vantor::juce_ext::testing::showOnDesktop(*positioner);
        // Gives each test the same start: position in the centre, distance and angle at 0. The
        // idle step below then brings the pointer there.
        for (int local = 0; local < 4; ++local)
            setParameter(firstParameter + local, local < 2 ? 0.5f : 0.0f);
        positioner->onIdle();
    }

    void TearDown() override
    {
        // The positioner was given a raw pointer to the application, so it goes before the base
        // class tears down.
        positioner.reset();
        CabinetPanelTest::TearDown();
    }

    float value(int local) const { return parameter(firstParameter + local); }
    juce::Point<float> pointerCentre() const { return positioner->pointer.getBoundsInParent().getCentre().toFloat(); }

    void press(juce::ModifierKeys mods, juce::Point<float> at)
    {
        // Kept so that the drags and the release that follow carry the same press point as their
        // origin.
        down = at;
        positioner->mouseDown(PanelTesting::mouseEvent(*positioner, mods, at, at));
    }
    void dragTo(juce::ModifierKeys mods, juce::Point<float> at)
    {
        positioner->mouseDrag(PanelTesting::mouseEvent(*positioner, mods, at, down, 1, true));
    }
    void release(juce::ModifierKeys mods, juce::Point<float> at)
    {
        positioner->mouseUp(PanelTesting::mouseEvent(*positioner, mods, at, down, 1, true));
    }

    static juce::ModifierKeys left() { return juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier); }
    static juce::ModifierKeys right() { return juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier); }
    static juce::ModifierKeys ctrlLeft()
    {
        return juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    }

    RecordingPositionListener listener;
    std::unique_ptr<Positioner> positioner;
    juce::Point<float> down;
};

TEST_F(PositionerTest, APressOutsideThePointerStartsNothingButItsReleaseEndsTheDrag)
{
    const juce::Point<float> corner(10.0f, 10.0f);
    press(left(), corner);
    dragTo(left(), corner.translated(150.0f, 150.0f));
    release(left(), corner.translated(150.0f, 150.0f));
    // The end is reported although no start was, so a listener cannot count on the two coming in
    // pairs.
    EXPECT_EQ(listener.events, (std::vector<std::string>{"ended"}));
    EXPECT_FLOAT_EQ(value(0), 0.5f);
    EXPECT_FLOAT_EQ(value(1), 0.5f);
}

TEST_F(PositionerTest, APressOnThePointerReportsStartThenEveryWriteThenTheEnd)
{
    const juce::Point<float> centre = pointerCentre();
    press(left(), centre);
    dragTo(left(), centre.translated(16.0f, 0.0f));
    dragTo(left(), centre.translated(32.0f, 0.0f));
    release(left(), centre.translated(32.0f, 0.0f));
    EXPECT_EQ(listener.events, (std::vector<std::string>{"started", "changed", "changed", "ended"}));
    // 32 of 320 pixels add 0.1. Each drag event counts from the press, not from the event before
    // it; adding up 16 and 32 would give 0.65.
    EXPECT_NEAR(value(0), 0.6f, 1e-6);
    EXPECT_NEAR(value(1), 0.5f, 1e-6);
}

struct DiscRow
{
    const char* name;
    float dx;
    float dy;
};

class PositionerDiscTest : public PositionerTest, public ::testing::WithParamInterface<DiscRow>
{};

TEST_P(PositionerDiscTest, ADragBeyondTheDiscStaysOnItsEdgeInTheMouseDirection)
{
    const juce::Point<float> centre = pointerCentre();
    press(left(), centre);
    dragTo(left(), centre.translated(GetParam().dx, GetParam().dy));
    release(left(), centre.translated(GetParam().dx, GetParam().dy));

    // Maps 0..1 to -1..1 with the disc's centre at 0, so a length of 1 is the edge.
    const float px = 2.0f * value(0) - 1.0f;
    const float py = 2.0f * value(1) - 1.0f;
    EXPECT_NEAR(std::hypot(px, py), 1.0f, 1e-5);
    // Past the square the coordinates saturate first, so the direction is that of the saturated point.
    const float sx = std::clamp(GetParam().dx / 160.0f, -1.0f, 1.0f);
    const float sy = std::clamp(GetParam().dy / 160.0f, -1.0f, 1.0f);
    EXPECT_NEAR(std::atan2(py, px), std::atan2(sy, sx), 1e-4);

    positioner->onIdle();
    const juce::Point<float> shown = pointerCentre();
    // The pointer's centre is read in whole pixels, so its distance can miss 160 slightly.
    EXPECT_NEAR(shown.getDistanceFrom({200.0f, 200.0f}), 160.0f, 1.5f);
}

INSTANTIATE_TEST_SUITE_P(Directions, PositionerDiscTest,
                         ::testing::Values(DiscRow{"Right", 300.0f, 0.0f}, DiscRow{"DownLeft", -150.0f, 150.0f},
                                           DiscRow{"FarUpRight", 400.0f, -120.0f}),
                         [](const ::testing::TestParamInfo<DiscRow>& info) { return std::string(info.param.name); });

TEST_F(PositionerTest, ACtrlDragOfTheFullRangeAtOneAndAHalfTimesTheSizeSetsZToOneAndClamps)
{
    positioner->setSize(600, 600);
    positioner->onIdle();
    const juce::Point<float> centre = pointerCentre();
    press(ctrlLeft(), centre);
    // The view is 1.5 times its design size, so 120 pixels are 80 design pixels, the full range of
    // the distance.
    dragTo(ctrlLeft(), centre.translated(0.0f, 120.0f));
    EXPECT_FLOAT_EQ(value(2), 1.0f);
    dragTo(ctrlLeft(), centre.translated(0.0f, 300.0f));
    EXPECT_FLOAT_EQ(value(2), 1.0f);
    // Coming back to 60 pixels gives 0.5 at once: the clamp applies to the value, and the
    // overshoot to 300 leaves nothing to undo.
    dragTo(ctrlLeft(), centre.translated(0.0f, 60.0f));
    EXPECT_NEAR(value(2), 0.5f, 1e-6);
    release(ctrlLeft(), centre);
    EXPECT_FLOAT_EQ(value(0), 0.5f);
}

TEST_F(PositionerTest, ARightDragUpTurnsTheMicrophoneAndTheKnobShowsIt)
{
    // The test runs no idle step before the press, so the drag has to start from the stored 0.25
    // and not from the angle last shown.
    setParameter(firstParameter + 3, 0.25f);
    const juce::Point<float> centre = pointerCentre();
    press(right(), centre);
    dragTo(right(), centre.translated(0.0f, -40.0f));
    release(right(), centre.translated(0.0f, -40.0f));
    // Upward movement raises the angle, and 40 of 80 pixels add 0.5 to the 0.25.
    EXPECT_NEAR(value(3), 0.75f, 1e-6);
    positioner->onIdle();
    EXPECT_NEAR(positioner->pointer.knob.getValue(), 0.75, 1e-6);
    EXPECT_EQ(positioner->pointer.knob.getFrameIndex(), 33);
}

TEST_F(PositionerTest, ADoubleClickOnThePointerResetsAllFour)
{
    setParameter(173, 0.9f);
    setParameter(174, 0.3f);
    setParameter(175, 0.7f);
    setParameter(176, 0.6f);
    positioner->onIdle();
    const juce::Point<float> centre = pointerCentre();
    positioner->mouseDoubleClick(PanelTesting::mouseEvent(*positioner, left(), centre, centre, 2));
    EXPECT_FLOAT_EQ(value(0), 0.5f);
    EXPECT_FLOAT_EQ(value(1), 0.5f);
    EXPECT_FLOAT_EQ(value(2), 0.0f);
    EXPECT_FLOAT_EQ(value(3), 0.0f);
    // Four parameters are reset but one change is reported, without a start or an end.
    EXPECT_EQ(listener.events, (std::vector<std::string>{"changed"}));

    positioner->onIdle();
    EXPECT_EQ(pointerCentre().toInt(), juce::Point<int>(200, 200));
    // At distance 0 the pointer is drawn at half its unscaled width of 128.
    EXPECT_NEAR(positioner->pointer.getBoundsInParent().getWidth(), 64, 1);

    // Elsewhere a double-click does nothing.
    setParameter(173, 0.9f);
    positioner->mouseDoubleClick(PanelTesting::mouseEvent(*positioner, left(), {5.0f, 5.0f}, {5.0f, 5.0f}, 2));
    EXPECT_FLOAT_EQ(value(0), 0.9f);
}

TEST_F(PositionerTest, AValueOfOneOneSetElsewhereShowsThePointerAtFortyFiveDegreesOnTheEdge)
{
    setParameter(173, 1.0f);
    setParameter(174, 1.0f);
    positioner->onIdle();
    // The point (1, 1) lies 1.414 from the centre and is pulled back to 0.707 on each axis: 200 +
    // 160 * 0.707 is 313 in whole pixels.
    EXPECT_EQ(Positioner::designPointOf(Positioner::constrainToDisc(1.0f, 1.0f)), juce::Point<int>(313, 313));
    EXPECT_NEAR(pointerCentre().x, 313.0f, 1.0f);
    EXPECT_NEAR(pointerCentre().y, 313.0f, 1.0f);
}

TEST_F(PositionerTest, TheFirstIdleStepAppliesScaleAndPosition)
{
    auto fresh = std::make_unique<Positioner>(application.get(), "Fresh");
    for (int local = 0; local < 4; ++local)
        fresh->bindParameter(firstParameter + local, local);
    setParameter(175, 1.0f);
    setParameter(173, 0.75f);
    // Laid out before binding: centred at the unscaled size.
    EXPECT_EQ(fresh->pointer.getBoundsInParent().getCentre(), juce::Point<int>(200, 200));
    EXPECT_EQ(fresh->pointer.getBoundsInParent().getWidth(), 128);
    fresh->onIdle();
    // Distance 1 shows 0.75 of the 128 pixels, and position 0.75 is halfway to the right edge: 200
    // + 0.5 * 160 = 280.
    EXPECT_NEAR(fresh->pointer.getBoundsInParent().getWidth(), 96, 1);
    EXPECT_NEAR(fresh->pointer.getBoundsInParent().getCentreX(), 280, 1);
}

TEST_F(PositionerTest, AnUnboundIndexReadsItsDefaultAndIsNeverWritten)
{
    Positioner unbound(application.get(), "Unbound");
    unbound.bindParameter(firstParameter, 0);
    unbound.setSize(400, 400);
    setParameter(173, 0.2f);
    // 0.9 differs from the defaults 0.5 and 0, so the reads below reveal an unbound index that
    // looks at its parameter, and the last loop reveals one that was written.
    for (int index = 174; index <= 176; ++index)
        setParameter(index, 0.9f);
    EXPECT_FLOAT_EQ(unbound.readParameter(0), 0.2f);
    EXPECT_FLOAT_EQ(unbound.readParameter(1), 0.5f);
    EXPECT_FLOAT_EQ(unbound.readParameter(2), 0.0f);
    EXPECT_FLOAT_EQ(unbound.readParameter(3), 0.0f);
    unbound.onIdle();

    const juce::Point<float> centre = unbound.pointer.getBoundsInParent().getCentre().toFloat();
    // A ctrl drag aims at index 2, which is not bound here, so it has nowhere to write.
    unbound.mouseDown(PanelTesting::mouseEvent(unbound, ctrlLeft(), centre, centre));
    unbound.mouseDrag(PanelTesting::mouseEvent(unbound, ctrlLeft(), centre.translated(0.0f, 50.0f), centre, 1, true));
    unbound.mouseUp(PanelTesting::mouseEvent(unbound, ctrlLeft(), centre, centre, 1, true));
    unbound.mouseDoubleClick(PanelTesting::mouseEvent(unbound, left(), centre, centre, 2));
    // Only the bound index takes the reset.
    EXPECT_FLOAT_EQ(value(0), 0.5f);
    for (int index = 174; index <= 176; ++index)
        EXPECT_FLOAT_EQ(parameter(index), 0.9f) << index;
}

TEST_F(PositionerTest, ADragOnAViewWithoutSizeWritesNothing)
{
    // Off the desktop, where the window system keeps no minimum size.
    positioner->removeFromDesktop();
    // Each pass restores 400 pixels, since the press has to hit the pointer, and takes the size
    // away in mid-drag. The scale is then 0, and dividing pixels by it would give infinity or NaN.
    for (const juce::ModifierKeys mods : {left(), ctrlLeft(), right()}) {
        positioner->setSize(400, 400);
        press(mods, pointerCentre());
        positioner->setSize(0, 0);
        dragTo(mods, {30.0f, 40.0f});
        release(mods, {30.0f, 40.0f});
    }
    for (int local = 0; local < 4; ++local)
        EXPECT_TRUE(std::isfinite(value(local))) << local;
    EXPECT_FLOAT_EQ(value(0), 0.5f);
    EXPECT_FLOAT_EQ(value(1), 0.5f);
    EXPECT_FLOAT_EQ(value(2), 0.0f);
    EXPECT_FLOAT_EQ(value(3), 0.0f);
    // Starts and ends may be reported here; a change may not, as nothing was written.
    EXPECT_EQ(std::count(listener.events.begin(), listener.events.end(), "changed"), 0);
    positioner->onIdle();
}

} // namespace
