/*
 * Carries out the steps the panels have in common, each driven by a KnobPlace row, so that
 * binding, label text and position of a knob come from the same data.
 */
#include "ui/panels/PanelParts.h"

namespace PanelParts {

Vantor::ParameterTextToValueMapper<double> mapperOf(const KnobPlace& place)
{
    // For a row from 0.8 to 22 KHz, a value of 0.5 reads 0.8 + 0.5 x 21.2 = 11.4.
    return Vantor::ParameterTextToValueMapper<double>(place.minimum, place.maximum, 0, place.decimals,
                                                      Vantor::String(place.unit));
}

void bindKnob(ZelvikModuleEditor& panel, FilmStripKnob& knob, const KnobPlace& place)
{
    panel.addSliderBinding(&knob, place.parameter, true, true);
}

void linkLabel(ZelvikModuleEditor& panel, FilmStripKnob& knob, KnobListeningValueLabel& label, const KnobPlace& place)
{
    panel.addChildComponent(label);
    knob.setValueLabel(&label, mapperOf(place));
}

void placeScaled(Vantor::juce_ext::ComponentResizeHelper& helper, juce::Component& control, float scale, int x, int y)
{
    // setTransform() replaces the previous transform instead of multiplying it, so repeated
    // layouts do not shrink the control further.
    control.setTransform(juce::AffineTransform::scale(scale));
    helper.setChildCentrePosition(control, x, y);
}

void placeKnob(Vantor::juce_ext::ComponentResizeHelper& helper, FilmStripKnob& knob, KnobListeningValueLabel& label,
               const KnobPlace& place)
{
    placeScaled(helper, knob, place.scale, place.x, place.y);
    // Just the knob gets the row's scale; the label is positioned without a transform.
    helper.setScaledCentrePosition(label, place.labelX, place.labelY);
}

void paintBackground(juce::Graphics& g, const juce::Component& panel, Zelvik::Model::Value model, DisplayImage& holder)
{
    drawAtDisplaySize(g, holder, getModelImage("Background.png", model), panel.getLocalBounds().toFloat(),
                      juce::RectanglePlacement::centred);
}

} // namespace PanelParts
