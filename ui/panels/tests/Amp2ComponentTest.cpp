/*
 * Tests the Amp2 panel: the places of its controls at two sizes, its three-way channel and damping
 * switches, the three channel indicators, MIDI learning and label texts. Clicks go through the
 * toolkit's mouse helper, and their effect is read from the processors, the host and the announced
 * messages. Indicator states settle on refresh(), which one test shows by reading a lamp before
 * and after it.
 */
#include "ui/panels/Amp2Component.h"

#include "ui/panels/tests/AmpPanelTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace AmpPanelTesting;

class Amp2ComponentTest : public AmpPanelFixture<Amp2Component>
{
protected:
    Amp2ComponentTest() : AmpPanelFixture(Zelvik::Model::Amp2) {}

    void clickLeft(juce::Component& component)
    {
        ToolkitTesting::click(component, juce::ModifierKeys::leftButtonModifier);
    }

    /** Toggle states of Clean, Crunch, Ultra. */
    std::vector<bool> lit()
    {
        std::vector<bool> states;
        // Keeps the array order, so one comparison with a three-element list checks which
        // indicator is on and that the other two are off.
        for (FilmStripToggleButton& indicator : panel->indicators)
            states.push_back(indicator.getToggleState());
        return states;
    }
};

TEST_F(Amp2ComponentTest, CentresAndSizesFollowThePanelHeight)
{
    struct Row
    {
        // Plain pointers work in this table because it is built inside the test body, when the
        // fixture's panel already exists. Label rows leave width and height at 0.
        juce::Component* control;
        float x;
        float y;
        float width = 0.0f;
        float height = 0.0f;
    };
    constexpr float knob = 57.6f;
    // Labels sit 54 units above their knobs in all three rows of knobs: 591 gives 537, 630 gives
    // 576 and 550 gives 496. One or two labels stand for each row.
    const Row rows[] = {
        {&panel->knobs[0], 1198, 591, knob, knob},
        {&panel->knobs[1], 1128, 591, knob, knob},
        {&panel->knobs[2], 1058, 591, knob, knob},
        {&panel->knobs[3], 1268, 591, knob, knob},
        {&panel->knobs[4], 897, 630, knob, knob},
        {&panel->knobs[5], 756, 630, knob, knob},
        {&panel->knobs[6], 685, 630, knob, knob},
        {&panel->knobs[7], 615, 630, knob, knob},
        {&panel->knobs[8], 826, 630, knob, knob},
        {&panel->knobs[9], 897, 550, knob, knob},
        {&panel->knobs[10], 756, 550, knob, knob},
        {&panel->knobs[11], 685, 550, knob, knob},
        {&panel->knobs[12], 615, 550, knob, knob},
        {&panel->knobs[13], 826, 550, knob, knob},
        {&panel->knobs[14], 501, 591, knob, knob},
        {&panel->channelSwitch, 1418, 591, 40, 40},
        {&panel->dampingSwitch, 404, 591, 40, 40},
        {&panel->indicators[0], 1306, 570, 16, 16},
        {&panel->indicators[1], 937, 611, 16, 16},
        {&panel->indicators[2], 937, 528, 16, 16},
        {&panel->powerButton, 152, 591, 40, 40},
        {&panel->powerLamp, 202, 591, 16, 16},
        {&panel->labels[0], 1198, 537},
        {&panel->labels[14], 501, 537},
        {&panel->labels[9], 897, 496},
        {&panel->labels[4], 897, 576},
    };
    for (const float k : {1.0f, 0.5f}) {
        layOut(static_cast<int>(1600 * k), static_cast<int>(900 * k));
        for (const Row& row : rows) {
            // Names the failing row by its centre, since the loop would otherwise report the same
            // source position for all of them.
            SCOPED_TRACE(testing::Message() << row.x << "," << row.y);
            expectPlaced(*row.control, k, row.x, row.y, row.width, row.height);
        }
        for (KnobListeningValueLabel& label : panel->labels)
            EXPECT_EQ(label.getBounds().getWidth(), 60);
    }
}

TEST_F(Amp2ComponentTest, DefaultChannelLightsUltraAndTheSwitchWritesCleanFirst)
{
    // The rest relies on the channel starting at 1.0, so the test stops if that default changes.
    ASSERT_FLOAT_EQ(processorValue(0, ChannelLamps::channelIndex), 1.0f);
    EXPECT_EQ(lit(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(panel->channelSwitch.getFrameIndex(), 0);

    clickLeft(panel->channelSwitch);
    // From the last position the switch wraps round to the first. It writes the middle of the
    // first third, 1/6, not 0.0.
    EXPECT_NEAR(processorValue(0, ChannelLamps::channelIndex), 1.0f / 6.0f, 1e-6f);
    EXPECT_NEAR(hostValue(ChannelLamps::channelIndex), 1.0f / 6.0f, 1e-6f);
    refresh();
    EXPECT_EQ(lit(), (std::vector<bool>{true, false, false}));
    // The switch's frames run against the channel order: Ultra shows frame 0 and Clean shows frame
    // 2.
    EXPECT_EQ(panel->channelSwitch.getFrameIndex(), 2);
}

TEST_F(Amp2ComponentTest, IndicatorClicksWriteTheirChannelOnceAndStayEnabled)
{
    HostValueRecorder& host = recordHost(ChannelLamps::channelIndex);
    messages.entries.clear();

    clickLeft(panel->indicators[1]);
    EXPECT_EQ(announced(ChannelLamps::channelIndex), std::vector<float>{0.5f});
    EXPECT_EQ(host.values, std::vector<float>{0.5f});
    refresh();
    EXPECT_EQ(lit(), (std::vector<bool>{false, true, false}));
    for (FilmStripToggleButton& indicator : panel->indicators)
        EXPECT_TRUE(indicator.isEnabled());

    setParameter(ChannelLamps::channelIndex, 1.0f);
    messages.entries.clear();
    clickLeft(panel->indicators[2]);
    // The click flips the button's own state, so the lit lamp goes dark for a moment. The value
    // 1.0 is still written, and refresh() turns the lamp back on from the parameter.
    EXPECT_FALSE(panel->indicators[2].getToggleState());
    EXPECT_EQ(announced(ChannelLamps::channelIndex), std::vector<float>{1.0f});
    refresh();
    EXPECT_TRUE(panel->indicators[2].getToggleState());
}

TEST_F(Amp2ComponentTest, DampingStepsFromItsDefault)
{
    ASSERT_FLOAT_EQ(processorValue(0, 17), 0.0f);
    // The default 0.0 lies in the first third, so the first click goes to the middle of the
    // second, 0.5, then to 5/6, and then wraps to 1/6. The exact 0.0 does not come back by
    // clicking.
    const float expected[] = {0.5f, 5.0f / 6.0f, 1.0f / 6.0f};
    for (const float value : expected) {
        clickLeft(panel->dampingSwitch);
        EXPECT_NEAR(processorValue(1, 17), value, 1e-6f);
    }
}

TEST_F(Amp2ComponentTest, LearnTargets)
{
    const MidiLearnTarget& clean = panel->indicators[0].getMidiLearnTarget();
    EXPECT_EQ(clean.parameterIndex, 1);
    // Learning fixes Clean at 0.0, while the channel switch writes 1/6 for it.
    EXPECT_FLOAT_EQ(clean.min, 0.0f);
    EXPECT_FLOAT_EQ(clean.max, 0.0f);
    EXPECT_FALSE(clean.tap);

    ASSERT_TRUE(learnThroughMenu(panel->channelSwitch));
    const Vantor::MidiBinding binding = pendingBinding();
    EXPECT_EQ(binding.target, base + 1);
    EXPECT_FLOAT_EQ(binding.min, 0.0f);
    EXPECT_FLOAT_EQ(binding.max, 1.0f);
}

TEST_F(Amp2ComponentTest, KnobLabelsReadZeroToTen)
{
    setParameter(16, 0.2f);
    // Label 14 follows parameter 16, so label and parameter numbers differ; 0.2 reads as "2.0".
    panel->labels[14].refreshText();
    EXPECT_EQ(panel->labels[14].getText(), "2.0");
}

TEST_F(Amp2ComponentTest, PowerButtonReloadsBothReferencePrograms)
{
    checkPowerReloads(panel->powerButton, {0, 18});
}

} // namespace
