#include "ui/panels/DigitalReverbComponent.h"

namespace {
constexpr Zelvik::Model::Value model = Zelvik::Model::DigitalReverb;
// Knobs bound in this order, the z-order of the controls.
constexpr std::array<int, DigitalReverbComponent::numKnobs> bindOrder{0, 1, 2, 3, 4, 5, 6, 7};
} // namespace

// Pre delay and time read as percentages of their travel; the modulation rate follows the reverb core's 0 to 5 Hz.
const std::array<PanelParts::KnobPlace, DigitalReverbComponent::numKnobs> DigitalReverbComponent::knobPlaces{{
    PanelParts::KnobPlace{3, PanelParts::twoThirds, 214, 143, 214, 80, 0, 100, 1, "%"},      // "Dry Level"
    PanelParts::KnobPlace{4, PanelParts::twoThirds, 107, 143, 107, 80, 0, 100, 1, "%"},      // "Wet Level"
    PanelParts::KnobPlace{5, PanelParts::twoThirds, 323, 143, 323, 80, 0, 100, 1, "%"},      // "Pre Delay"
    PanelParts::KnobPlace{9, PanelParts::twoThirds, 431, 143, 431, 80, 0, 100, 1, "%"},      // "Time"
    PanelParts::KnobPlace{10, PanelParts::twoThirds, 107, 249, 107, 186, 0, 100, 1, "%"},    // "Modulation Depth"
    PanelParts::KnobPlace{11, PanelParts::twoThirds, 214, 249, 214, 186, 0, 5, 1, "Hz"},     // "Modulation Rate"
    PanelParts::KnobPlace{12, PanelParts::twoThirds, 324, 249, 324, 186, 10, 1000, 0, "Hz"}, // "HPF Frequency"
    PanelParts::KnobPlace{13, PanelParts::twoThirds, 435, 249, 434, 186, 0.1, 22, 1, "KHz"}, // "LPF Frequency"
}};

DigitalReverbComponent::DigitalReverbComponent(Vantor::juce_ext::AudioApplicationEditor* applicationEditor)
    : ZelvikModuleEditor(applicationEditor, 15, &Vantor::FalseParameterBinder::getInstance()),
      knobs(PanelParts::makeKnobs<numKnobs>(model)),
      footswitch(getModelImage("ButtonFootswitch.png", model), false, {}),
      powerLamp(getModelImage("IndicatorPower.png", model), false, {}), valueLabels(PanelParts::makeLabels<numKnobs>())
{
    PanelParts::wirePedal(*this, knobs, footswitch, powerLamp, valueLabels, knobPlaces, bindOrder);
    initialiseResizeHelper(PanelParts::designSize, PanelParts::designSize);
}

DigitalReverbComponent::~DigitalReverbComponent() = default;

void DigitalReverbComponent::paint(juce::Graphics& g)
{
    PanelParts::paintBackground(g, *this, model, backgroundCopy);
}

void DigitalReverbComponent::resizeContent()
{
    PanelParts::layOutPedal(*getComponentResizeHelper(), knobs, footswitch, powerLamp, valueLabels, knobPlaces,
                            buttonPlaces);
}
