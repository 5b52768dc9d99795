/*
 * Tests the Amp1 panel from outside: where its controls land at two sizes, what a click writes,
 * and what a parameter value shows. A typical test sets a size or a parameter through the fixture,
 * clicks a control, and then compares the announced messages, the host value and the processor
 * value. Indicator states are read directly after setParameter(), but after refresh() when a click
 * caused the change. The layout table runs as parameterised cases, and the last test follows which
 * picture sizes are held as the panel is resized.
 */
#include "ui/panels/Amp1Component.h"

#include "ui/panels/tests/AmpPanelTestSupport.h"
#include "ui/toolkit/DisplayImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <utility>
#include <vector>

namespace {

using namespace AmpPanelTesting;
using ToolkitTesting::click;

class Amp1ComponentTest : public AmpPanelFixture<Amp1Component>
{
protected:
    Amp1ComponentTest() : AmpPanelFixture(Zelvik::Model::Amp1) {}

    void clickLeft(juce::Component& component) { click(component, juce::ModifierKeys::leftButtonModifier); }
};

// One control of the layout: its drawn centre in design coordinates and its drawn size there (the strip's frame
// times the control's scale); 0 for a label, which keeps its own size.
struct PlacementRow
{
    const char* name;
    // A function rather than a pointer, because the table is built when the tests are registered,
    // before a fixture has made its panel. The test calls it with the live panel.
    std::function<juce::Component&(Amp1Component&)> control;
    float x;
    float y;
    float width = 0.0f;
    float height = 0.0f;
};

// GoogleTest finds this overload through the namespace of PlacementRow and prints the row's name;
// without it a failing case would show the raw bytes of the struct.
void PrintTo(const PlacementRow& row, std::ostream* out)
{
    *out << row.name;
}

class Amp1LayoutTest : public Amp1ComponentTest, public ::testing::WithParamInterface<PlacementRow>
{};

TEST_P(Amp1LayoutTest, CentreAndSizeFollowThePanelHeight)
{
    const PlacementRow& row = GetParam();
    // The design space is 1600 x 900, so k is the scale as well as the size factor. At 0.5 the
    // panel is 800 x 450, and the channel switch at (313, 587) is expected around (156.5, 293.5)
    // with a size of 20.25 x 12.
    for (const float k : {1.0f, 0.5f}) {
        layOut(static_cast<int>(1600 * k), static_cast<int>(900 * k));
        expectPlaced(row.control(*panel), k, row.x, row.y, row.width, row.height);
    }
}

// The row names become the test names, so they have to be unique and made of letters and digits.
// Label centres sit 56 units above their knobs, 602 - 56 = 546. Label order is not the order on
// the panel: Presence is labels[7] and Resonance is labels[8], although the Resonance knob is
// further left.
INSTANTIATE_TEST_SUITE_P(
    Table, Amp1LayoutTest,
    ::testing::Values(
        PlacementRow{"ChannelSwitch", [](Amp1Component& p) -> juce::Component& { return p.channelSwitch; }, 313, 587,
                     40.5, 24},
        PlacementRow{"BrightSwitch", [](Amp1Component& p) -> juce::Component& { return p.brightSwitch; }, 472, 587,
                     40.5, 24},
        PlacementRow{"CrunchSwitch", [](Amp1Component& p) -> juce::Component& { return p.crunchSwitch; }, 472, 614,
                     40.5, 24},
        PlacementRow{"RhythmPreGain", [](Amp1Component& p) -> juce::Component& { return p.rhythmPreGain; }, 412, 602,
                     72, 72},
        PlacementRow{"LeadPreGain", [](Amp1Component& p) -> juce::Component& { return p.leadPreGain; }, 584, 602, 72,
                     72},
        PlacementRow{"Low", [](Amp1Component& p) -> juce::Component& { return p.low; }, 669, 602, 72, 72},
        PlacementRow{"Mid", [](Amp1Component& p) -> juce::Component& { return p.mid; }, 755, 602, 72, 72},
        PlacementRow{"High", [](Amp1Component& p) -> juce::Component& { return p.high; }, 841, 602, 72, 72},
        PlacementRow{"RhythmPostGain", [](Amp1Component& p) -> juce::Component& { return p.rhythmPostGain; }, 926, 602,
                     72, 72},
        PlacementRow{"LeadPostGain", [](Amp1Component& p) -> juce::Component& { return p.leadPostGain; }, 1011, 602, 72,
                     72},
        PlacementRow{"Resonance", [](Amp1Component& p) -> juce::Component& { return p.resonance; }, 1096, 602, 72, 72},
        PlacementRow{"Presence", [](Amp1Component& p) -> juce::Component& { return p.presence; }, 1182, 602, 72, 72},
        PlacementRow{"RhythmIndicator", [](Amp1Component& p) -> juce::Component& { return p.rhythmIndicator; }, 364,
                     574, 16, 16},
        PlacementRow{"LeadIndicator", [](Amp1Component& p) -> juce::Component& { return p.leadIndicator; }, 533, 574,
                     16, 16},
        PlacementRow{"PowerSwitch", [](Amp1Component& p) -> juce::Component& { return p.powerSwitch; }, 1384, 602, 40,
                     60},
        PlacementRow{"PowerIndicator", [](Amp1Component& p) -> juce::Component& { return p.powerIndicator; }, 1300, 574,
                     16, 16},
        PlacementRow{"HighGainInput", [](Amp1Component& p) -> juce::Component& { return p.highGainInput; }, 216, 602,
                     32, 32},
        PlacementRow{"LowGainInput", [](Amp1Component& p) -> juce::Component& { return p.lowGainInput; }, 272, 602, 32,
                     32},
        PlacementRow{"RhythmPreGainLabel", [](Amp1Component& p) -> juce::Component& { return p.labels[0]; }, 412, 546},
        PlacementRow{"LeadPostGainLabel", [](Amp1Component& p) -> juce::Component& { return p.labels[6]; }, 1011, 546},
        PlacementRow{"PresenceLabel", [](Amp1Component& p) -> juce::Component& { return p.labels[7]; }, 1182, 546},
        PlacementRow{"ResonanceLabel", [](Amp1Component& p) -> juce::Component& { return p.labels[8]; }, 1096, 546}),
    [](const ::testing::TestParamInfo<PlacementRow>& info) { return std::string(info.param.name); });

TEST_F(Amp1ComponentTest, InputIndicatorsSitByTheirTopLeftCorner)
{
    // 70 % of the 40-pixel image; the corners follow the width and height, truncated.
    layOut(1600, 900);
    // Exact rectangles are compared here, without a tolerance, so a change from truncating to
    // rounding shows up. Half of 155 is 77.5 and has to give 77 at the smaller size, not 78.
    EXPECT_EQ(panel->lowInputIndicator.getBounds(), juce::Rectangle<int>(155, 558, 28, 28));
    EXPECT_EQ(panel->highInputIndicator.getBounds(), juce::Rectangle<int>(98, 558, 28, 28));
    layOut(800, 450);
    EXPECT_EQ(panel->lowInputIndicator.getBounds(), juce::Rectangle<int>(77, 279, 14, 14));
    EXPECT_EQ(panel->highInputIndicator.getBounds(), juce::Rectangle<int>(49, 279, 14, 14));
}

TEST_F(Amp1ComponentTest, ClickAreasAreHalvedAndLabelsKeepTheirSize)
{
    // The larger size comes first, so the second pass also shows that a shrinking panel brings the
    // areas down again, from 32 to 16 pixels. The labels have to stay 60 x 24 in both passes.
    for (const int k : {2, 1}) {
        layOut(800 * k, 450 * k);
        for (juce::Component* area : {&panel->lowGainInput, &panel->highGainInput})
            EXPECT_EQ(area->getBounds().getWidth(), 16 * k);
        EXPECT_EQ(panel->highGainInput.getBounds().getHeight(), 16 * k);
        for (KnobListeningValueLabel& label : panel->labels) {
            EXPECT_EQ(label.getWidth(), 60);
            EXPECT_EQ(label.getHeight(), 24);
        }
    }
}

TEST_F(Amp1ComponentTest, InputModeShowsOneIndicatorAndTheClickAreasWriteItOnce)
{
    // The two values straddle the threshold: 0.5 already counts as high, 0.49 still as low. Both
    // indicators are checked each time, since exactly one may be visible.
    setParameter(Amp1Component::inputModeIndex, 0.5f);
    EXPECT_TRUE(panel->highInputIndicator.isVisible());
    EXPECT_FALSE(panel->lowInputIndicator.isVisible());
    setParameter(Amp1Component::inputModeIndex, 0.49f);
    EXPECT_TRUE(panel->lowInputIndicator.isVisible());
    EXPECT_FALSE(panel->highInputIndicator.isVisible());

    HostValueRecorder& host = recordHost(Amp1Component::inputModeIndex);
    // Forgets the messages of the two setParameter() calls above, so that the exact list
    // comparisons below count the clicks alone.
    messages.entries.clear();
    clickLeft(panel->highGainInput);
    EXPECT_EQ(announced(Amp1Component::inputModeIndex), std::vector<float>{1.0f});
    EXPECT_EQ(host.values, std::vector<float>{1.0f});
    clickLeft(panel->lowGainInput);
    // The lists accumulate over the test, so the second click shows as a second entry. Comparing
    // the whole list, not the last value, also catches an area that writes twice for one click.
    EXPECT_EQ(announced(Amp1Component::inputModeIndex), (std::vector<float>{1.0f, 0.0f}));
    EXPECT_EQ(host.values, (std::vector<float>{1.0f, 0.0f}));
    EXPECT_FLOAT_EQ(processorValue(1, Amp1Component::inputModeIndex), 0.0f);
    refresh();
    EXPECT_TRUE(panel->lowInputIndicator.isVisible());
}

TEST_F(Amp1ComponentTest, ChannelAtOneHalfCountsAsLeadEverywhere)
{
    setParameter(Amp1Component::channelIndex, 0.5f);
    EXPECT_TRUE(panel->channelSwitch.getToggleState());
    // Both indicators carry the same toggle state, true for lead, so this is not a check of which
    // lamp is lit. The rhythm lamp is drawn dark in that state, which the looksLit() test below
    // covers.
    EXPECT_TRUE(panel->rhythmIndicator.getToggleState());
    EXPECT_TRUE(panel->leadIndicator.getToggleState());
    setParameter(Amp1Component::channelIndex, 0.0f);
    EXPECT_FALSE(panel->channelSwitch.getToggleState());
    EXPECT_FALSE(panel->rhythmIndicator.getToggleState());
    EXPECT_FALSE(panel->leadIndicator.getToggleState());
}

TEST_F(Amp1ComponentTest, IndicatorClickWritesOnlyItsOwnChannel)
{
    setParameter(Amp1Component::channelIndex, 0.0f);
    // Setting the channel above may leave messages behind; they are dropped so that the first
    // entry belongs to the first click.
    messages.entries.clear();
    HostValueRecorder& host = recordHost(Amp1Component::channelIndex);

    clickLeft(panel->rhythmIndicator);
    // The channel is already 0.0, yet the click still writes 0.0. An indicator writes its fixed
    // value and does not flip the parameter, so clicking the rhythm lamp can't select lead.
    EXPECT_EQ(announced(Amp1Component::channelIndex), std::vector<float>{0.0f});
    EXPECT_EQ(host.values, std::vector<float>{0.0f});
    EXPECT_FLOAT_EQ(processorValue(0, Amp1Component::channelIndex), 0.0f);
    EXPECT_FLOAT_EQ(processorValue(1, Amp1Component::channelIndex), 0.0f);

    clickLeft(panel->leadIndicator);
    EXPECT_EQ(announced(Amp1Component::channelIndex), (std::vector<float>{0.0f, 1.0f}));
    EXPECT_FLOAT_EQ(hostValue(Amp1Component::channelIndex), 1.0f);
    refresh();
    EXPECT_TRUE(panel->channelSwitch.getToggleState());
    EXPECT_TRUE(panel->rhythmIndicator.getToggleState());

    clickLeft(panel->leadIndicator);
    // A second click on the lead lamp repeats 1.0 in the list: equal values are not filtered out,
    // and the channel does not fall back to 0.0.
    EXPECT_EQ(announced(Amp1Component::channelIndex), (std::vector<float>{0.0f, 1.0f, 1.0f}));
}

TEST_F(Amp1ComponentTest, ChannelSwitchTogglesThroughItsBinding)
{
    setParameter(Amp1Component::channelIndex, 0.0f);
    clickLeft(panel->channelSwitch);
    // Reads the processor and the host separately, because a binding that reached only one of them
    // would leave the sound and the automation apart.
    EXPECT_FLOAT_EQ(processorValue(0, Amp1Component::channelIndex), 1.0f);
    EXPECT_FLOAT_EQ(hostValue(Amp1Component::channelIndex), 1.0f);
}

// Whether `lamp` shows lit as drawn: amber pixels, the lit colour of the art, at its centre.
bool looksLit(juce::Component& lamp)
{
    // Renders the lamp at scale 1 without a window. The component needs a size first, so the panel
    // has to be laid out before this is called; an empty image counts as dark.
    const juce::Image snapshot = lamp.createComponentSnapshot(lamp.getLocalBounds(), false, 1.0f);
    int amber = 0;
    for (int y = 0; y < snapshot.getHeight(); ++y)
        for (int x = 0; x < snapshot.getWidth(); ++x) {
            const juce::Colour c = snapshot.getPixelAt(x, y);
            // Asks for nearly opaque pixels with strong red, medium or stronger green and little
            // blue. The blue limit keeps white highlights out, and the alpha limit keeps out a
            // faint glow.
            if (c.getAlpha() > 200 && c.getRed() > 200 && c.getGreen() > 120 && c.getBlue() < 120)
                ++amber;
        }
    // More than a tenth of the whole image has to be amber. For a 16 x 16 lamp, 256 / 10 is 25 in
    // integer division, so 26 pixels are enough and a few stray ones are not.
    return amber > snapshot.getWidth() * snapshot.getHeight() / 10;
}

// The two channel lamps as the player sees them: exactly the selected channel's is lit, and a click on the channel
// switch moves the light to the other one.
TEST_F(Amp1ComponentTest, ExactlyTheSelectedChannelsLampIsLitBeforeAndAfterAChannelClick)
{
    layOut(1600, 900);
    // Starting once from each channel covers the click in both directions, 0.0 to 1.0 and 1.0 to
    // 0.0.
    for (const float start : {0.0f, 1.0f}) {
        setParameter(Amp1Component::channelIndex, start);
        const bool lead = start >= 0.5f;
        // Judges the drawn picture, not getToggleState(), which is the same for both lamps and so
        // can't tell which one the player sees lit.
        EXPECT_EQ(looksLit(panel->rhythmIndicator), !lead) << "channel " << start;
        EXPECT_EQ(looksLit(panel->leadIndicator), lead) << "channel " << start;

        clickLeft(panel->channelSwitch);
        // The lamps follow the parameter on a refresh, so the pixels are read after it.
        refresh();
        EXPECT_FLOAT_EQ(processorValue(0, Amp1Component::channelIndex), lead ? 0.0f : 1.0f);
        EXPECT_EQ(looksLit(panel->rhythmIndicator), lead) << "after a click from channel " << start;
        EXPECT_EQ(looksLit(panel->leadIndicator), !lead) << "after a click from channel " << start;
    }
}

TEST_F(Amp1ComponentTest, MidiLearnTargets)
{
    struct Expected
    {
        MidiConfigurableControl* control;
        int index;
        float min;
        float max;
    };
    // The two lamps have equal limits, so any controller movement selects that lamp's channel,
    // while the switch on the same parameter 1 spans 0 to 1. The power controls are absent here
    // and are checked below to have no learn listener.
    const Expected rows[] = {
        {&panel->rhythmIndicator, 1, 0.0f, 0.0f}, {&panel->leadIndicator, 1, 1.0f, 1.0f},
        {&panel->channelSwitch, 1, 0.0f, 1.0f},   {&panel->brightSwitch, 4, 0.0f, 1.0f},
        {&panel->crunchSwitch, 5, 0.0f, 1.0f},    {&panel->rhythmPreGain, 3, 0.0f, 1.0f},
        {&panel->presence, 12, 0.0f, 1.0f},       {&panel->resonance, 13, 0.0f, 1.0f},
    };
    for (const Expected& row : rows) {
        const MidiLearnTarget& target = row.control->getMidiLearnTarget();
        EXPECT_EQ(target.parameterIndex, row.index) << row.index;
        EXPECT_FLOAT_EQ(target.min, row.min) << row.index;
        EXPECT_FLOAT_EQ(target.max, row.max) << row.index;
        EXPECT_FALSE(target.tap);
        EXPECT_EQ(row.control->getMidiLearnListener(), panel);
    }
    EXPECT_EQ(panel->powerSwitch.getMidiLearnListener(), nullptr);
    EXPECT_EQ(panel->powerIndicator.getMidiLearnListener(), nullptr);
}

TEST_F(Amp1ComponentTest, KnobLabelsReadZeroToTenWithOneDecimal)
{
    setParameter(3, 0.5f);
    // The text is brought up to date by hand before it is read. It shows ten times the normalised
    // value with one decimal, so 0.5 reads "5.0".
    panel->labels[0].refreshText();
    EXPECT_EQ(panel->labels[0].getText(), "5.0");
    setParameter(13, 1.0f);
    panel->labels[8].refreshText();
    EXPECT_EQ(panel->labels[8].getText(), "10.0");
    setParameter(12, 0.0f);
    panel->labels[7].refreshText();
    EXPECT_EQ(panel->labels[7].getText(), "0.0");
    // Confirms that label 7 belongs to the presence knob, since the text alone would not tell two
    // knobs at the same value apart.
    EXPECT_EQ(panel->labels[7].getKnob(), &panel->presence);
}

TEST_F(Amp1ComponentTest, ClickAreasAreTitled)
{
    EXPECT_EQ(panel->lowGainInput.getTitle(), "Low Gain Input");
    EXPECT_EQ(panel->highGainInput.getTitle(), "High Gain Input");
}

TEST_F(Amp1ComponentTest, PowerSwitchReloadsBothReferencePrograms)
{
    checkPowerReloads(panel->powerSwitch, {0, 14});
}

TEST_F(Amp1ComponentTest, LeadIndicatorLearnsTheLeadChannelThroughTheController)
{
    // Stops the test if nothing was learned, as the binding read next would then say nothing about
    // this lamp.
    ASSERT_TRUE(learnThroughMenu(panel->leadIndicator));
    const Vantor::MidiBinding binding = pendingBinding();
    // A binding addresses the parameter by base plus the panel's own index, not by the panel's
    // index alone.
    EXPECT_EQ(binding.target, base + Amp1Component::channelIndex);
    EXPECT_FLOAT_EQ(binding.min, 1.0f);
    EXPECT_FLOAT_EQ(binding.max, 1.0f);
}

} // namespace

TEST_F(Amp1ComponentTest, ArtIsHeldAtTheShownSizeAndAWindowSizeChangeLetsGoOfThePreviousSize)
{
    // Looks for an exact width and height in the list of held sizes, which comes from a static
    // call on DisplayImage and not from the panel.
    const auto holds = [](int width, int height) {
        const std::vector<std::pair<int, int>> sizes = DisplayImage::getSizesHeld();
        return std::find(sizes.begin(), sizes.end(), std::make_pair(width, height)) != sizes.end();
    };
    // Starts at 0, so an empty list can't pass the comparison with 1200 further down.
    const auto largestHeldWidth = [] {
        int largest = 0;
        for (const auto& size : DisplayImage::getSizesHeld())
            largest = std::max(largest, size.first);
        return largest;
    };
    constexpr int knobFrames = 111;

    // The default window, 0.75 of the design on a display of scale 1: the 2400 x 1350 background and fade at the
    // panel's pixels, the 108-pixel knob strips at the 54 pixels each knob covers.
    layOut(1200, 675);
    // The snapshot makes the panel paint at its new size, so the sizes are looked up after it. The
    // picture itself is thrown away.
    panel->createComponentSnapshot(panel->getLocalBounds());
    EXPECT_TRUE(holds(1200, 675));
    // A strip is held as one tall picture with its frames stacked: 54 pixels wide and 54 x 111 =
    // 5994 high.
    EXPECT_TRUE(holds(54, 54 * knobFrames));
    EXPECT_EQ(largestHeldWidth(), 1200) << "no picture is held at its art's own size";

    layOut(1600, 900);
    panel->createComponentSnapshot(panel->getLocalBounds());
    EXPECT_TRUE(holds(1600, 900));
    // 1600 of the art's 2400 pixels is two thirds, so the 108-pixel knob frames shrink to 72 and
    // the strip is 72 x 111 = 7992 high.
    EXPECT_TRUE(holds(72, 72 * knobFrames));
    EXPECT_FALSE(holds(1200, 675)) << "the background of the previous size is let go";
    EXPECT_FALSE(holds(54, 54 * knobFrames)) << "so are the knob strips of the previous size";
}
