/*
 * Builds each pedal panel in the first stompbox slot and checks where its controls sit, which
 * parameter they drive, how its footswitch and lamp behave and what its value labels show. Three
 * tables feed parameterised suites through the shared fixture, which supplies the panel, two
 * processors and the host's values; behaviour particular to one pedal is tested by plain fixture
 * tests. A table row finds its control by calling a function on the panel, because the tables are
 * built before a panel exists. Tests place the panel first, then move controls and compare the
 * processors with values read beforehand.
 */
#include "ui/panels/BasicCompressorComponent.h"
#include "ui/panels/BioctaverComponent.h"
#include "ui/panels/GrelvaneComponent.h"
#include "ui/panels/OstrovelComponent.h"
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

using Compressor = BasicCompressorComponent;
using Sovrelle = BioctaverComponent;
using Grelvane = GrelvaneComponent;
using Ostrovel = OstrovelComponent;

// Knob strips have 144-pixel frames, the footswitch 144, the lamp 40; a label is 60 x 24.
const std::vector<LayoutRow> layoutRows = {
    {"CompressorThreshold", Model::BasicCompressor, knob<Compressor>(0), 201, 121, 96, 96, false},
    {"CompressorRatio", Model::BasicCompressor, knob<Compressor>(1), 332, 121, 96, 96, false},
    {"CompressorMakeupGain", Model::BasicCompressor, knob<Compressor>(2), 266, 176, 72, 72, false},
    {"CompressorAttack", Model::BasicCompressor, knob<Compressor>(3), 201, 232, 96, 96, false},
    {"CompressorRelease", Model::BasicCompressor, knob<Compressor>(4), 332, 232, 96, 96, false},
    {"CompressorFootswitch", Model::BasicCompressor, member(&Compressor::footswitch), 266, 404, 72, 72, false},
    {"CompressorLamp", Model::BasicCompressor, member(&Compressor::powerLamp), 266, 88, 20, 20, false},
    {"CompressorLabel0", Model::BasicCompressor, label<Compressor>(0), 201, 58, 60, 24, true},
    {"CompressorLabel1", Model::BasicCompressor, label<Compressor>(1), 332, 58, 60, 24, true},
    {"CompressorLabel2", Model::BasicCompressor, label<Compressor>(2), 266, 116, 60, 24, true},
    {"CompressorLabel3", Model::BasicCompressor, label<Compressor>(3), 201, 169, 60, 24, true},
    {"CompressorLabel4", Model::BasicCompressor, label<Compressor>(4), 332, 169, 60, 24, true},
    {"SovrelleUp", Model::Sovrelle, knob<Sovrelle>(0), 328, 132, 96, 96, false},
    {"SovrelleDown", Model::Sovrelle, knob<Sovrelle>(1), 204, 132, 96, 96, false},
    {"SovrelleDry", Model::Sovrelle, knob<Sovrelle>(2), 267, 229, 96, 96, false},
    {"SovrelleFootswitch", Model::Sovrelle, member(&Sovrelle::footswitch), 267, 404, 72, 72, false},
    {"SovrelleLamp", Model::Sovrelle, member(&Sovrelle::powerLamp), 269, 88, 20, 20, false},
    {"SovrelleLabel0", Model::Sovrelle, label<Sovrelle>(0), 328, 69, 60, 24, true},
    {"SovrelleLabel1", Model::Sovrelle, label<Sovrelle>(1), 204, 69, 60, 24, true},
    {"SovrelleLabel2", Model::Sovrelle, label<Sovrelle>(2), 267, 166, 60, 24, true},
    {"GrelvaneDrive", Model::Grelvane, knob<Grelvane>(0), 333, 120, 96, 96, false},
    {"GrelvaneLevel", Model::Grelvane, knob<Grelvane>(1), 201, 120, 96, 96, false},
    {"GrelvaneHpf", Model::Grelvane, knob<Grelvane>(2), 201, 231, 96, 96, false},
    {"GrelvaneLpf", Model::Grelvane, knob<Grelvane>(3), 333, 231, 96, 96, false},
    {"GrelvaneFootswitch", Model::Grelvane, member(&Grelvane::footswitch), 269, 404, 72, 72, false},
    {"GrelvaneLamp", Model::Grelvane, member(&Grelvane::powerLamp), 269, 88, 20, 20, false},
    {"GrelvaneLabel0", Model::Grelvane, label<Grelvane>(0), 333, 57, 60, 24, true},
    {"GrelvaneLabel1", Model::Grelvane, label<Grelvane>(1), 201, 57, 60, 24, true},
    {"GrelvaneLabel2", Model::Grelvane, label<Grelvane>(2), 201, 168, 60, 24, true},
    {"GrelvaneLabel3", Model::Grelvane, label<Grelvane>(3), 333, 168, 60, 24, true},
    {"OstrovelOverdrive", Model::Ostrovel, knob<Ostrovel>(0), 204, 132, 96, 96, false},
    {"OstrovelBalance", Model::Ostrovel, knob<Ostrovel>(1), 328, 132, 96, 96, false},
    {"OstrovelTone", Model::Ostrovel, knob<Ostrovel>(2), 267, 229, 96, 96, false},
    {"OstrovelFootswitch", Model::Ostrovel, member(&Ostrovel::footswitch), 267, 404, 72, 72, false},
    {"OstrovelLamp", Model::Ostrovel, member(&Ostrovel::powerLamp), 267, 99, 20, 20, false},
    {"OstrovelLabel0", Model::Ostrovel, label<Ostrovel>(0), 204, 69, 60, 24, true},
    {"OstrovelLabel1", Model::Ostrovel, label<Ostrovel>(1), 328, 69, 60, 24, true},
    {"OstrovelLabel2", Model::Ostrovel, label<Ostrovel>(2), 267, 166, 60, 24, true},
};

// PanelFixture supplies the gtest base class and WithParamInterface adds GetParam, so one fixture
// serves both plain and table-driven tests. In the table a label shares its knob's x and mostly
// lies 63 above it, as 121 - 58 for the threshold; the smaller makeup gain knob has 176 - 116 =
// 60.
class PedalLayoutTest : public PanelFixture, public ::testing::WithParamInterface<LayoutRow>
{};

TEST_P(PedalLayoutTest, ControlSitsAtItsDesignPlaceAndScalesWithThePanel)
{
    const LayoutRow& row = GetParam();
    place(row.model, Slot::Stompbox1);
    // An ASSERT, because the numbers in the row belong to a panel 533 wide: at another width the
    // test ends here instead of reporting a misleading position.
    ASSERT_EQ(panel->getWidth(), 533);
    expectLayout(*panel, row);
}

// The row's name becomes the end of the test's name, so gtest needs it unique within the table and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Pedals, PedalLayoutTest, ::testing::ValuesIn(layoutRows),
                         [](const auto& info) { return info.param.name; });

// Ties one control to the parameter it must write. A wrong index here or in the panel shows up
// twice: the expected parameter stays still and another one moves.
struct BindingRow
{
    std::string name;
    Model::Value model;
    ControlOf control;
    // Index within the module, where 0 is the footswitch's on all four pedals. It is not the
    // host's index, which is 5 higher for the first stompbox slot.
    int parameter;
};

// Lets gtest print a failing row by name instead of as raw bytes. It has to stay in the namespace
// of BindingRow, where argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& out, const BindingRow& row)
{
    return out << row.name;
}

// Knob order and parameter order differ, so an index can't be worked out from the knob's position:
// the compressor's knob 2 writes parameter 5, and Ostrovel's knobs 1 and 2 write 3 and 2. Grelvane
// has no row for parameter 2, which GrelvaneToneHasNoControl covers.
const std::vector<BindingRow> bindingRows = {
    {"CompressorThreshold", Model::BasicCompressor, knob<Compressor>(0), 1},
    {"CompressorRatio", Model::BasicCompressor, knob<Compressor>(1), 2},
    {"CompressorMakeupGain", Model::BasicCompressor, knob<Compressor>(2), 5},
    {"CompressorAttack", Model::BasicCompressor, knob<Compressor>(3), 3},
    {"CompressorRelease", Model::BasicCompressor, knob<Compressor>(4), 4},
    {"CompressorFootswitch", Model::BasicCompressor, member(&Compressor::footswitch), 0},
    {"SovrelleUp", Model::Sovrelle, knob<Sovrelle>(0), 1},
    {"SovrelleDown", Model::Sovrelle, knob<Sovrelle>(1), 2},
    {"SovrelleDry", Model::Sovrelle, knob<Sovrelle>(2), 3},
    {"SovrelleFootswitch", Model::Sovrelle, member(&Sovrelle::footswitch), 0},
    {"GrelvaneDrive", Model::Grelvane, knob<Grelvane>(0), 1},
    {"GrelvaneLevel", Model::Grelvane, knob<Grelvane>(1), 3},
    {"GrelvaneHpf", Model::Grelvane, knob<Grelvane>(2), 4},
    {"GrelvaneLpf", Model::Grelvane, knob<Grelvane>(3), 5},
    {"GrelvaneFootswitch", Model::Grelvane, member(&Grelvane::footswitch), 0},
    {"OstrovelOverdrive", Model::Ostrovel, knob<Ostrovel>(0), 1},
    {"OstrovelBalance", Model::Ostrovel, knob<Ostrovel>(1), 3},
    {"OstrovelTone", Model::Ostrovel, knob<Ostrovel>(2), 2},
    {"OstrovelFootswitch", Model::Ostrovel, member(&Ostrovel::footswitch), 0},
};

class PedalBindingTest : public PanelFixture, public ::testing::WithParamInterface<BindingRow>
{};

// Moving the control changes its own parameter in both processors and the slot's host mirror, and no other
// parameter of the module.
TEST_P(PedalBindingTest, ControlWritesItsParameterEverywhere)
{
    const BindingRow& row = GetParam();
    place(row.model, Slot::Stompbox1);
    const int count = processor(0).getNumParameters();
    // A snapshot of all the module's parameters, taken before the move, so that the final loop can
    // also catch a change to one that has no control.
    std::vector<float> before;
    for (int i = 0; i < count; ++i)
        before.push_back(processor(0).getParameterValue(i));

    moveControl(row.control(*panel));
    // Changes that travel by message have to arrive before the checks, which would otherwise read
    // old values from the second processor or the host.
    deliverPendingMessages(10);

    // The first processor's new value is the reference for the checks below, so the test needn't
    // know how far moveControl turns a knob.
    const float moved = processor(0).getParameterValue(row.parameter);
    // Guards the comparisons that follow: a control that did nothing would leave both processors
    // and the host equal and pass them. The difference is absolute because a control may move
    // either way, as a footswitch going from 1 to 0 does.
    EXPECT_GT(std::abs(moved - before[row.parameter]), 0.05f);
    EXPECT_FLOAT_EQ(processor(1).getParameterValue(row.parameter), moved);
    EXPECT_NEAR(hostValue(row.parameter), moved, 1e-6f);
    // The slot's parameters start at host index 5, so the footswitch's 0 is host parameter 5 and
    // GrelvaneLpf's 5 is host parameter 10.
    EXPECT_EQ(hostParameterOf(Slot::Stompbox1, row.parameter), 5 + row.parameter);
    for (int i = 0; i < count; ++i) {
        if (i != row.parameter) {
            EXPECT_FLOAT_EQ(processor(0).getParameterValue(i), before[i]) << "parameter " << i;
        }
    }
}

// Names may repeat those of the layout table, as CompressorThreshold does, since the suite's name
// keeps the tests apart.
INSTANTIATE_TEST_SUITE_P(Pedals, PedalBindingTest, ::testing::ValuesIn(bindingRows),
                         [](const auto& info) { return info.param.name; });

class PedalPanelTest : public PanelFixture
{};

// Works every knob and the footswitch of the panel and expects parameter 2 to stay as it was in
// both processors. Adding a control for it would need a change here and a new row in bindingRows.
TEST_F(PedalPanelTest, GrelvaneToneHasNoControl)
{
    place(Model::Grelvane, Slot::Stompbox1);
    auto& grelvane = as<GrelvaneComponent>();
    const float tone = processor(0).getParameterValue(2);
    for (auto& knobControl : grelvane.knobs)
        dragVertically(knobControl, juce::ModifierKeys::leftButtonModifier, -40.0f);
    click(grelvane.footswitch, juce::ModifierKeys::leftButtonModifier);
    EXPECT_FLOAT_EQ(processor(0).getParameterValue(2), tone);
    EXPECT_FLOAT_EQ(processor(1).getParameterValue(2), tone);
}

// Separates the picture from the state: the picture follows the mouse button, while the parameter
// changes at the release.
TEST_F(PedalPanelTest, FootswitchLooksPressedOnlyWhileHeldAndTogglesOnRelease)
{
    place(Model::BasicCompressor, Slot::Stompbox1);
    auto& compressor = as<BasicCompressorComponent>();
    FilmStripToggleButton& button = compressor.footswitch;
    const float status = processor(0).getParameterValue(0);
    // The reference picture must be taken before the press, as both later snapshots are compared
    // with it.
    const juce::Image released = button.createComponentSnapshot(button.getLocalBounds(), false);
    const juce::Point<float> centre = button.getLocalBounds().getCentre().toFloat();

    // The handlers are called one by one, not through click(), because the test has to look at the
    // button between press and release. Both events lie at the centre, so the release counts as
    // inside the button.
    button.mouseDown(mouseEvent(button, juce::ModifierKeys::leftButtonModifier, centre, centre));
    const juce::Image held = button.createComponentSnapshot(button.getLocalBounds(), false);
    EXPECT_FLOAT_EQ(processor(0).getParameterValue(0), status) << "nothing changes before the release";
    button.mouseUp(mouseEvent(button, juce::ModifierKeys::leftButtonModifier, centre, centre));
    const juce::Image after = button.createComponentSnapshot(button.getLocalBounds(), false);

    // One pixel in the middle stands for the whole picture, so the held and released frames must
    // differ at that point.
    const juce::Point<int> middle = button.getLocalBounds().getCentre();
    EXPECT_NE(held.getPixelAt(middle.x, middle.y), released.getPixelAt(middle.x, middle.y));
    EXPECT_EQ(after.getPixelAt(middle.x, middle.y), released.getPixelAt(middle.x, middle.y))
        << "the toggled state does not change the picture";
    // The expected value is the opposite of the starting one, so the test holds whichever way the
    // pedal starts: 1 becomes 0 and 0 becomes 1.
    EXPECT_FLOAT_EQ(processor(0).getParameterValue(0), status >= 0.5f ? 0.0f : 1.0f);
}

TEST_F(PedalPanelTest, LampIgnoresClicksAndLightsFromHalf)
{
    place(Model::Ostrovel, Slot::Stompbox1);
    auto& ostrovel = as<OstrovelComponent>();
    const float status = processor(0).getParameterValue(0);
    click(ostrovel.powerLamp, juce::ModifierKeys::leftButtonModifier);
    EXPECT_FLOAT_EQ(processor(0).getParameterValue(0), status);
    EXPECT_FALSE(ostrovel.powerLamp.isEnabled());

    struct Case
    {
        float status;
        bool lit;
    };
    // The cases alternate between lit and dark, so a lamp stuck in either state fails. The pair
    // 0.5 and 0.4999 pins the threshold and shows that 0.5 itself counts as lit.
    for (const Case& c : {Case{0.5f, true}, Case{0.4999f, false}, Case{1.0f, true}, Case{0.0f, false}}) {
        processor(0).setParameterValue(0, c.status);
        // The value was set on the processor, not through a control, so the panel is made to read
        // it before the lamp is checked.
        panel->updateFromProcessor(true);
        EXPECT_EQ(ostrovel.powerLamp.getToggleState(), c.lit) << c.status;
    }
}

// The expected position comes from the threshold's range of -48 to 6 dB, a span of 54: -6 dB lies
// 42 above the bottom, so the knob stands at 42 / 54, about 0.778.
TEST_F(PedalPanelTest, DoubleClickReturnsThresholdToMinusSixDecibels)
{
    place(Model::BasicCompressor, Slot::Stompbox1);
    FilmStripKnob& threshold = as<BasicCompressorComponent>().knobs[0];
    dragVertically(threshold, juce::ModifierKeys::leftButtonModifier, 80.0f);
    // Makes sure the drag really left the default; otherwise a double click that did nothing would
    // pass the checks below.
    ASSERT_GT(std::abs(processor(0).getParameterValue(1) - 42.0f / 54.0f), 0.05f);
    const juce::Point<float> centre = threshold.getLocalBounds().getCentre().toFloat();
    threshold.mouseDoubleClick(mouseEvent(threshold, juce::ModifierKeys::leftButtonModifier, centre, centre, 2));
    EXPECT_NEAR(threshold.getValue(), 42.0 / 54.0, 1e-6);
    EXPECT_NEAR(processor(0).getParameterValue(1), 42.0f / 54.0f, 1e-6f);
    EXPECT_NEAR(processor(1).getParameterValue(1), 42.0f / 54.0f, 1e-6f);
}

// A knob and its label share an index, here 2. Label 0 is checked as well, so that a press showing
// all the labels at once would fail.
TEST_F(PedalPanelTest, LabelShowsOnlyWhileItsKnobIsDragged)
{
    place(Model::Sovrelle, Slot::Stompbox1);
    auto& sovrelle = as<BioctaverComponent>();
    FilmStripKnob& dry = sovrelle.knobs[2];
    const juce::Point<float> centre = dry.getLocalBounds().getCentre().toFloat();
    EXPECT_FALSE(sovrelle.valueLabels[2].isVisible());
    // The press alone must show the label: the mouse doesn't move between the two events.
    dry.mouseDown(mouseEvent(dry, juce::ModifierKeys::leftButtonModifier, centre, centre));
    EXPECT_TRUE(sovrelle.valueLabels[2].isVisible());
    EXPECT_FALSE(sovrelle.valueLabels[0].isVisible());
    dry.mouseUp(mouseEvent(dry, juce::ModifierKeys::leftButtonModifier, centre, centre));
    EXPECT_FALSE(sovrelle.valueLabels[2].isVisible());
}

} // namespace

namespace {

// One knob position and the exact text its label must show for it. Both label tests use each row,
// one from position to text and the other back again.
struct LabelRow
{
    std::string name;
    Model::Value model;
    ControlOf knobControl;
    ControlOf labelControl;
    // Position of the knob from 0 to 1, not a value in units: for the threshold 0.0 reads -48.0 dB
    // and 1.0 reads 6.0 dB.
    double value;
    std::string text;
};

std::ostream& operator<<(std::ostream& out, const LabelRow& row)
{
    return out << row.name;
}

// The texts fix decimals and units as well as the number: gains have one decimal, times are whole
// milliseconds, and Grelvane's 0.25 reads 2.5 with no unit.
const std::vector<LabelRow> labelRows = {
    {"ThresholdLowest", Model::BasicCompressor, knob<Compressor>(0), label<Compressor>(0), 0.0, "-48.0 dB"},
    {"ThresholdHighest", Model::BasicCompressor, knob<Compressor>(0), label<Compressor>(0), 1.0, "6.0 dB"},
    {"RatioMiddle", Model::BasicCompressor, knob<Compressor>(1), label<Compressor>(1), 0.5, "2.5 : 1"},
    {"MakeupGainMiddle", Model::BasicCompressor, knob<Compressor>(2), label<Compressor>(2), 0.5, "0.0 dB"},
    {"AttackLowest", Model::BasicCompressor, knob<Compressor>(3), label<Compressor>(3), 0.0, "1 ms"},
    {"ReleaseHighest", Model::BasicCompressor, knob<Compressor>(4), label<Compressor>(4), 1.0, "500 ms"},
    {"SovrelleHalf", Model::Sovrelle, knob<Sovrelle>(2), label<Sovrelle>(2), 0.5, "50 %"},
    {"GrelvaneQuarter", Model::Grelvane, knob<Grelvane>(1), label<Grelvane>(1), 0.25, "2.5"},
    {"OstrovelHighest", Model::Ostrovel, knob<Ostrovel>(2), label<Ostrovel>(2), 1.0, "10.0"},
};

class PedalLabelTest : public PanelFixture, public ::testing::WithParamInterface<LabelRow>
{};

TEST_P(PedalLabelTest, KnobValueShowsInItsUnits)
{
    const LabelRow& row = GetParam();
    place(row.model, Slot::Stompbox1);
    // A cast to a reference throws std::bad_cast if the row names a control of another type, so a
    // mistake in the table fails the test instead of yielding a null pointer.
    auto& knobControl = dynamic_cast<FilmStripKnob&>(row.knobControl(*panel));
    auto& labelControl = dynamic_cast<KnobListeningValueLabel&>(row.labelControl(*panel));
    turnKnobTo(knobControl, row.value);
    EXPECT_EQ(labelControl.getText().toStdString(), row.text);
}

// Typing the shown text back gives the value the text came from.
TEST_P(PedalLabelTest, TypedTextGoesBackThroughTheSameMapper)
{
    const LabelRow& row = GetParam();
    place(row.model, Slot::Stompbox1);
    auto& knobControl = dynamic_cast<FilmStripKnob&>(row.knobControl(*panel));
    auto& labelControl = dynamic_cast<KnobListeningValueLabel&>(row.labelControl(*panel));
    // Starts the knob away from the target, so that the typed text has to move it: a row at 0.5
    // starts from 0.2, the others from 0.5. The synchronous notification lets listeners finish
    // before the typing begins.
    knobControl.setValue(row.value == 0.5 ? 0.2 : 0.5, juce::sendNotificationSync);
    typeIntoLabel(labelControl, row.text);
    // A fatal failure inside a helper returns from the helper alone, so the test has to stop
    // itself here.
    if (::testing::Test::HasFatalFailure())
        return;
    // Wider than the 1e-6 used elsewhere because the text is rounded: half of 0.1 dB on the
    // threshold's 54 dB span is about 0.0009.
    EXPECT_NEAR(knobControl.getValue(), row.value, 1e-3);
    // The parameter is looked up in the panel's own binding, so LabelRow needs no index and this
    // also checks that the typed value reached the processor.
    const int parameter = panel->getSliderBinding(&knobControl);
    EXPECT_NEAR(processor(0).getParameterValue(parameter), row.value, 1e-3);
}

// Each of the nine rows runs through both label tests, which makes 18 tests.
INSTANTIATE_TEST_SUITE_P(Pedals, PedalLabelTest, ::testing::ValuesIn(labelRows),
                         [](const auto& info) { return info.param.name; });

} // namespace
