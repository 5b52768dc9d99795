#pragma once

#include "ui/panels/PanelParts.h"

#include <array>

/** The "Parametric Eq" panel: a background picture, 15 film-strip knobs with their value labels, a footswitch that
   toggles "Status" and a power lamp that shows it, in a 533 x 533 design space scaled to the panel's height. Filters in
   red, shelves in cyan, peaks in violet; frequency knobs at 3/4, gains at 4/5, Q knobs at 2/3. "Level" has no control.
    Built by the module factory, which binds it to the module's two processors; everything else it does is the
    behaviour of ZelvikModuleEditor and the controls. Message thread only; construction allocates.
*/
class ParametricEqComponent : public ZelvikModuleEditor
{
public:
    static constexpr std::size_t numKnobs = 15;
    /** The knob rows, knob by knob: parameter, scale, centre, label centre and label text. */
    static const std::array<PanelParts::KnobPlace, numKnobs> knobPlaces;
    /** Footswitch and lamp centres. */
    // The footswitch and its lamp sit below the name band, which sits below the knob grid, as on the pedals.
    static constexpr PanelParts::PedalButtons buttonPlaces{266, 482, 206, 482, 0.35f};

    /** The factories pass no application editor; the controller attaches one later. */
    explicit ParametricEqComponent(Vantor::juce_ext::AudioApplicationEditor* applicationEditor);
    ~ParametricEqComponent() override;

    /** Draws "Background.png", fitted and centred. */
    void paint(juce::Graphics& g) override;
    /** Scales the knobs, footswitch and lamp and places them and the labels for the current size. */
    void resizeContent() override;

    // The controls, owned; public so that the hosting view and the tests can reach them. Label i belongs to knob i.
    std::array<FilmStripKnob, numKnobs> knobs;
    FilmStripToggleButton footswitch;
    FilmStripToggleButton powerLamp;
    std::array<KnobListeningValueLabel, numKnobs> valueLabels;
};
