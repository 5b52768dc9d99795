/*
 * Drives a three-channel amplifier panel from two tables: knobPlaces gives each knob its parameter
 * and centre, and registrationOrder says in which order the knobs are bound. The constructor
 * creates the controls, binds them through the base, attaches the value labels and sets up the
 * resize helper last; resizeContent reads knobPlaces again to place knobs and labels, and returns
 * early while there is no helper. Lamps and mode switches are indexed by channel, 0 to 2. The
 * lamps have no binding here and are updated by channelLamps from processorUpdated.
 */
#include "ui/panels/Amp3Component.h"

#include "product/Model.h"
#include "ui/toolkit/ZelvikImages.h"

namespace {

constexpr auto model = Zelvik::Model::Amp3;

juce::Image art(const juce::String& fileName)
{
    return getModelImage(fileName, model);
}

FilmStripKnob knob(const char* fileName)
{
    return FilmStripKnob(art(fileName), 111, false, {});
}

// One knob: its parameter and where it and its label sit in design coordinates (the label 38 units above).
struct KnobPlace
{
    // Index of the bound parameter, which is not the position in the knob array: entry 4 holds
    // parameter 8 and entry 5 holds parameter 7.
    int index;
    // Centre of the knob; the label uses the same x.
    int x;
    int y;
};

// In member order.
constexpr KnobPlace knobPlaces[Amp3Component::knobCount] = {
    {3, 1234, 564}, {4, 1096, 636}, {5, 1165, 636}, {6, 1234, 636}, {8, 1096, 564}, {7, 1165, 564},
    {10, 986, 564}, {11, 848, 636}, {12, 917, 636}, {13, 986, 636}, {15, 848, 564}, {14, 917, 564},
    {17, 742, 564}, {18, 604, 636}, {19, 673, 636}, {20, 742, 636}, {21, 673, 564}, {22, 604, 564},
};

// Registration order: per channel gain, bass, mid, treble, master, presence.
constexpr int registrationOrder[Amp3Component::knobCount] = {0, 1,  2,  3,  5,  4,  6,  7,  8,
                                                             9, 11, 10, 12, 13, 14, 15, 16, 17};

// Each mode switch comes just before the gain of its channel: 2 before 3, 9 before 10 and 16
// before 17. The knob table leaves these indices free.
constexpr int modeIndices[3] = {2, 9, 16};
// Shared by the lamp and the mode switch of a channel. Channel 1 is the rightmost, so the values
// fall as the channel rises.
constexpr int switchX[3] = {1282, 1034, 789};

} // namespace

// The pictures must stand in the order of knobPlaces; channel 3 has master before presence, unlike
// the other two. channelLamps is declared last in the class, so the lamps it is given pointers to
// are already built.
Amp3Component::Amp3Component(Vantor::juce_ext::AudioApplicationEditor* applicationEditor)
    : ZelvikModuleEditor(applicationEditor, parameterCount, &Vantor::FalseParameterBinder::getInstance()),
      knobs{knob("CH1Gain.png"),     knob("CH1Bass.png"),    knob("CH1Mid.png"),      knob("CH1Treble.png"),
            knob("CH1Presence.png"), knob("CH1Master.png"),  knob("CH2Gain.png"),     knob("CH2Bass.png"),
            knob("CH2Mid.png"),      knob("CH2Treble.png"),  knob("CH2Presence.png"), knob("CH2Master.png"),
            knob("CH3Gain.png"),     knob("CH3Bass.png"),    knob("CH3Mid.png"),      knob("CH3Treble.png"),
            knob("CH3Master.png"),   knob("CH3Presence.png")},
      modeSwitches{FilmStripMultiStateButton(art("CH1Switch.png"), 2, true, {}),
                   FilmStripMultiStateButton(art("CH2Switch.png"), 3, false, {}),
                   FilmStripMultiStateButton(art("CH3Switch.png"), 3, false, {})},
      lamps{FilmStripToggleButton(art("CH1LED.png"), false, {}), FilmStripToggleButton(art("CH2LED.png"), false, {}),
            FilmStripToggleButton(art("CH3LED.png"), false, {})},
      powerSwitch(art("PowerSwitch.png"), true, {}), powerLamp(art("PowerLED.png"), true, {}),
      labels{KnobListeningValueLabel(nullptr), KnobListeningValueLabel(nullptr), KnobListeningValueLabel(nullptr),
             KnobListeningValueLabel(nullptr), KnobListeningValueLabel(nullptr), KnobListeningValueLabel(nullptr),
             KnobListeningValueLabel(nullptr), KnobListeningValueLabel(nullptr), KnobListeningValueLabel(nullptr),
             KnobListeningValueLabel(nullptr), KnobListeningValueLabel(nullptr), KnobListeningValueLabel(nullptr),
             KnobListeningValueLabel(nullptr), KnobListeningValueLabel(nullptr), KnobListeningValueLabel(nullptr),
             KnobListeningValueLabel(nullptr), KnobListeningValueLabel(nullptr), KnobListeningValueLabel(nullptr)},
      channelLamps(*this, {&lamps[0], &lamps[1], &lamps[2]}, true)
{
    powerLamp.setInterceptsMouseClicks(false, false);
    powerLamp.setToggleState(true, juce::dontSendNotification);
    addAndMakeVisible(powerLamp);
    addAndMakeVisible(powerSwitch);
    powerSwitch.onClick = [this] { resetToDefaults(false); };

    // Walking registrationOrder binds the knobs by rising parameter index. For channel 1 the
    // members 0, 1, 2, 3, 5, 4 give parameters 3, 4, 5, 6, 7, 8; plain array order would bind 8
    // before 7.
    for (const int member : registrationOrder)
        addSliderBinding(&knobs[member], knobPlaces[member].index, true, true);
    for (int channel = 0; channel < 3; ++channel)
        addSliderBinding(&modeSwitches[channel], modeIndices[channel], true, true);

    for (int channel = 0; channel < 3; ++channel) {
        addAndMakeVisible(lamps[channel]);
        // The title is what JUCE hands to assistive technology, and it counts from one: lamps[0]
        // becomes "Ch1 Channel".
        lamps[channel].setTitle("Ch" + juce::String(channel + 1) + " Channel");
    }

    // Each label is a hidden child at first. A knob keeps the label of its own array position,
    // whatever order it was bound in.
    for (int i = 0; i < knobCount; ++i) {
        addChildComponent(labels[i]);
        knobs[i].setValueLabel(&labels[i],
                               Vantor::ParameterTextToValueMapper<double>(0.0, 10.0, 0, 1, Vantor::String("")));
    }

    initialiseResizeHelper(1600, 900);
}

Amp3Component::~Amp3Component() = default;

void Amp3Component::paint(juce::Graphics& g)
{
    const juce::Rectangle<float> area = getLocalBounds().toFloat();
    drawAtDisplaySize(g, backgroundCopy, art("Background.png"), area, juce::RectanglePlacement::stretchToFit);
    drawAtDisplaySize(g, fadeCopy, getCommonsImage("BackgroundFade.png"), area, juce::RectanglePlacement::stretchToFit);
}

void Amp3Component::resizeContent()
{
    Vantor::juce_ext::ComponentResizeHelper* helper = getComponentResizeHelper();
    if (helper == nullptr)
        return;

    // The scales are set before the centres because a JUCE scale acts about the parent's origin
    // and so also moves the control.
    const auto half = juce::AffineTransform::scale(0.5f);
    const auto third = juce::AffineTransform::scale(1.0f / 3.0f);
    powerSwitch.setTransform(half);
    powerLamp.setTransform(half);
    for (FilmStripKnob& control : knobs)
        control.setTransform(half);
    for (int channel = 0; channel < 3; ++channel) {
        lamps[channel].setTransform(third);
        modeSwitches[channel].setTransform(third);
    }

    helper->setChildCentrePosition(powerSwitch, 265, 602);
    helper->setChildCentrePosition(powerLamp, 324, 602);
    // The label has the x of its knob and a y smaller by 38: the first knob at (1234, 564) has its
    // label at (1234, 526).
    for (int i = 0; i < knobCount; ++i) {
        helper->setChildCentrePosition(knobs[i], knobPlaces[i].x, knobPlaces[i].y);
        helper->setScaledCentrePosition(labels[i], knobPlaces[i].x, knobPlaces[i].y - 38);
    }
    // The lamp sits 35 units below the mode switch of its channel.
    for (int channel = 0; channel < 3; ++channel)
        helper->setChildCentrePosition(lamps[channel], switchX[channel], 625);
    for (int channel = 0; channel < 3; ++channel)
        helper->setChildCentrePosition(modeSwitches[channel], switchX[channel], 590);
}

void Amp3Component::processorUpdated()
{
    channelLamps.update();
}
