/*
 * Sets up a three-knob pedal from one table: the constructor hands it to wirePedal() for bindings
 * and labels, and resizeContent() hands it to layOutPedal() for positions. Both match knob, label
 * and row by index.
 */
#include "ui/panels/OstrovelComponent.h"

namespace {
constexpr Zelvik::Model::Value model = Zelvik::Model::Ostrovel;
// Knobs bound in parameter order.
constexpr std::array<int, OstrovelComponent::numKnobs> bindOrder{0, 1, 2};
} // namespace

// Two knobs share the upper line and the third sits below, about midway between them. Together
// with parameter 0 for the footswitch and lamp, the rows cover all four parameters. Labels read 0
// to 10 with one decimal, so a stored 0.75 shows as 7.5.
const std::array<PanelParts::KnobPlace, OstrovelComponent::numKnobs> OstrovelComponent::knobPlaces{{
    PanelParts::KnobPlace{1, PanelParts::twoThirds, 204, 132, 204, 69, 0, 10, 1, ""},
    PanelParts::KnobPlace{3, PanelParts::twoThirds, 328, 132, 328, 69, 0, 10, 1, ""},
    PanelParts::KnobPlace{2, PanelParts::twoThirds, 267, 229, 267, 166, 0, 10, 1, ""},
}};

OstrovelComponent::OstrovelComponent(Vantor::juce_ext::AudioApplicationEditor* applicationEditor)
    : ZelvikModuleEditor(applicationEditor, 4, &Vantor::FalseParameterBinder::getInstance()),
      knobs(PanelParts::makeKnobs<numKnobs>(model)),
      footswitch(getModelImage("ButtonFootswitch.png", model), false, {}),
      powerLamp(getModelImage("IndicatorPower.png", model), false, {}), valueLabels(PanelParts::makeLabels<numKnobs>())
{
    PanelParts::wirePedal(*this, knobs, footswitch, powerLamp, valueLabels, knobPlaces, bindOrder);
    initialiseResizeHelper(PanelParts::designSize, PanelParts::designSize);
}

OstrovelComponent::~OstrovelComponent() = default;

void OstrovelComponent::paint(juce::Graphics& g)
{
    PanelParts::paintBackground(g, *this, model, backgroundCopy);
}

void OstrovelComponent::resizeContent()
{
    PanelParts::layOutPedal(*getComponentResizeHelper(), knobs, footswitch, powerLamp, valueLabels, knobPlaces,
                            buttonPlaces);
}
