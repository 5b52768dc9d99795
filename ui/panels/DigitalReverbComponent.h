#pragma once

#include "ui/panels/PanelParts.h"

#include <array>

/** The "Digital Reverb" panel: a background picture, 8 film-strip knobs with their value labels, a footswitch that
   toggles "Status" and a power lamp that shows it, in a 533 x 533 design space scaled to the panel's height. The first
   row reads wet, dry, pre delay and time from the left, the second modulation depth and rate, high-pass and low-pass.
   Parameters 1, 2, 6, 7, 8 and 14 have no control: they keep the values of the program. Built by the module factory,
   which binds it to the module's two processors; everything else it does is the behaviour of ZelvikModuleEditor and the
   controls. Message thread only; construction allocates.
*/
class DigitalReverbComponent : public ZelvikModuleEditor
{
public:
    static constexpr std::size_t numKnobs = 8;
    /** The knob rows, knob by knob: parameter, scale, centre, label centre and label text. */
    static const std::array<PanelParts::KnobPlace, numKnobs> knobPlaces;
    /** Footswitch and lamp centres. */
    // The footswitch sits below the name band, which sits below the knobs, as on the pedals.
    static constexpr PanelParts::PedalButtons buttonPlaces{266, 416, 266, 283};

    /** The factories pass no application editor; the controller attaches one later. */
    explicit DigitalReverbComponent(Vantor::juce_ext::AudioApplicationEditor* applicationEditor);
    ~DigitalReverbComponent() override;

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
