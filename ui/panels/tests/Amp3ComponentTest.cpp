/*
 * Tests the Amp3 panel, whose three channels each have six knobs, a mode switch and a lamp. Knob
 * places and channel values run as parameterised tables, the rest as single tests on the same
 * fixture. Unlike a toggle, a lamp writes its own channel when clicked and is disabled while lit,
 * so several tests follow one click through the announced messages, the host, the processors and
 * the lamps after refresh().
 */
#include "ui/panels/Amp3Component.h"

#include "ui/panels/tests/AmpPanelTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using namespace AmpPanelTesting;

class Amp3ComponentTest : public AmpPanelFixture<Amp3Component>
{
protected:
    Amp3ComponentTest() : AmpPanelFixture(Zelvik::Model::Amp3) {}

    void clickLeft(juce::Component& component)
    {
        ToolkitTesting::click(component, juce::ModifierKeys::leftButtonModifier);
    }

    // Returns the index of the lit lamp, or -1 if none is lit. Two lit lamps record a failure but
    // do not stop the loop, and the later index is returned; a fatal assertion could not be used
    // in a function that returns a value.
    int litLamp()
    {
        int lit = -1;
        for (int k = 0; k < 3; ++k)
            if (panel->lamps[k].getToggleState()) {
                EXPECT_EQ(lit, -1) << "two lamps lit";
                lit = k;
            }
        return lit;
    }
};

// Knob member, its design centre; its label sits 38 units above.
struct KnobRow
{
    const char* name;
    // Indexes both panel->knobs and panel->labels, so the two arrays have to keep the same order.
    int member;
    int x;
    int y;
};

void PrintTo(const KnobRow& row, std::ostream* out)
{
    *out << row.name;
}

class Amp3KnobLayoutTest : public Amp3ComponentTest, public ::testing::WithParamInterface<KnobRow>
{};

TEST_P(Amp3KnobLayoutTest, KnobAndLabelCentresFollowThePanelHeight)
{
    const KnobRow& row = GetParam();
    for (const float k : {1.0f, 0.5f}) {
        layOut(static_cast<int>(1600 * k), static_cast<int>(900 * k));
        expectPlaced(panel->knobs[row.member], k, static_cast<float>(row.x), static_cast<float>(row.y), 50.0f, 50.0f);
        // The label's centre scales with the panel but its size does not. For CH1Gain at half size
        // the centre is expected near (617, 263), from (564 - 38) * 0.5, while the label stays 60
        // x 24.
        const juce::Rectangle<int> label = panel->labels[row.member].getBounds();
        EXPECT_NEAR(label.getCentreX(), row.x * k, centreTolerance(k)) << k;
        EXPECT_NEAR(label.getCentreY(), (row.y - 38) * k, centreTolerance(k)) << k;
        EXPECT_EQ(label.getWidth(), 60);
        EXPECT_EQ(label.getHeight(), 24);
    }
}

// The channels run from right to left, with CH1 at x 1096 to 1234 and CH3 at 604 to 742. Mind the
// last two members: CH1 and CH2 have Presence before Master, but CH3 has Master at 16 and Presence
// at 17.
INSTANTIATE_TEST_SUITE_P(Table, Amp3KnobLayoutTest,
                         ::testing::Values(KnobRow{"CH1Gain", 0, 1234, 564}, KnobRow{"CH1Bass", 1, 1096, 636},
                                           KnobRow{"CH1Mid", 2, 1165, 636}, KnobRow{"CH1Treble", 3, 1234, 636},
                                           KnobRow{"CH1Presence", 4, 1096, 564}, KnobRow{"CH1Master", 5, 1165, 564},
                                           KnobRow{"CH2Gain", 6, 986, 564}, KnobRow{"CH2Bass", 7, 848, 636},
                                           KnobRow{"CH2Mid", 8, 917, 636}, KnobRow{"CH2Treble", 9, 986, 636},
                                           KnobRow{"CH2Presence", 10, 848, 564}, KnobRow{"CH2Master", 11, 917, 564},
                                           KnobRow{"CH3Gain", 12, 742, 564}, KnobRow{"CH3Bass", 13, 604, 636},
                                           KnobRow{"CH3Mid", 14, 673, 636}, KnobRow{"CH3Treble", 15, 742, 636},
                                           KnobRow{"CH3Master", 16, 673, 564}, KnobRow{"CH3Presence", 17, 604, 564}),
                         [](const ::testing::TestParamInfo<KnobRow>& info) { return std::string(info.param.name); });

TEST_F(Amp3ComponentTest, SwitchLampAndPowerPlacesFollowThePanelHeight)
{
    struct Row
    {
        juce::Component* control;
        float x;
        float y;
        float width;
        float height;
    };
    // The mode switches and lamps follow the same right-to-left order as the knobs, so index 0 has
    // the largest x. Each lamp sits 35 units below its switch, 590 + 35 = 625.
    const Row rows[] = {
        {&panel->modeSwitches[0], 1282, 590, 24, 36}, {&panel->modeSwitches[1], 1034, 590, 24, 36},
        {&panel->modeSwitches[2], 789, 590, 24, 36},  {&panel->lamps[0], 1282, 625, 16, 16},
        {&panel->lamps[1], 1034, 625, 16, 16},        {&panel->lamps[2], 789, 625, 16, 16},
        {&panel->powerSwitch, 265, 602, 40, 60},      {&panel->powerLamp, 324, 602, 20, 20},
    };
    for (const float k : {1.0f, 0.5f}) {
        layOut(static_cast<int>(1600 * k), static_cast<int>(900 * k));
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message() << row.x << "," << row.y);
            expectPlaced(*row.control, k, row.x, row.y, row.width, row.height);
        }
    }
}

// A "Channel" value and the lamp it lights.
struct ChannelRow
{
    float value;
    int lamp;
};

// Gives a failing case a readable text. The channel table has no name generator, so its test names
// are plain numbers and this text is what tells the cases apart.
void PrintTo(const ChannelRow& row, std::ostream* out)
{
    *out << "Channel " << row.value << " lights lamp " << row.lamp;
}

class Amp3ChannelTest : public Amp3ComponentTest, public ::testing::WithParamInterface<ChannelRow>
{};

TEST_P(Amp3ChannelTest, ChannelLightsOneLampAndDisablesIt)
{
    setParameter(ChannelLamps::channelIndex, GetParam().value);
    EXPECT_EQ(litLamp(), GetParam().lamp);
    // Checks all three lamps, so it also fails if a dark lamp was left disabled and could no
    // longer be clicked.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(panel->lamps[k].isEnabled(), k != GetParam().lamp) << k;
}

// The range is split into thirds, and a value on a border belongs to the upper one: 0.3 lights
// lamp 0, while 1/3 and 0.34 light lamp 1. The top value 1.0 needs care, because 1.0 * 3 gives 3,
// one past the last lamp, and it still has to light lamp 2.
INSTANTIATE_TEST_SUITE_P(Table, Amp3ChannelTest,
                         ::testing::Values(ChannelRow{0.0f, 0}, ChannelRow{0.5f, 1}, ChannelRow{1.0f, 2},
                                           ChannelRow{0.3f, 0}, ChannelRow{0.34f, 1}, ChannelRow{0.67f, 2},
                                           ChannelRow{1.0f / 3.0f, 1}, ChannelRow{0.999f, 2}));

TEST_F(Amp3ComponentTest, ClickingADarkLampWritesItsChannelOnceAndTheLitLampIsInert)
{
    setParameter(ChannelLamps::channelIndex, 0.5f);
    HostValueRecorder& host = recordHost(ChannelLamps::channelIndex);
    // Clears what setting the channel announced, so that the lists below can be expected to be
    // empty after a click on the lit lamp.
    messages.entries.clear();

    clickLeft(panel->lamps[1]);
    // Lamp 1 is lit at 0.5 and therefore disabled, so its click reaches neither the messages nor
    // the host.
    EXPECT_TRUE(announced(ChannelLamps::channelIndex).empty());
    EXPECT_TRUE(host.values.empty());

    clickLeft(panel->lamps[2]);
    EXPECT_EQ(announced(ChannelLamps::channelIndex), std::vector<float>{1.0f});
    EXPECT_EQ(host.values, std::vector<float>{1.0f});
    EXPECT_FLOAT_EQ(processorValue(1, ChannelLamps::channelIndex), 1.0f);
    // The enabled states move with the lit lamp on refresh: lamp 2 becomes inert and lamp 1 can be
    // clicked again.
    refresh();
    EXPECT_EQ(litLamp(), 2);
    EXPECT_FALSE(panel->lamps[2].isEnabled());
    EXPECT_TRUE(panel->lamps[1].isEnabled());

    clickLeft(panel->lamps[0]);
    EXPECT_EQ(announced(ChannelLamps::channelIndex), (std::vector<float>{1.0f, 0.0f}));
}

TEST_F(Amp3ComponentTest, ModeSwitchesStepThroughTheirStates)
{
    setParameter(2, 0.0f);
    clickLeft(panel->modeSwitches[0]);
    // This switch has two states and writes the middle of a half. From 0.0, in the lower half, it
    // goes to 0.75 and then back to 0.25, not to 0.0.
    EXPECT_FLOAT_EQ(processorValue(0, 2), 0.75f);
    clickLeft(panel->modeSwitches[0]);
    EXPECT_FLOAT_EQ(processorValue(0, 2), 0.25f);

    // The second switch has three states, and the values expected below hold only when it starts
    // in the middle one.
    ASSERT_FLOAT_EQ(processorValue(0, 9), 0.5f);
    std::vector<float> written;
    for (int i = 0; i < 3; ++i) {
        clickLeft(panel->modeSwitches[1]);
        written.push_back(processorValue(0, 9));
    }
    // The switch steps through the middles of the thirds: 0.5 goes to 5/6, wraps to 1/6 and
    // returns to 0.5 after three clicks.
    EXPECT_NEAR(written[0], 5.0f / 6.0f, 1e-6f);
    EXPECT_NEAR(written[1], 1.0f / 6.0f, 1e-6f);
    EXPECT_NEAR(written[2], 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(hostValue(9), written[2]);
}

TEST_F(Amp3ComponentTest, KnobLabelsReadZeroToTen)
{
    setParameter(3, 0.5f);
    panel->labels[0].refreshText();
    EXPECT_EQ(panel->labels[0].getText(), "5.0");
    // The last label, 17, follows parameter 22, so this also checks the far end of the
    // knob-to-parameter assignment.
    setParameter(22, 1.0f);
    panel->labels[17].refreshText();
    EXPECT_EQ(panel->labels[17].getText(), "10.0");
}

TEST_F(Amp3ComponentTest, LampsLearnTheirFixedChannelAndKnobsTheFullRange)
{
    ASSERT_TRUE(learnThroughMenu(panel->lamps[1]));
    Vantor::MidiBinding binding = pendingBinding();
    EXPECT_EQ(binding.target, base + 1);
    // Pins the absolute number as well, which puts base at 53 for this amp. A shift in the
    // numbering would redirect bindings to other parameters even though base + 1 still matched.
    EXPECT_EQ(binding.target, 54);
    EXPECT_FLOAT_EQ(binding.min, 0.5f);
    EXPECT_FLOAT_EQ(binding.max, 0.5f);

    ASSERT_TRUE(learnThroughMenu(panel->knobs[5]));
    // Reads the binding again after the second learn, since the earlier copy describes the lamp.
    // The knob gets the full range 0 to 1, where the lamp had 0.5 for both limits.
    binding = pendingBinding();
    EXPECT_EQ(binding.target, base + 7);
    EXPECT_FLOAT_EQ(binding.min, 0.0f);
    EXPECT_FLOAT_EQ(binding.max, 1.0f);

    const float lampValues[] = {0.0f, 0.5f, 1.0f};
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(panel->lamps[k].getMidiLearnTarget().min, lampValues[k]);
        EXPECT_FLOAT_EQ(panel->lamps[k].getMidiLearnTarget().max, lampValues[k]);
    }
    // The power switch offers nothing to learn, so the attempt itself has to report failure.
    EXPECT_FALSE(learnThroughMenu(panel->powerSwitch));
}

TEST_F(Amp3ComponentTest, LampsAreTitledByChannel)
{
    // Titles count channels from 1 while the array counts from 0, so lamps[0] is "Ch1 Channel".
    EXPECT_EQ(panel->lamps[0].getTitle(), "Ch1 Channel");
    EXPECT_EQ(panel->lamps[1].getTitle(), "Ch2 Channel");
    EXPECT_EQ(panel->lamps[2].getTitle(), "Ch3 Channel");
}

TEST_F(Amp3ComponentTest, PowerSwitchReloadsBothReferencePrograms)
{
    checkPowerReloads(panel->powerSwitch, {0, 23, 24, 25});
}

} // namespace
