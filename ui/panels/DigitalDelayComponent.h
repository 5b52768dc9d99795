#pragma once

#include "dsp/TapTempo.h"
#include "ui/panels/PanelParts.h"

#include <array>
#include <cstdint>

/** The "Digital Delay" panel: nine film-strip knobs with value labels, a footswitch and a power lamp for "Status", a
    tap-tempo button that sets "Delay Time" from the rhythm of its clicks, a sync button ("BPM Sync") that shows either
    the free "Delay Time" knob (milliseconds) or the "Delay Tempo" knob (a note division) in one place, and a
    ping-pong button. "Tail Spillover" and "Modulation Type" have no control. 533 x 533 design space scaled to the
    panel's height. Built by the module factory, which binds it to the module's two processors. Message thread
    only; construction allocates, a tap does not.
*/
class DigitalDelayComponent : public ZelvikModuleEditor
{
public:
    static constexpr std::size_t numKnobs = 9;
    /** Knobs 3 ("Delay Time") and 4 ("Delay Tempo") share one place; only the one of the current mode shows. */
    static constexpr std::size_t delayTimeKnob = 3;
    static constexpr std::size_t delayTempoKnob = 4;
    /** The knob rows: parameter, scale, centre, label centre and label text (knob 4's text is the division). */
    static const std::array<PanelParts::KnobPlace, numKnobs> knobPlaces;
    /** The names of the 21 note divisions of "Delay Tempo", shortest base first and, within one base, triplet,
        plain, dotted: division i stands for [i / 21, (i + 1) / 21), the last one up to and including 1. */
    static const std::array<juce::String, 21> noteDivisionLabels;

    /** The factories pass no application editor; the controller attaches one later. */
    explicit DigitalDelayComponent(Vantor::juce_ext::AudioApplicationEditor* applicationEditor);
    ~DigitalDelayComponent() override;

    /** Draws "Background.png", fitted and centred. */
    void paint(juce::Graphics& g) override;
    /** Scales and places the controls for the current size. */
    void resizeContent() override;
    /** At the end of every refresh step: shows the knob and label of the mode that "BPM Sync" (from 0.5) selects,
        refreshes that label's text, and enables the tap button (alpha 1) only in free mode (alpha 0.4 in sync). */
    void processorUpdated() override;

    /** The tap button's click: records a tap in the shared history at tapClock(); once the last three taps are at
        most 3000 ms apart, writes their average interval / 2000 (clamped to 0 to 1) to "Delay Time". */
    void onTap();

    /** The history of taps shared by every delay panel of the process (3 taps, at most 3000 ms apart), made on
        first use. */
    static Vantor::TapTempo& tapTempo();
    /** Forgets every tap of the shared history. Allocates. */
    static void clearTapHistory();
    /** The clock of the taps in milliseconds: Vantor::TapTempo's monotonic clock unless a test sets another. */
    static inline std::int64_t (*tapClock)() = &Vantor::TapTempo::getCurrentTimeMs;

    /** Label text of a "Delay Tempo" value, and the centre of a typed division's slice (the current value for a
        text that names none). */
    static juce::String divisionText(double value);

    // The controls, owned; public so that the hosting view and the tests can reach them. Label i belongs to knob i.
    std::array<FilmStripKnob, numKnobs> knobs;
    FilmStripToggleButton footswitch;
    FilmStripKickButton tapButton;
    FilmStripToggleButton syncButton;
    FilmStripToggleButton pingPongButton;
    FilmStripToggleButton powerLamp;
    std::array<KnobListeningValueLabel, numKnobs> valueLabels;
};
