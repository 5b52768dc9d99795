/*
 * Builds the delay panel in its constructor, then keeps it in step with the module through two
 * hooks: resizeContent() for geometry and processorUpdated() for the sync mode. Most controls
 * reach their parameter through a binding, while the tap button has none and writes through
 * onTap(). The tap history is static, so it belongs to no single panel. The constructor leaves
 * both readouts of the shared place visible, and processorUpdated() then hides the one not in use.
 */
#include "ui/panels/DigitalDelayComponent.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr Zelvik::Model::Value model = Zelvik::Model::DigitalDelay;
constexpr int parameterCount = 14;
constexpr int delayTimeParameter = 1;
constexpr int bpmSyncParameter = 3;
constexpr int pingPongParameter = 10;
// Knobs bound in this order, the z-order of the controls.
constexpr std::array<int, DigitalDelayComponent::numKnobs> bindOrder{1, 0, 2, 3, 4, 5, 6, 7, 8};
// The tap button writes "Delay Time" over its whole range, 1 to 2000 ms.
constexpr double delayTimeMaxMs = 2000.0;
constexpr float syncDimmedAlpha = 0.4f;
constexpr int switchRowY = 450;
// The design size of the delay-time and tempo readouts and their text.
constexpr int readoutWidth = 60;
constexpr int readoutHeight = 22;
constexpr float readoutFontHeight = 15.0f;

// Scales the value to 21 equal slices and takes the slice it falls in: 0.5 gives 10.5, so index
// 10, "1/4". A value of 1.0 gives 21, one past the table, and the clamp brings it back to 20, "2
// D". Because of the clamp, divisionText() can index the table without a check of its own.
int divisionOf(double value)
{
    const int count = static_cast<int>(DigitalDelayComponent::noteDivisionLabels.size());
    return std::clamp(static_cast<int>(std::floor(value * count)), 0, count - 1);
}

} // namespace

// The three filter and modulation labels follow the processors' ranges as the module factory leaves them: 0.1 to
// 10 Hz, 20 to 400 Hz and 800 to 22000 Hz.
const std::array<PanelParts::KnobPlace, DigitalDelayComponent::numKnobs> DigitalDelayComponent::knobPlaces{{
    PanelParts::KnobPlace{6, PanelParts::twoThirds, 107, 143, 107, 80, 0, 100, 1, "%"},     // "Wet Level"
    PanelParts::KnobPlace{5, PanelParts::twoThirds, 214, 143, 214, 80, 0, 100, 1, "%"},     // "Dry Level"
    PanelParts::KnobPlace{4, PanelParts::twoThirds, 323, 143, 323, 80, 0, 100, 1, "%"},     // "Feedback"
    PanelParts::KnobPlace{1, PanelParts::twoThirds, 431, 143, 435, 220, 1, 2000, 0, "ms"},  // "Delay Time"
    PanelParts::KnobPlace{2, PanelParts::twoThirds, 431, 143, 435, 220, 0, 1, 0, ""},       // "Delay Tempo"
    PanelParts::KnobPlace{12, PanelParts::twoThirds, 104, 292, 104, 229, 0, 100, 1, "%"},   // "Modulation Depth"
    PanelParts::KnobPlace{11, PanelParts::twoThirds, 214, 292, 214, 229, 0.1, 10, 1, "Hz"}, // "Modulation Rate"
    PanelParts::KnobPlace{8, PanelParts::twoThirds, 324, 292, 324, 229, 20, 400, 0, "Hz"},  // "HPF Frequency"
    PanelParts::KnobPlace{9, PanelParts::twoThirds, 435, 292, 435, 229, 0.8, 22, 1, "KHz"}, // "LPF Frequency"
}};

// The order is part of the parameter's meaning, since an index here is computed from the stored
// value. Inserting or moving a name changes what existing values display.
const std::array<juce::String, 21> DigitalDelayComponent::noteDivisionLabels{
    "1/32 T", "1/32",  "1/32 D", "1/16 T", "1/16", "1/16 D", "1/8 T", "1/8", "1/8 D", "1/4 T", "1/4",
    "1/4 D",  "1/2 T", "1/2",    "1/2 D",  "1 T",  "1",      "1 D",   "2 T", "2",     "2 D"};

DigitalDelayComponent::DigitalDelayComponent(Vantor::juce_ext::AudioApplicationEditor* applicationEditor)
    : ZelvikModuleEditor(applicationEditor, parameterCount, &Vantor::FalseParameterBinder::getInstance()),
      knobs(PanelParts::makeKnobs<numKnobs>(model)),
      footswitch(getModelImage("ButtonFootswitch.png", model), false, {}),
      tapButton(getModelImage("ButtonFootswitch.png", model), false, {}),
      syncButton(getModelImage("ButtonSync.png", model), true, {}),
      pingPongButton(getModelImage("ButtonSync.png", model), true, {}),
      powerLamp(getModelImage("IndicatorPower.png", model), false, {}), valueLabels(PanelParts::makeLabels<numKnobs>())
{
    // The lamp is bound to the same parameter as the footswitch; disabled, it shows the state but
    // takes no clicks.
    powerLamp.setEnabled(false);
    footswitch.showPressedState = true;
    for (const int knob : bindOrder)
        PanelParts::bindKnob(*this, knobs[static_cast<std::size_t>(knob)], knobPlaces[static_cast<std::size_t>(knob)]);
    addButtonBinding(&powerLamp, 0, true, true);
    addButtonBinding(&syncButton, bpmSyncParameter, true, true);
    addButtonBinding(&pingPongButton, pingPongParameter, true, true);
    addButtonBinding(&footswitch, 0, true, true);
    // The bound buttons are added by their bindings, but the tap button has no binding and must be
    // added by hand.
    addAndMakeVisible(tapButton);
    // The division label is only added here and linked further down, because its row's mapper (0
    // to 1, no decimals) could print nothing but a bare 0 or 1.
    for (std::size_t i = 0; i < numKnobs; ++i)
        if (i != delayTempoKnob)
            PanelParts::linkLabel(*this, knobs[i], valueLabels[i], knobPlaces[i]);
        else
            addChildComponent(valueLabels[i]);

    // The division knob names its slice; typed text is matched against the names.
    KnobListeningValueLabel& tempoLabel = valueLabels[delayTempoKnob];
    FilmStripKnob& tempoKnob = knobs[delayTempoKnob];
    tempoKnob.setValueLabel(&tempoLabel, PanelParts::mapperOf(knobPlaces[delayTempoKnob]));
    tempoLabel.textFromValue = &divisionText;
    // The captured reference points into the panel's own knob array. valueLabels is declared after
    // knobs and so destroyed first, which means this function never outlives the knob it reads.
    tempoLabel.valueFromText = [&tempoKnob](const juce::String& text) {
        const juce::String wanted = text.trim();
        // Returns the middle of the slice, so that rounding cannot push the value into a
        // neighbour: "1/8" is index 7, giving 7.5 / 21 = 0.357, which divisionOf() turns back into
        // 7. Case and outer spaces are ignored.
        for (std::size_t i = 0; i < noteDivisionLabels.size(); ++i)
            if (noteDivisionLabels[i].equalsIgnoreCase(wanted))
                return (static_cast<double>(i) + 0.5) / static_cast<double>(noteDivisionLabels.size());
        return tempoKnob.getValue();
    };
    // The text functions were installed after the label was linked, so the text is rebuilt with
    // them here.
    tempoLabel.refreshText();

    for (const std::size_t shared : {delayTempoKnob, delayTimeKnob}) {
        valueLabels[shared].alwaysVisible = true;
        valueLabels[shared].setVisible(true);
        valueLabels[shared].setSize(readoutWidth, readoutHeight);
    }

    // The range is given in milliseconds, whereas onTap() writes the parameter as a fraction from
    // 0 to 1.
    MidiLearnTarget tapTarget;
    tapTarget.parameterIndex = delayTimeParameter;
    tapTarget.min = 1.0f;
    tapTarget.max = static_cast<float>(delayTimeMaxMs);
    tapTarget.tap = true;
    tapButton.setMidiLearnTarget(this, tapTarget, nullptr);
    tapButton.onClick = [this] { onTap(); };
    tapButton.setTitle("Tap Tempo");
    valueLabels[delayTimeKnob].setDescription("Delay Time Milliseconds");

    initialiseResizeHelper(PanelParts::designSize, PanelParts::designSize);
}

DigitalDelayComponent::~DigitalDelayComponent() = default;

Vantor::TapTempo& DigitalDelayComponent::tapTempo()
{
    // Created on the first call and kept until the process ends. Taps on two delay panels count as
    // one rhythm, and the value goes to the panel whose tap completes it.
    static Vantor::TapTempo shared(3, 3000, 2.0, 960.0);
    return shared;
}

void DigitalDelayComponent::clearTapHistory()
{
    // Assigns into the existing object, so references from tapTempo() stay valid. The arguments
    // must match those in tapTempo(), or taps would be judged by other rules after a clear.
    tapTempo() = Vantor::TapTempo(3, 3000, 2.0, 960.0);
}

juce::String DigitalDelayComponent::divisionText(double value)
{
    return noteDivisionLabels[static_cast<std::size_t>(divisionOf(value))];
}

void DigitalDelayComponent::onTap()
{
    Vantor::TapTempo& taps = tapTempo();
    // Too few or too widely spaced taps leave the parameter as it was; the tap itself is still
    // recorded.
    if (!taps.tapAt(tapClock()))
        return;
    // Taps at 0, 500 and 1000 ms average 500, which writes 0.25. An average of 3000 would give 1.5
    // and is held at 1.
    const float value = std::clamp(static_cast<float>(taps.getAverageInterval()) / 2000.0f, 0.0f, 1.0f);
    setParameterValue(delayTimeParameter, value, true);
}

void DigitalDelayComponent::paint(juce::Graphics& g)
{
    PanelParts::paintBackground(g, *this, model, backgroundCopy);
}

void DigitalDelayComponent::resizeContent()
{
    Vantor::juce_ext::ComponentResizeHelper& helper = *getComponentResizeHelper();
    for (std::size_t i = 0; i < numKnobs; ++i)
        PanelParts::placeKnob(helper, knobs[i], valueLabels[i], knobPlaces[i]);
    // The switches in one row below the name band, which sits below the knobs, as on the pedals.
    PanelParts::placeScaled(helper, footswitch, 0.5f, 266, switchRowY);
    PanelParts::placeScaled(helper, tapButton, 0.5f, 380, switchRowY);
    PanelParts::placeScaled(helper, syncButton, 0.5f, 450, switchRowY);
    PanelParts::placeScaled(helper, pingPongButton, 0.5f, 96, switchRowY);
    PanelParts::placeScaled(helper, powerLamp, 0.5f, 266, 323);
    // The two readouts grow with the panel like the captions drawn round them.
    const float scale = static_cast<float>(helper.getScaleFactor());
    // placeKnob() has already centred these two labels, but setSize() keeps the top left corner
    // and so moves the centre. They are therefore centred again once the new size is set; at scale
    // 2 a readout measures 120 x 44.
    for (const std::size_t shared : {delayTempoKnob, delayTimeKnob}) {
        KnobListeningValueLabel& readout = valueLabels[shared];
        readout.setSize(juce::roundToInt(readoutWidth * scale), juce::roundToInt(readoutHeight * scale));
        helper.setScaledFont(readout, readoutFontHeight);
        helper.setScaledCentrePosition(readout, knobPlaces[shared].labelX, knobPlaces[shared].labelY);
    }
}

void DigitalDelayComponent::processorUpdated()
{
    const bool sync = getParameterValue(bpmSyncParameter) >= 0.5f;
    // Both knobs are centred at 431, 143 and both labels at 435, 220, so the four calls must stay
    // complementary or the controls would overlap.
    knobs[delayTimeKnob].setVisible(!sync);
    valueLabels[delayTimeKnob].setVisible(!sync);
    knobs[delayTempoKnob].setVisible(sync);
    valueLabels[delayTempoKnob].setVisible(sync);
    valueLabels[sync ? delayTempoKnob : delayTimeKnob].refreshText();
    // A tap writes "Delay Time", whose knob is hidden in sync mode, so the button is blocked along
    // with it.
    tapButton.setEnabled(!sync);
    tapButton.setAlpha(sync ? syncDimmedAlpha : 1.0f);
}
