/*
 * Builds an equaliser pedal panel from tables that run in parallel by knob index, so one index
 * picks a knob's picture, its place row and its value label. The constructor creates the controls,
 * has PanelParts wire them to the place table, and then sets up the resize helper. Layout reads
 * the same place table again, so a change to a row reaches both wiring and layout.
 */
#include "ui/panels/ParametricEqComponent.h"

namespace {
constexpr Zelvik::Model::Value model = Zelvik::Model::ParametricEq;
// Knobs bound in this order, the z-order of the controls.
constexpr std::array<int, ParametricEqComponent::numKnobs> bindOrder{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
// The position is the knob index: entry 12 is the picture of place row 12, "HSF Freq". A list that
// is too short still compiles and leaves null pointers at its end.
constexpr std::array<const char*, ParametricEqComponent::numKnobs> knobStrips{
    "KnobRed.png",    "KnobCyan.png",   "KnobCyan.png",   "KnobViolet.png", "KnobViolet.png",
    "KnobViolet.png", "KnobViolet.png", "KnobViolet.png", "KnobViolet.png", "KnobViolet.png",
    "KnobViolet.png", "KnobViolet.png", "KnobCyan.png",   "KnobCyan.png",   "KnobRed.png"};
} // namespace

// Knob i takes parameter i + 1, and its label centre lies 64 units above its own, as in 142 - 64 =
// 78. The limits are in the row's own unit: Peak 2 Freq runs from 1 to 10 KHz, not from 1000 to
// 10000.
const std::array<PanelParts::KnobPlace, ParametricEqComponent::numKnobs> ParametricEqComponent::knobPlaces{{
    PanelParts::KnobPlace{1, 0.75f, 73, 142, 73, 78, 10, 400, 0, "Hz"},                   // "HPF Freq"
    PanelParts::KnobPlace{2, 0.75f, 73, 246, 73, 182, 40, 1000, 0, "Hz"},                 // "LSF Freq"
    PanelParts::KnobPlace{3, 0.8f, 73, 350, 73, 286, -18, 18, 1, "dB"},                   // "LSF Gain"
    PanelParts::KnobPlace{4, 0.75f, 170, 142, 170, 78, 40, 4000, 0, "Hz"},                // "Peak 1 Freq"
    PanelParts::KnobPlace{5, 0.8f, 170, 350, 170, 286, -18, 18, 1, "dB"},                 // "Peak 1 Gain"
    PanelParts::KnobPlace{6, PanelParts::twoThirds, 170, 246, 170, 182, 0.1, 20, 1, ""},  // "Peak 1 Q"
    PanelParts::KnobPlace{7, 0.75f, 266, 142, 266, 78, 1, 10, 2, "KHz"},                  // "Peak 2 Freq"
    PanelParts::KnobPlace{8, 0.8f, 266, 350, 266, 286, -18, 18, 1, "dB"},                 // "Peak 2 Gain"
    PanelParts::KnobPlace{9, PanelParts::twoThirds, 266, 246, 266, 182, 0.1, 20, 1, ""},  // "Peak 2 Q"
    PanelParts::KnobPlace{10, 0.75f, 363, 142, 363, 78, 4, 22, 2, "KHz"},                 // "Peak 3 Freq"
    PanelParts::KnobPlace{11, 0.8f, 363, 350, 363, 286, -18, 18, 1, "dB"},                // "Peak 3 Gain"
    PanelParts::KnobPlace{12, PanelParts::twoThirds, 363, 246, 363, 182, 0.1, 20, 1, ""}, // "Peak 3 Q"
    PanelParts::KnobPlace{13, 0.75f, 460, 246, 460, 182, 0.8, 22, 1, "KHz"},              // "HSF Freq"
    PanelParts::KnobPlace{14, 0.8f, 460, 350, 460, 286, -18, 18, 1, "dB"},                // "HSF Gain"
    PanelParts::KnobPlace{15, 0.75f, 460, 142, 460, 78, 2, 22, 1, "KHz"},                 // "LPF Freq"
}};

ParametricEqComponent::ParametricEqComponent(Vantor::juce_ext::AudioApplicationEditor* applicationEditor)
    : ZelvikModuleEditor(applicationEditor, 17, &Vantor::FalseParameterBinder::getInstance()),
      knobs(PanelParts::makeKnobs<numKnobs>(model, knobStrips)),
      footswitch(getModelImage("ButtonFootswitch.png", model), false, {}),
      powerLamp(getModelImage("IndicatorPower.png", model), false, {}), valueLabels(PanelParts::makeLabels<numKnobs>())
{
    // Wiring takes references to all four groups of controls, so it runs in the body, after the
    // member initialisers have built them.
    PanelParts::wirePedal(*this, knobs, footswitch, powerLamp, valueLabels, knobPlaces, bindOrder);
    initialiseResizeHelper(PanelParts::designSize, PanelParts::designSize);
}

ParametricEqComponent::~ParametricEqComponent() = default;

void ParametricEqComponent::paint(juce::Graphics& g)
{
    PanelParts::paintBackground(g, *this, model, backgroundCopy);
}

void ParametricEqComponent::resizeContent()
{
    // The helper is dereferenced here, so the constructor's initialiseResizeHelper() call has to
    // come before the first layout.
    PanelParts::layOutPedal(*getComponentResizeHelper(), knobs, footswitch, powerLamp, valueLabels, knobPlaces,
                            buttonPlaces);
}
