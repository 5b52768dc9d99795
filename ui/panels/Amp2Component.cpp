/*
 * Joins pictures, design coordinates and parameter numbers to the controls of one amplifier panel.
 * The constructor creates the controls, binds knobs and switches through the base, gives each knob
 * a label and sets up the resize helper last; resizeContent places the controls and does nothing
 * while there is no helper. The position in the knob array is the shared key: it picks the
 * picture, the parameter, the centre and the label, so a reordering must touch all of them. The
 * channel indicators have no binding here and follow channelLamps, which processorUpdated drives.
 */
#include "ui/panels/Amp2Component.h"

#include "product/Model.h"
#include "ui/toolkit/ZelvikImages.h"

namespace {

constexpr auto model = Zelvik::Model::Amp2;

juce::Image art(const juce::String& fileName)
{
    return getModelImage(fileName, model);
}

FilmStripKnob knob(const char* fileName)
{
    return FilmStripKnob(art(fileName), 111, false, {});
}

// Knob centres in member order (parameters 2 to 16); each label sits 54 units above its knob.
constexpr juce::Point<int> knobCentres[Amp2Component::knobCount] = {
    {1198, 591}, {1128, 591}, {1058, 591}, {1268, 591},             // Clean
    {897, 630},  {756, 630},  {685, 630},  {615, 630},  {826, 630}, // Crunch
    {897, 550},  {756, 550},  {685, 550},  {615, 550},  {826, 550}, // Ultra
    {501, 591},                                                     // master
};

// In channel order, so that entry i belongs to indicators[i].
constexpr juce::Point<int> indicatorCentres[3] = {{1306, 570}, {937, 611}, {937, 528}};

} // namespace

// The array elements are built in place from the returned temporaries, which matters because JUCE
// components cannot be copied. channelLamps is declared last in the class, so the indicators it is
// given pointers to already exist here and are still there when it is destroyed.
Amp2Component::Amp2Component(Vantor::juce_ext::AudioApplicationEditor* applicationEditor)
    : ZelvikModuleEditor(applicationEditor, parameterCount, &Vantor::FalseParameterBinder::getInstance()),
      knobs{knob("CleanBass.png"),    knob("CleanMid.png"),    knob("CleanTreble.png"), knob("CleanVolume.png"),
            knob("CrunchGain.png"),   knob("CrunchBass.png"),  knob("CrunchMid.png"),   knob("CrunchTreble.png"),
            knob("CrunchVolume.png"), knob("UltraGain.png"),   knob("UltraBass.png"),   knob("UltraMid.png"),
            knob("UltraTreble.png"),  knob("UltraVolume.png"), knob("Master.png")},
      channelSwitch(art("ButtonChannel.png"), 3, true, {}), dampingSwitch(art("ButtonDamping.png"), 3, false, {}),
      indicators{FilmStripToggleButton(art("IndicatorClean.png"), true, {}),
                 FilmStripToggleButton(art("IndicatorCrunch.png"), true, {}),
                 FilmStripToggleButton(art("IndicatorUltra.png"), true, {})},
      powerButton(art("ButtonPower.png"), false, {}), powerLamp(art("PowerLED.png"), false, {}),
      labels{KnobListeningValueLabel(nullptr), KnobListeningValueLabel(nullptr), KnobListeningValueLabel(nullptr),
             KnobListeningValueLabel(nullptr), KnobListeningValueLabel(nullptr), KnobListeningValueLabel(nullptr),
             KnobListeningValueLabel(nullptr), KnobListeningValueLabel(nullptr), KnobListeningValueLabel(nullptr),
             KnobListeningValueLabel(nullptr), KnobListeningValueLabel(nullptr), KnobListeningValueLabel(nullptr),
             KnobListeningValueLabel(nullptr), KnobListeningValueLabel(nullptr), KnobListeningValueLabel(nullptr)},
      channelLamps(*this, {&indicators[0], &indicators[1], &indicators[2]}, false)
{
    // The lamp lets clicks pass through, and its state is set once here without notifying
    // listeners.
    powerLamp.setInterceptsMouseClicks(false, false);
    powerLamp.setToggleState(true, juce::dontSendNotification);
    addAndMakeVisible(powerLamp);
    addAndMakeVisible(powerButton);
    powerButton.onClick = [this] { resetToDefaults(false); };

    // Parameters follow the array: knobs[0] is bound to 2 and knobs[14], the master, to 16, so the
    // damping switch continues at 17.
    for (int i = 0; i < knobCount; ++i)
        addSliderBinding(&knobs[i], 2 + i, true, true);
    addSliderBinding(&dampingSwitch, 17, true, true);
    // The switch takes its index from ChannelLamps, which keeps the switch and the indicators on
    // the same parameter.
    addSliderBinding(&channelSwitch, ChannelLamps::channelIndex, true, true);

    for (FilmStripToggleButton& indicator : indicators)
        addAndMakeVisible(indicator);

    // Labels are added as children without being made visible. The mapper gives a range of 0 to 10
    // with one decimal and no unit.
    for (int i = 0; i < knobCount; ++i) {
        addChildComponent(labels[i]);
        knobs[i].setValueLabel(&labels[i],
                               Vantor::ParameterTextToValueMapper<double>(0.0, 10.0, 0, 1, Vantor::String("")));
    }

    initialiseResizeHelper(1600, 900);
}

Amp2Component::~Amp2Component() = default;

void Amp2Component::paint(juce::Graphics& g)
{
    const juce::Rectangle<float> area = getLocalBounds().toFloat();
    drawAtDisplaySize(g, backgroundCopy, art("Background.png"), area, juce::RectanglePlacement::stretchToFit);
    drawAtDisplaySize(g, fadeCopy, getCommonsImage("BackgroundFade.png"), area, juce::RectanglePlacement::stretchToFit);
}

void Amp2Component::resizeContent()
{
    Vantor::juce_ext::ComponentResizeHelper* helper = getComponentResizeHelper();
    if (helper == nullptr)
        return;

    // A JUCE scale transform acts about the parent's origin, so it shifts a control as well as
    // shrinking it. The transforms are therefore in place before the centres are set.
    const auto scale = [](float s) { return juce::AffineTransform::scale(s); };
    powerButton.setTransform(scale(0.4f));
    powerLamp.setTransform(scale(0.4f));
    for (FilmStripKnob& control : knobs)
        control.setTransform(scale(0.45f));
    channelSwitch.setTransform(scale(0.4f));
    dampingSwitch.setTransform(scale(0.4f));
    for (FilmStripToggleButton& indicator : indicators)
        indicator.setTransform(scale(0.5f));

    helper->setChildCentrePosition(powerButton, 152, 591);
    helper->setChildCentrePosition(powerLamp, 202, 591);
    // Knob and label share one table entry. As y grows downwards, the label of the first knob at
    // (1198, 591) goes to (1198, 537).
    for (int i = 0; i < knobCount; ++i) {
        helper->setChildCentrePosition(knobs[i], knobCentres[i].x, knobCentres[i].y);
        helper->setScaledCentrePosition(labels[i], knobCentres[i].x, knobCentres[i].y - 54);
    }
    helper->setChildCentrePosition(channelSwitch, 1418, 591);
    helper->setChildCentrePosition(dampingSwitch, 404, 591);
    for (int channel = 0; channel < 3; ++channel)
        helper->setChildCentrePosition(indicators[channel], indicatorCentres[channel].x, indicatorCentres[channel].y);
}

void Amp2Component::processorUpdated()
{
    channelLamps.update();
}
