/*
 * Describes a compressor pedal as one table of knobs and leaves the work to the shared PanelParts
 * helpers, which wire, paint and lay out the controls from it. The constructor wires first and
 * then sets up the square design space. Array position links knob, label and table row, while
 * bindOrder holds positions in that table.
 */
#include "ui/panels/BasicCompressorComponent.h"

namespace {
constexpr Zelvik::Model::Value model = Zelvik::Model::BasicCompressor;
// Knobs bound in parameter order.
constexpr std::array<int, BasicCompressorComponent::numKnobs> bindOrder{0, 1, 3, 4, 2};
} // namespace

// A row holds parameter, scale, knob centre, label centre, then the label's minimum, maximum,
// decimals and unit. The third row has parameter 5, so bindOrder puts position 2 last and binds
// parameters 1 to 5 in rising order.
const std::array<PanelParts::KnobPlace, BasicCompressorComponent::numKnobs> BasicCompressorComponent::knobPlaces{{
    PanelParts::KnobPlace{1, PanelParts::twoThirds, 201, 121, 201, 58, -48, 6, 1, "dB"},
    PanelParts::KnobPlace{2, PanelParts::twoThirds, 332, 121, 332, 58, 1, 4, 1, ": 1"},
    PanelParts::KnobPlace{5, 0.5f, 266, 176, 266, 116, -18, 18, 1, "dB"},
    PanelParts::KnobPlace{3, PanelParts::twoThirds, 201, 232, 201, 169, 1, 20, 0, "ms"},
    PanelParts::KnobPlace{4, PanelParts::twoThirds, 332, 232, 332, 169, 50, 500, 0, "ms"},
}};

BasicCompressorComponent::BasicCompressorComponent(Vantor::juce_ext::AudioApplicationEditor* applicationEditor)
    : ZelvikModuleEditor(applicationEditor, 6, &Vantor::FalseParameterBinder::getInstance()),
      knobs(PanelParts::makeKnobs<numKnobs>(model)),
      footswitch(getModelImage("ButtonFootswitch.png", model), false, {}),
      powerLamp(getModelImage("IndicatorPower.png", model), false, {}), valueLabels(PanelParts::makeLabels<numKnobs>())
{
    PanelParts::wirePedal(*this, knobs, footswitch, powerLamp, valueLabels, knobPlaces, bindOrder);
    initialiseResizeHelper(PanelParts::designSize, PanelParts::designSize);
}

BasicCompressorComponent::~BasicCompressorComponent() = default;

void BasicCompressorComponent::paint(juce::Graphics& g)
{
    PanelParts::paintBackground(g, *this, model, backgroundCopy);
}

void BasicCompressorComponent::resizeContent()
{
    PanelParts::layOutPedal(*getComponentResizeHelper(), knobs, footswitch, powerLamp, valueLabels, knobPlaces,
                            buttonPlaces);
}
