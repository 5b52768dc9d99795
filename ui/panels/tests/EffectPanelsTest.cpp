/*
 * Checks the equaliser, delay and reverb panels against tables: where controls sit, which
 * parameter a control writes and what text a knob's position shows. Rows name a control through a
 * function that takes the panel, because the panel exists only after the fixture has placed the
 * model in a slot. Tests then move the control or set a parameter, and compare both processors,
 * the host's copy and the labels. Separate tests cover tap tempo, where a fake clock supplies the
 * times, the delay's sync mode, MIDI learning and the bypass switch with its lamp.
 */
#include "app_framework/MidiLearnHandler.h"
#include "ui/panels/DigitalDelayComponent.h"
#include "ui/panels/DigitalReverbComponent.h"
#include "ui/panels/ParametricEqComponent.h"
#include "ui/panels/tests/PanelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

using namespace PanelTesting;
using Zelvik::Model;
using Zelvik::Slot;

namespace {

using Delay = DigitalDelayComponent;
using Eq = ParametricEqComponent;
using Reverb = DigitalReverbComponent;

// Knob strips of the delay and reverb have 144-pixel frames, the equaliser's 96; footswitches 144, lamps 40, the
// delay's sync buttons 80 x 48; labels are 60 x 24 (the delay's time and tempo readouts 60 x 22 at design size).
const std::vector<LayoutRow> layoutRows = {
    {"EqHpf", Model::ParametricEq, knob<Eq>(0), 73, 142, 72, 72},
    {"EqLowShelfFrequency", Model::ParametricEq, knob<Eq>(1), 73, 246, 72, 72},
    {"EqLowShelfGain", Model::ParametricEq, knob<Eq>(2), 73, 350, 76.8f, 76.8f},
    {"EqPeak1Frequency", Model::ParametricEq, knob<Eq>(3), 170, 142, 72, 72},
    {"EqPeak1Gain", Model::ParametricEq, knob<Eq>(4), 170, 350, 76.8f, 76.8f},
    {"EqPeak1Q", Model::ParametricEq, knob<Eq>(5), 170, 246, 64, 64},
    {"EqPeak2Frequency", Model::ParametricEq, knob<Eq>(6), 266, 142, 72, 72},
    {"EqPeak2Gain", Model::ParametricEq, knob<Eq>(7), 266, 350, 76.8f, 76.8f},
    {"EqPeak2Q", Model::ParametricEq, knob<Eq>(8), 266, 246, 64, 64},
    {"EqPeak3Frequency", Model::ParametricEq, knob<Eq>(9), 363, 142, 72, 72},
    {"EqPeak3Gain", Model::ParametricEq, knob<Eq>(10), 363, 350, 76.8f, 76.8f},
    {"EqPeak3Q", Model::ParametricEq, knob<Eq>(11), 363, 246, 64, 64},
    {"EqHighShelfFrequency", Model::ParametricEq, knob<Eq>(12), 460, 246, 72, 72},
    {"EqHighShelfGain", Model::ParametricEq, knob<Eq>(13), 460, 350, 76.8f, 76.8f},
    {"EqLpf", Model::ParametricEq, knob<Eq>(14), 460, 142, 72, 72},
    {"EqFootswitch", Model::ParametricEq, member(&Eq::footswitch), 266, 482, 50.4f, 50.4f},
    {"EqLamp", Model::ParametricEq, member(&Eq::powerLamp), 206, 482, 20, 20},
    {"EqLabelHpf", Model::ParametricEq, label<Eq>(0), 73, 78, 60, 24, true},
    {"EqLabelPeak3Gain", Model::ParametricEq, label<Eq>(10), 363, 286, 60, 24, true},
    {"ReverbDry", Model::DigitalReverb, knob<Reverb>(0), 214, 143, 96, 96},
    {"ReverbWet", Model::DigitalReverb, knob<Reverb>(1), 107, 143, 96, 96},
    {"ReverbPreDelay", Model::DigitalReverb, knob<Reverb>(2), 323, 143, 96, 96},
    {"ReverbTime", Model::DigitalReverb, knob<Reverb>(3), 431, 143, 96, 96},
    {"ReverbDepth", Model::DigitalReverb, knob<Reverb>(4), 107, 249, 96, 96},
    {"ReverbRate", Model::DigitalReverb, knob<Reverb>(5), 214, 249, 96, 96},
    {"ReverbHpf", Model::DigitalReverb, knob<Reverb>(6), 324, 249, 96, 96},
    {"ReverbLpf", Model::DigitalReverb, knob<Reverb>(7), 435, 249, 96, 96},
    {"ReverbLamp", Model::DigitalReverb, member(&Reverb::powerLamp), 266, 283, 20, 20},
    {"ReverbFootswitch", Model::DigitalReverb, member(&Reverb::footswitch), 266, 416, 72, 72},
    {"ReverbLabelWet", Model::DigitalReverb, label<Reverb>(1), 107, 80, 60, 24, true},
    {"ReverbLabelLpf", Model::DigitalReverb, label<Reverb>(7), 434, 186, 60, 24, true},
    {"DelayWet", Model::DigitalDelay, knob<Delay>(0), 107, 143, 96, 96},
    {"DelayDry", Model::DigitalDelay, knob<Delay>(1), 214, 143, 96, 96},
    {"DelayFeedback", Model::DigitalDelay, knob<Delay>(2), 323, 143, 96, 96},
    {"DelayTime", Model::DigitalDelay, knob<Delay>(3), 431, 143, 96, 96},
    {"DelayTempo", Model::DigitalDelay, knob<Delay>(4), 431, 143, 96, 96},
    {"DelayDepth", Model::DigitalDelay, knob<Delay>(5), 104, 292, 96, 96},
    {"DelayRate", Model::DigitalDelay, knob<Delay>(6), 214, 292, 96, 96},
    {"DelayHpf", Model::DigitalDelay, knob<Delay>(7), 324, 292, 96, 96},
    {"DelayLpf", Model::DigitalDelay, knob<Delay>(8), 435, 292, 96, 96},
    {"DelayFootswitch", Model::DigitalDelay, member(&Delay::footswitch), 266, 450, 72, 72},
    {"DelayTap", Model::DigitalDelay, member(&Delay::tapButton), 380, 450, 72, 72},
    {"DelaySync", Model::DigitalDelay, member(&Delay::syncButton), 450, 450, 40, 24},
    {"DelayPingPong", Model::DigitalDelay, member(&Delay::pingPongButton), 96, 450, 40, 24},
    {"DelayLamp", Model::DigitalDelay, member(&Delay::powerLamp), 266, 323, 20, 20},
    {"DelayLabelWet", Model::DigitalDelay, label<Delay>(0), 107, 80, 60, 24, true},
    // The time and tempo readouts scale with the panel, like the captions round them.
    {"DelayLabelTime", Model::DigitalDelay, label<Delay>(3), 435, 220, 60, 22},
    {"DelayLabelTempo", Model::DigitalDelay, label<Delay>(4), 435, 220, 60, 22},
    {"DelayLabelLpf", Model::DigitalDelay, label<Delay>(8), 435, 229, 60, 24, true},
};

// Sizes in the rows are strip frames times a scale: 96 x 0.75 = 72 and 96 x 0.8 = 76.8 for
// equaliser knobs, 144 x 0.35 = 50.4 for its footswitch, and 80 x 48 halved to 40 x 24 for the
// sync buttons. The delay's time and tempo knobs share one place because only one of them shows at
// a time.
class EffectLayoutTest : public PanelFixture, public ::testing::WithParamInterface<LayoutRow>
{};

TEST_P(EffectLayoutTest, ControlSitsAtItsDesignPlaceAndScalesWithThePanel)
{
    const LayoutRow& row = GetParam();
    place(row.model, Slot::Effect1);
    // The table's numbers hold for a panel 533 wide, so the comparison is pointless at another
    // starting width.
    ASSERT_EQ(panel->getWidth(), 533);
    expectLayout(*panel, row);
}

// Row names become test names, so they have to be unique and made of letters, digits and
// underscores only.
INSTANTIATE_TEST_SUITE_P(Effects, EffectLayoutTest, ::testing::ValuesIn(layoutRows),
                         [](const auto& info) { return info.param.name; });

struct BindingRow
{
    // Becomes the test's name, so the rules for test names apply to it.
    std::string name;
    int32_t model;
    ControlOf control;
    // Index within the effect's own processor, not the host's number, which is 101 higher for the
    // first effect slot.
    int parameter;
    /** The delay shows its tempo knob only in sync mode. */
    float bpmSync = 0.0f;
};

// GoogleTest prints the parameter of a failing test through this; without it the row would appear
// as raw bytes.
std::ostream& operator<<(std::ostream& out, const BindingRow& row)
{
    return out << row.name;
}

std::vector<BindingRow> bindingRows()
{
    std::vector<BindingRow> rows;
    // The equaliser's knobs follow its parameters in order, one place up because 0 belongs to the
    // footswitch: knob 0 writes 1 and knob 14 writes 15.
    for (std::size_t i = 0; i < Eq::numKnobs; ++i)
        rows.push_back({"EqKnob" + std::to_string(i), Model::ParametricEq, knob<Eq>(i), static_cast<int>(i) + 1});
    rows.push_back({"EqFootswitch", Model::ParametricEq, member(&Eq::footswitch), 0});
    // Indexed by knob and read up to numKnobs, so it needs one entry for each knob. The panel's
    // order is not the processor's: knob 3 writes parameter 9, and 1, 2, 6, 7 and 8 have no
    // control here.
    const int reverbParameters[] = {3, 4, 5, 9, 10, 11, 12, 13};
    for (std::size_t i = 0; i < Reverb::numKnobs; ++i)
        rows.push_back({"ReverbKnob" + std::to_string(i), Model::DigitalReverb, knob<Reverb>(i), reverbParameters[i]});
    rows.push_back({"ReverbFootswitch", Model::DigitalReverb, member(&Reverb::footswitch), 0});
    // Time and tempo are knobs 3 and 4 and write parameters 1 and 2. Parameters 0, 3 and 10 are
    // missing because the footswitch and the two buttons below take them.
    const int delayParameters[] = {6, 5, 4, 1, 2, 12, 11, 8, 9};
    // The tempo row alone asks for sync mode, as its knob is hidden otherwise.
    for (std::size_t i = 0; i < Delay::numKnobs; ++i)
        rows.push_back({"DelayKnob" + std::to_string(i), Model::DigitalDelay, knob<Delay>(i), delayParameters[i],
                        i == Delay::delayTempoKnob ? 1.0f : 0.0f});
    rows.push_back({"DelayFootswitch", Model::DigitalDelay, member(&Delay::footswitch), 0});
    rows.push_back({"DelaySync", Model::DigitalDelay, member(&Delay::syncButton), 3});
    rows.push_back({"DelayPingPong", Model::DigitalDelay, member(&Delay::pingPongButton), 10});
    return rows;
}

class EffectBindingTest : public PanelFixture, public ::testing::WithParamInterface<BindingRow>
{};

// Moving the control changes its own parameter in both processors and in the slot's host mirror (101 + index), and
// no other parameter: the delay's "Tail Spillover" and "Modulation Type" and the reverb's unbound parameters stay.
TEST_P(EffectBindingTest, ControlWritesItsParameterEverywhere)
{
    const BindingRow& row = GetParam();
    place(row.model, Slot::Effect1);
    // Sync mode has to be set and shown before the values are recorded; otherwise this preparation
    // would count as a change to parameter 3.
    if (row.model == Model::DigitalDelay) {
        panel->setParameterValue(3, row.bpmSync, false);
        panel->updateFromProcessor(true);
    }
    const int count = processor(0).getNumParameters();
    // Snapshot of the whole parameter list, so that a control writing to a second parameter is
    // caught as well.
    std::vector<float> before;
    for (int i = 0; i < count; ++i)
        before.push_back(processor(0).getParameterValue(i));

    moveControl(row.control(*panel));
    deliverPendingMessages(10);

    const float moved = processor(0).getParameterValue(row.parameter);
    // Demands a clear move; with a tiny one the equality checks that follow could pass without the
    // control being bound.
    EXPECT_GT(std::abs(moved - before[row.parameter]), 0.05f);
    EXPECT_FLOAT_EQ(processor(1).getParameterValue(row.parameter), moved);
    EXPECT_NEAR(hostValue(row.parameter), moved, 1e-6f);
    // For parameter 1 in this slot the host number is 102, the same number that the tap button's
    // MIDI binding targets further down.
    EXPECT_EQ(hostParameterOf(Slot::Effect1, row.parameter), 101 + row.parameter);
    for (int i = 0; i < count; ++i) {
        if (i != row.parameter) {
            EXPECT_FLOAT_EQ(processor(0).getParameterValue(i), before[i]) << "parameter " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Effects, EffectBindingTest, ::testing::ValuesIn(bindingRows()),
                         [](const auto& info) { return info.param.name; });

// Pairs a knob with the label that listens to it. The value is the knob's position from 0 to 1,
// and the text is what the label must show there.
struct LabelRow
{
    std::string name;
    int32_t model;
    ControlOf knobControl;
    ControlOf labelControl;
    double value;
    std::string text;
};

std::ostream& operator<<(std::ostream& out, const LabelRow& row)
{
    return out << row.name;
}

// The delay time runs from 1 to 2000 ms, so a quarter of the travel is 1 + 0.25 x 1999 = 500.75,
// shown as "501 ms". Tempo names split the travel into 21 equal slices: 0.5 x 21 = 10.5 falls in
// slice 10, counted from 0, which is "1/4".
const std::vector<LabelRow> labelRows = {
    {"EqPeak2Middle", Model::ParametricEq, knob<Eq>(6), label<Eq>(6), 0.5, "5.50 KHz"},
    {"EqPeak3Lowest", Model::ParametricEq, knob<Eq>(9), label<Eq>(9), 0.0, "4.00 KHz"},
    {"EqHpfHighest", Model::ParametricEq, knob<Eq>(0), label<Eq>(0), 1.0, "400 Hz"},
    {"EqGainMiddle", Model::ParametricEq, knob<Eq>(4), label<Eq>(4), 0.5, "0.0 dB"},
    {"EqGainLowest", Model::ParametricEq, knob<Eq>(13), label<Eq>(13), 0.0, "-18.0 dB"},
    {"EqQLowest", Model::ParametricEq, knob<Eq>(8), label<Eq>(8), 0.0, "0.1"},
    {"ReverbPreDelayMiddle", Model::DigitalReverb, knob<Reverb>(2), label<Reverb>(2), 0.5, "50.0 %"},
    {"ReverbHpfMiddle", Model::DigitalReverb, knob<Reverb>(6), label<Reverb>(6), 0.5, "505 Hz"},
    {"ReverbLpfHighest", Model::DigitalReverb, knob<Reverb>(7), label<Reverb>(7), 1.0, "22.0 KHz"},
    {"ReverbRateLowest", Model::DigitalReverb, knob<Reverb>(5), label<Reverb>(5), 0.0, "0.0 Hz"},
    {"ReverbRateHighest", Model::DigitalReverb, knob<Reverb>(5), label<Reverb>(5), 1.0, "5.0 Hz"},
    {"DelayHpfMiddle", Model::DigitalDelay, knob<Delay>(7), label<Delay>(7), 0.5, "210 Hz"},
    {"DelayLpfLowest", Model::DigitalDelay, knob<Delay>(8), label<Delay>(8), 0.0, "0.8 KHz"},
    {"DelayRateHighest", Model::DigitalDelay, knob<Delay>(6), label<Delay>(6), 1.0, "10.0 Hz"},
    {"DelayTimeQuarter", Model::DigitalDelay, knob<Delay>(3), label<Delay>(3), 0.25, "501 ms"},
    {"DelayTempoLowest", Model::DigitalDelay, knob<Delay>(4), label<Delay>(4), 0.0, "1/32 T"},
    {"DelayTempoMiddle", Model::DigitalDelay, knob<Delay>(4), label<Delay>(4), 0.5, "1/4"},
    {"DelayTempoHighest", Model::DigitalDelay, knob<Delay>(4), label<Delay>(4), 1.0, "2 D"},
};

// Serves two tests, so a row is checked in both directions: from position to text and from text to
// position.
class EffectLabelTest : public PanelFixture, public ::testing::WithParamInterface<LabelRow>
{};

TEST_P(EffectLabelTest, KnobValueShowsInItsUnits)
{
    const LabelRow& row = GetParam();
    place(row.model, Slot::Effect1);
    // A cast to a reference throws when the control is of another type, so a wrong table row fails
    // here instead of giving a null pointer.
    auto& knobControl = dynamic_cast<FilmStripKnob&>(row.knobControl(*panel));
    auto& labelControl = dynamic_cast<KnobListeningValueLabel&>(row.labelControl(*panel));
    turnKnobTo(knobControl, row.value);
    EXPECT_EQ(labelControl.getText().toStdString(), row.text);
}

// Typing the shown text back lands in the text's own slice of the knob's travel.
TEST_P(EffectLabelTest, TypedTextGoesBackThroughTheSameMapper)
{
    const LabelRow& row = GetParam();
    place(row.model, Slot::Effect1);
    auto& knobControl = dynamic_cast<FilmStripKnob&>(row.knobControl(*panel));
    auto& labelControl = dynamic_cast<KnobListeningValueLabel&>(row.labelControl(*panel));
    // Moves the knob away from the expected place first, so that typing which had no effect cannot
    // pass. Rows at 0.5 start from 0.2, the others from 0.5.
    knobControl.setValue(row.value == 0.5 ? 0.2 : 0.5, juce::sendNotificationSync);
    typeIntoLabel(labelControl, row.text);
    // A fatal failure inside the helper returns from the helper only, so it has to be looked for
    // here before the knob is read.
    if (::testing::Test::HasFatalFailure())
        return;
    // A division name stands for its slice of 1/21; every number is exact to its shown decimals.
    if (row.name.rfind("DelayTempo", 0) == 0) {
        // A name covers a slice about 0.048 wide, so typing it cannot restore the exact position.
        // The test asks instead whether the new position has the same name.
        EXPECT_EQ(DigitalDelayComponent::divisionText(knobControl.getValue()).toStdString(), row.text);
    } else {
        // Rounding in the text costs a little: "501 ms" goes back to 500 / 1999 = 0.2501 instead
        // of 0.25, well within the tolerance.
        EXPECT_NEAR(knobControl.getValue(), row.value, 2e-3);
    }
}

INSTANTIATE_TEST_SUITE_P(Effects, EffectLabelTest, ::testing::ValuesIn(labelRows),
                         [](const auto& info) { return info.param.name; });

} // namespace

namespace {

// Time that the fake clock reports, so that taps need no real waiting and their intervals are
// exact.
std::int64_t fakeNowMs = 0;

std::int64_t fakeClock()
{
    return fakeNowMs;
}

class DelayPanelTest : public PanelFixture
{
protected:
    void SetUp() override
    {
        // The tap history and the clock are static and outlive a panel, so taps of an earlier test
        // would otherwise be counted in this one.
        DigitalDelayComponent::clearTapHistory();
        DigitalDelayComponent::tapClock = &fakeClock;
        place(Model::DigitalDelay, Slot::Effect1);
    }

    void TearDown() override
    {
        // Gives the shared clock pointer back its real source; a later test with a delay panel
        // would otherwise run on the frozen time.
        DigitalDelayComponent::tapClock = &Vantor::TapTempo::getCurrentTimeMs;
        PanelFixture::TearDown();
    }

    Delay& delay() { return as<Delay>(); }

    void tapAt(std::int64_t timeMs)
    {
        // The time has to be set before the click, because the button reads the clock while it
        // handles the click.
        fakeNowMs = timeMs;
        click(delay().tapButton, juce::ModifierKeys::leftButtonModifier);
    }

    float delayTime() { return processor(0).getParameterValue(1); }
};

TEST_F(DelayPanelTest, ThreeTapsHalfASecondApartSetAQuarterOfTheTravel)
{
    const float before = delayTime();
    tapAt(5000);
    tapAt(5500);
    EXPECT_FLOAT_EQ(delayTime(), before) << "two taps make no rhythm";
    tapAt(6000);
    // Tapped intervals are divided by 2000: 500 / 2000 = 0.25.
    EXPECT_FLOAT_EQ(delayTime(), 0.25f);
    EXPECT_FLOAT_EQ(processor(1).getParameterValue(1), 0.25f);
    EXPECT_NEAR(hostValue(1), 0.25f, 1e-6f);
    // The label is refreshed from the processor here. It reads 501 and not 500 because the display
    // maps 0.25 over 1 to 2000 ms, while the tap divides by 2000.
    panel->updateFromProcessor(true);
    EXPECT_EQ(delay().valueLabels[3].getText(), "501 ms");
}

TEST_F(DelayPanelTest, TapIntervalsMapOntoTheRangeUpToTheLongestGap)
{
    struct Case
    {
        std::int64_t interval;
        bool changes;
        float value;
    };
    // An interval of 2500 ms is past the longest delay and is held at 1.0. 3000 ms is the longest
    // gap that still counts as a rhythm, and 3001 ms changes nothing. The value of a case that
    // changes nothing is not used.
    for (const Case& c : {Case{2500, true, 1.0f}, Case{3001, false, 0.0f}, Case{3000, true, 1.0f}}) {
        // The cases reuse the same start time, so leftover taps from the previous case would
        // disturb the intervals.
        DigitalDelayComponent::clearTapHistory();
        // Starts from a value that no case produces, so that both a change and the lack of one can
        // be seen.
        panel->setParameterValue(1, 0.1f, false);
        const std::int64_t start = 10000;
        for (int i = 0; i < 3; ++i)
            tapAt(start + i * c.interval);
        EXPECT_FLOAT_EQ(delayTime(), c.changes ? c.value : 0.1f) << c.interval;
    }
}

TEST_F(DelayPanelTest, AfterALongPauseTheThirdTapIsTheFirstToAct)
{
    tapAt(4000);
    tapAt(4500);
    tapAt(5000);
    ASSERT_FLOAT_EQ(delayTime(), 0.25f);
    // The gap from 5000 to 9000 is 4000 ms, above the limit of 3000.
    tapAt(9000);
    tapAt(9400);
    EXPECT_FLOAT_EQ(delayTime(), 0.25f) << "the pause is still among the last three taps";
    // The last three taps are now 9000, 9400 and 9800; the pause has dropped out, and 400 / 2000 =
    // 0.2.
    tapAt(9800);
    EXPECT_FLOAT_EQ(delayTime(), 0.2f);
}

TEST_F(DelayPanelTest, SyncFromHalfShowsTheTempoKnobAndDimsTheTapButton)
{
    struct Case
    {
        float bpmSync;
        bool sync;
    };
    // The cases alternate between on and off, so the panel has to switch in both directions, with
    // the border tried from both sides: 0.5 is on and 0.4999 is off.
    for (const Case& c : {Case{0.5f, true}, Case{0.4999f, false}, Case{1.0f, true}, Case{0.0f, false}}) {
        panel->setParameterValue(3, c.bpmSync, false);
        panel->updateFromProcessor(true);
        SCOPED_TRACE(c.bpmSync);
        EXPECT_EQ(delay().knobs[4].isVisible(), c.sync);
        EXPECT_EQ(delay().valueLabels[4].isVisible(), c.sync);
        EXPECT_EQ(delay().knobs[3].isVisible(), !c.sync);
        EXPECT_EQ(delay().valueLabels[3].isVisible(), !c.sync);
        // Tapping sets the delay time, whose knob is hidden in sync mode, so the button is
        // disabled and dimmed together with it.
        EXPECT_EQ(delay().tapButton.isEnabled(), !c.sync);
        EXPECT_FLOAT_EQ(delay().tapButton.getAlpha(), c.sync ? 0.4f : 1.0f);
    }
}

TEST_F(DelayPanelTest, TempoLabelFollowsTheParameterWithoutAMove)
{
    // Sync mode makes the tempo readout the visible one of the two that share this place.
    panel->setParameterValue(3, 1.0f, false);
    struct Case
    {
        float tempo;
        const char* text;
    };
    // The last two cases sit at slice borders: 20/21 is where the final slice starts, and 0.999/21
    // is just short of the end of the first. 1.0 would count as slice 21, one past the end, and
    // has to stay in the last.
    for (const Case& c : {Case{0.0f, "1/32 T"}, Case{0.5f, "1/4"}, Case{1.0f, "2 D"}, Case{20.0f / 21.0f, "2 D"},
                          Case{0.999f / 21.0f, "1/32 T"}}) {
        // Written straight to the processor, so the label can only learn of it from the update
        // that follows and not from a knob movement.
        processor(0).setParameterValue(2, c.tempo);
        panel->updateFromProcessor(true);
        EXPECT_EQ(delay().valueLabels[4].getText(), c.text) << c.tempo;
    }
}

TEST_F(DelayPanelTest, TapButtonLearnsAGlobalTapBindingOfDelayTime)
{
    juce::PopupMenu menu = delay().tapButton.prepareConfigurationMenu();
    bool found = false;
    // Runs the item's action directly instead of opening the popup, which would need a user to
    // choose from it.
    for (juce::PopupMenu::MenuItemIterator items(menu); items.next();) {
        const juce::PopupMenu::Item& item = items.getItem();
        if (item.text == MidiConfigurableControl::globalItemText && item.action) {
            item.action();
            found = true;
        }
    }
    ASSERT_TRUE(found);
    Vantor::MidiLearnHandler* handler = application->getMidiLearnHandler();
    ASSERT_NE(handler, nullptr);
    EXPECT_TRUE(handler->isLearning());
    const Vantor::MidiBinding& binding = handler->getPendingBinding();
    // Host number of the delay time in the first effect slot: 101 + parameter 1.
    EXPECT_EQ(binding.target, 102);
    EXPECT_EQ(binding.scope, Vantor::MidiBindingScope::global);
    // The binding works in milliseconds, over the same 1 to 2000 that the time label shows, not in
    // the parameter's range of 0 to 1.
    EXPECT_FLOAT_EQ(binding.min, 1.0f);
    EXPECT_FLOAT_EQ(binding.max, 2000.0f);
    EXPECT_TRUE(binding.tap);
    EXPECT_EQ(delay().tapButton.getTitle(), "Tap Tempo");
}

// The test parameter is the model itself; the controls are looked up by model inside the test
// because the three panels are different types.
class EffectBypassTest : public PanelFixture, public ::testing::WithParamInterface<int32_t>
{};

// Footswitch and lamp follow "Status" from 0.5 on; the lamp takes no click.
TEST_P(EffectBypassTest, FootswitchAndLampFollowStatusFromHalf)
{
    place(GetParam(), Slot::Effect1);
    auto& footswitch =
        dynamic_cast<FilmStripToggleButton&>(GetParam() == Model::ParametricEq    ? member(&Eq::footswitch)(*panel)
                                             : GetParam() == Model::DigitalReverb ? member(&Reverb::footswitch)(*panel)
                                                                                  : member(&Delay::footswitch)(*panel));
    auto& lampButton =
        dynamic_cast<FilmStripToggleButton&>(GetParam() == Model::ParametricEq    ? member(&Eq::powerLamp)(*panel)
                                             : GetParam() == Model::DigitalReverb ? member(&Reverb::powerLamp)(*panel)
                                                                                  : member(&Delay::powerLamp)(*panel));
    // The order matters: the loop ends with 0.4999 stored, off but not zero, and the clicks below
    // start from there.
    for (const float status : {0.5f, 0.4999f}) {
        processor(0).setParameterValue(0, status);
        panel->updateFromProcessor(true);
        EXPECT_EQ(footswitch.getToggleState(), status >= 0.5f) << status;
        EXPECT_EQ(lampButton.getToggleState(), status >= 0.5f) << status;
    }
    click(lampButton, juce::ModifierKeys::leftButtonModifier);
    // The odd value must survive exactly; had the lamp taken the click, the status would have
    // changed.
    EXPECT_FLOAT_EQ(processor(0).getParameterValue(0), 0.4999f);
    click(footswitch, juce::ModifierKeys::leftButtonModifier);
    // From an off state the click stores a full 1.0, not the stored value inverted, which would be
    // 0.5001.
    EXPECT_FLOAT_EQ(processor(0).getParameterValue(0), 1.0f);
}

// No name function is given, so GoogleTest numbers the tests 0 to 2 in the order of these models.
INSTANTIATE_TEST_SUITE_P(Effects, EffectBypassTest,
                         ::testing::Values(Model::ParametricEq, Model::DigitalDelay, Model::DigitalReverb));

} // namespace
