#pragma once

#include "ui/panels/PanelParts.h"

#include <array>

/** The "Sovrelle" pedal panel: a background picture, 3 film-strip knobs with their value labels, a footswitch that
    toggles "Status" and a power lamp that shows it, in a 533 x 533 design space scaled to the panel's height.

    Built by the module factory, which binds it to the module's two processors; everything else it does is the
    behaviour of ZelvikModuleEditor and the controls. Message thread only; construction allocates.
*/
class BioctaverComponent : public ZelvikModuleEditor
{
public:
    static constexpr std::size_t numKnobs = 3;
    /** The knob rows, knob by knob: parameter, scale, centre, label centre and label text. */
    static const std::array<PanelParts::KnobPlace, numKnobs> knobPlaces;
    /** Footswitch and lamp centres. */
    static constexpr PanelParts::PedalButtons buttonPlaces{267, 404, 269, 88};

    /** The factories pass no application editor; the controller attaches one later. */
    explicit BioctaverComponent(Vantor::juce_ext::AudioApplicationEditor* applicationEditor);
    ~BioctaverComponent() override;

    /** Draws "Background.png", fitted and centred. */
    void paint(juce::Graphics& g) override;
    /** Scales the knobs, footswitch and lamp and places them and the labels for the current size. */
    void resizeContent() override;

    // The controls, owned; public so that the hosting view and the tests can reach them.
    std::array<FilmStripKnob, numKnobs> knobs;
    FilmStripToggleButton footswitch;
    FilmStripToggleButton powerLamp;
    std::array<KnobListeningValueLabel, numKnobs> valueLabels;
};
