/*
 * Builds the panel of one amp model, binds its controls to parameters and places them on a 1600 x
 * 900 design. The constructor sets up children, bindings and value labels, and resizeContent
 * scales and positions them through the resize helper. Clicks on the input areas and channel
 * indicators write fixed parameter values in buttonClicked, and processorUpdated shows the input
 * indicator that fits the current value. The knobs, their parameter indices, their labels and the
 * label positions are matched by array order, so a change to one list needs the same change in the
 * others.
 */
#include "ui/panels/Amp1Component.h"

#include "product/Model.h"
#include "ui/toolkit/ZelvikImages.h"

namespace {

constexpr auto model = Zelvik::Model::Amp1;

// Ties each picture name to this model, so that the constructor and paint give file names only.
juce::Image art(const char* fileName)
{
    return getModelImage(fileName, model);
}

/** Knob values read as 0.0 to 10.0, one decimal, no unit. */
Vantor::ParameterTextToValueMapper<double> zeroToTen()
{
    return Vantor::ParameterTextToValueMapper<double>(0.0, 10.0, 0, 1, Vantor::String(""));
}

} // namespace

// Each label starts without a knob and gets one through setValueLabel near the end, once the knobs
// are bound.
Amp1Component::Amp1Component(Vantor::juce_ext::AudioApplicationEditor* applicationEditor)
    : ZelvikModuleEditor(applicationEditor, parameterCount, &Vantor::FalseParameterBinder::getInstance()),
      channelSwitch(art("ButtonChannel.png"), false, {}), brightSwitch(art("ButtonBright.png"), false, {}),
      crunchSwitch(art("ButtonCrunch.png"), false, {}), rhythmPreGain(art("RhythmPreGain.png"), 111, false, {}),
      leadPreGain(art("LeadPreGain.png"), 111, false, {}), low(art("Low.png"), 111, false, {}),
      mid(art("Mid.png"), 111, false, {}), high(art("High.png"), 111, false, {}),
      rhythmPostGain(art("RhythmPostGain.png"), 111, false, {}), leadPostGain(art("LeadPostGain.png"), 111, false, {}),
      presence(art("Presence.png"), 111, false, {}), resonance(art("Resonance.png"), 111, false, {}),
      rhythmIndicator(art("IndicatorRhythm.png"), false, {}), leadIndicator(art("IndicatorLead.png"), true, {}),
      powerSwitch(art("ButtonPower.png"), true, {}), powerIndicator(art("IndicatorPower.png"), false, {}),
      labels{KnobListeningValueLabel(nullptr), KnobListeningValueLabel(nullptr), KnobListeningValueLabel(nullptr),
             KnobListeningValueLabel(nullptr), KnobListeningValueLabel(nullptr), KnobListeningValueLabel(nullptr),
             KnobListeningValueLabel(nullptr), KnobListeningValueLabel(nullptr), KnobListeningValueLabel(nullptr)}
{
    const juce::Image input = art("IndicatorInput.png");
    for (juce::ImageComponent* indicator : {&lowInputIndicator, &highInputIndicator}) {
        indicator->setImage(input);
        // Drawn at 70 % of the picture's size, with fractions cut off: a width of 45 gives 31.
        indicator->setSize(static_cast<int>(input.getWidth() * 0.7), static_cast<int>(input.getHeight() * 0.7));
        indicator->setInterceptsMouseClicks(false, true);
        // Added without being shown, since processorUpdated decides which of the two is visible.
        addChildComponent(indicator);
    }
    for (juce::TextButton* area : {&lowGainInput, &highGainInput}) {
        // Full transparency hides the button but does not stop it from taking clicks, which
        // setVisible(false) would.
        area->setAlpha(0.0f);
        area->setSize(32, 32);
        area->addListener(this);
        addAndMakeVisible(area);
    }

    // The indicators select a fixed channel; learning binds a control that always selects it.
    MidiLearnTarget rhythm;
    rhythm.parameterIndex = channelIndex;
    // With min equal to max, any controller value maps to the same channel: 0 here, and 1 for the
    // lead copy below.
    rhythm.min = rhythm.max = 0.0f;
    rhythmIndicator.setMidiLearnTarget(this, rhythm, nullptr);
    MidiLearnTarget lead = rhythm;
    lead.min = lead.max = 1.0f;
    leadIndicator.setMidiLearnTarget(this, lead, nullptr);

    powerIndicator.setInterceptsMouseClicks(false, false);
    // Lit from the start and without a notification, as the indicator has no parameter behind it.
    powerIndicator.setToggleState(true, juce::dontSendNotification);
    addAndMakeVisible(powerIndicator);
    addAndMakeVisible(powerSwitch);
    powerSwitch.onClick = [this] { resetToDefaults(false); };

    // The indicators are bound without a learn target of the base's, so they keep their fixed ones.
    addButtonBinding(&rhythmIndicator, channelIndex, true, false);
    addButtonBinding(&leadIndicator, channelIndex, true, false);
    // The third control on the channel parameter. The switch and the two indicators therefore stay
    // in step through that one value.
    addButtonBinding(&channelSwitch, channelIndex, true, true);
    addButtonBinding(&brightSwitch, 4, true, true);
    addButtonBinding(&crunchSwitch, 5, true, true);

    FilmStripKnob* const knobs[] = {&rhythmPreGain,  &leadPreGain,  &low,      &mid,      &high,
                                    &rhythmPostGain, &leadPostGain, &presence, &resonance};
    // Entry i belongs to knobs[i], so rhythmPreGain gets 3 and leadPreGain gets 6. The gap is
    // filled by 4 and 5, which are bound to the bright and crunch switches above.
    const int knobIndices[] = {3, 6, 7, 8, 9, 10, 11, 12, 13};
    for (int i = 0; i < 9; ++i)
        addSliderBinding(knobs[i], knobIndices[i], true, true);
    for (int i = 0; i < 9; ++i) {
        // Added hidden; the knob it is attached to on the next line gets it as its value display.
        addChildComponent(labels[i]);
        knobs[i]->setValueLabel(&labels[i], zeroToTen());
    }

    // The input areas show no text, so the titles give accessibility clients something to
    // announce.
    lowGainInput.setTitle("Low Gain Input");
    highGainInput.setTitle("High Gain Input");

    initialiseResizeHelper(1600, 900);
}

Amp1Component::~Amp1Component() = default;

void Amp1Component::paint(juce::Graphics& g)
{
    const juce::Rectangle<float> area = getLocalBounds().toFloat();
    // The background must come first, because the fade is drawn over the same area.
    drawAtDisplaySize(g, backgroundCopy, art("Background.png"), area, juce::RectanglePlacement::stretchToFit);
    drawAtDisplaySize(g, fadeCopy, getCommonsImage("BackgroundFade.png"), area, juce::RectanglePlacement::stretchToFit);
}

void Amp1Component::resizeContent()
{
    // A resize can arrive before a helper exists, and then there is nothing to place the children
    // with.
    Vantor::juce_ext::ComponentResizeHelper* helper = getComponentResizeHelper();
    if (helper == nullptr)
        return;

    // One control with its scale and its centre, the centre being given in the coordinates of the
    // 1600 x 900 design.
    struct Placement
    {
        juce::Component* control;
        float scale;
        int x;
        int y;
    };
    constexpr float knobScale = 2.0f / 3.0f;
    const Placement strips[] = {
        {&channelSwitch, 0.75f, 313, 587},
        {&brightSwitch, 0.75f, 472, 587},
        {&crunchSwitch, 0.75f, 472, 614},
        {&rhythmPreGain, knobScale, 412, 602},
        {&leadPreGain, knobScale, 584, 602},
        {&low, knobScale, 669, 602},
        {&mid, knobScale, 755, 602},
        {&high, knobScale, 841, 602},
        {&rhythmPostGain, knobScale, 926, 602},
        {&leadPostGain, knobScale, 1011, 602},
        {&resonance, knobScale, 1096, 602},
        {&presence, knobScale, 1182, 602},
        {&rhythmIndicator, 0.4f, 364, 574},
        {&leadIndicator, 0.4f, 533, 574},
        {&powerSwitch, 0.5f, 1384, 602},
        {&powerIndicator, 0.4f, 1300, 574},
    };
    // All scales are set before any control is placed. The artwork is larger than the controls
    // should appear, so each factor is below 1.
    for (const Placement& strip : strips)
        strip.control->setTransform(juce::AffineTransform::scale(strip.scale));
    for (const Placement& strip : strips)
        helper->setChildCentrePosition(*strip.control, strip.x, strip.y);
    // The input areas and indicators already got their sizes in the constructor, so they are
    // placed without a transform.
    helper->setChildCentrePosition(highGainInput, 216, 602);
    helper->setChildCentrePosition(lowGainInput, 272, 602);
    helper->setChildPosition(highInputIndicator, 98, 558);
    helper->setChildPosition(lowInputIndicator, 155, 558);

    // Follows the order of the knobs array, not the order from left to right. The last two entries
    // are presence at 1182 and resonance at 1096, so sorting them would swap the two labels.
    const int labelCentresX[] = {412, 584, 669, 755, 841, 926, 1011, 1182, 1096};
    for (int i = 0; i < 9; ++i)
        helper->setScaledCentrePosition(labels[i], labelCentresX[i], 546);
}

void Amp1Component::processorUpdated()
{
    // Splits the value at the middle: 0.49 shows the low indicator, while 0.5 and above show the
    // high one. One of the two is visible after each update.
    const bool lowSelected = getParameterValue(inputModeIndex) < 0.5f;
    lowInputIndicator.setVisible(lowSelected);
    highInputIndicator.setVisible(!lowSelected);
}

// Handles the buttons that select a fixed value. Input clicks set only the parameter, and the
// indicators follow in processorUpdated. Each indicator writes its own channel however often it is
// pressed, where a plain toggle would switch back. Any other button must reach the base class, or
// its binding would miss the click.
void Amp1Component::buttonClicked(juce::Button* button)
{
    if (button == &lowGainInput)
        setParameterValue(inputModeIndex, 0.0f, true);
    else if (button == &highGainInput)
        setParameterValue(inputModeIndex, 1.0f, true);
    else if (button == &rhythmIndicator)
        setParameterValue(channelIndex, 0.0f, true);
    else if (button == &leadIndicator)
        setParameterValue(channelIndex, 1.0f, true);
    else
        ZelvikModuleEditor::buttonClicked(button);
}
