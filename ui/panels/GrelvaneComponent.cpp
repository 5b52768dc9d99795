/*
 * Describes a four-knob pedal as a table and leaves wiring, layout and drawing to the shared
 * PanelParts helpers. The constructor wires the controls once, and resizeContent() places them
 * again from the same table on each layout.
 */
#include "ui/panels/GrelvaneComponent.h"

namespace {
constexpr Zelvik::Model::Value model = Zelvik::Model::Grelvane;
// Knobs bound in parameter order.
constexpr std::array<int, GrelvaneComponent::numKnobs> bindOrder{0, 1, 2, 3};
} // namespace

// The row number is also the index of the knob and its label, and bindOrder refers to it.
// Parameter 2 has no row, so no knob here writes it. Each label is centred 63 design pixels above
// its knob, as in 120 - 57.
const std::array<PanelParts::KnobPlace, GrelvaneComponent::numKnobs> GrelvaneComponent::knobPlaces{{
    PanelParts::KnobPlace{1, PanelParts::twoThirds, 333, 120, 333, 57, 0, 10, 1, ""},
    PanelParts::KnobPlace{3, PanelParts::twoThirds, 201, 120, 201, 57, 0, 10, 1, ""},
    PanelParts::KnobPlace{4, PanelParts::twoThirds, 201, 231, 201, 168, 0, 10, 1, ""},
    PanelParts::KnobPlace{5, PanelParts::twoThirds, 333, 231, 333, 168, 0, 10, 1, ""},
}};

GrelvaneComponent::GrelvaneComponent(Vantor::juce_ext::AudioApplicationEditor* applicationEditor)
    : ZelvikModuleEditor(applicationEditor, 6, &Vantor::FalseParameterBinder::getInstance()),
      knobs(PanelParts::makeKnobs<numKnobs>(model)),
      footswitch(getModelImage("ButtonFootswitch.png", model), false, {}),
      powerLamp(getModelImage("IndicatorPower.png", model), false, {}), valueLabels(PanelParts::makeLabels<numKnobs>())
{
    PanelParts::wirePedal(*this, knobs, footswitch, powerLamp, valueLabels, knobPlaces, bindOrder);
    // resizeContent() dereferences the resize helper, so it must exist before the first layout.
    initialiseResizeHelper(PanelParts::designSize, PanelParts::designSize);
}

GrelvaneComponent::~GrelvaneComponent() = default;

void GrelvaneComponent::paint(juce::Graphics& g)
{
    PanelParts::paintBackground(g, *this, model, backgroundCopy);
}

void GrelvaneComponent::resizeContent()
{
    PanelParts::layOutPedal(*getComponentResizeHelper(), knobs, footswitch, powerLamp, valueLabels, knobPlaces,
                            buttonPlaces);
}
