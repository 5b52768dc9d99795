#pragma once

#include "app_framework/juce/ComponentResizeHelper.h"
#include "product/Model.h"
#include "ui/toolkit/FilmStripControls.h"
#include "ui/toolkit/KnobListeningValueLabel.h"
#include "ui/toolkit/ZelvikImages.h"
#include "ui/toolkit/ZelvikModuleEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstddef>
#include <utility>

/** What the pedal and effect panels share: how their controls are built from the model's film strips, bound, linked
    to their value labels, laid out in the 533 x 533 design space and how the background is drawn. Every panel
    describes its knobs with one table of KnobPlace rows. Message thread only; building allocates.
*/
namespace PanelParts {

/** The design size of every pedal and effect panel. */
inline constexpr int designSize = 533;

/** Knobs drawn at 1.5 times their design size. */
inline constexpr float twoThirds = 0.6666667f;

/** One knob of a panel: the parameter it writes, the scale its film strip is drawn at, its centre and its value
    label's centre (design pixels), and its label text: minimum + v x (maximum - minimum) with `decimals` digits and
    `unit` (linear). */
struct KnobPlace
{
    int parameter;
    float scale;
    int x;
    int y;
    int labelX;
    int labelY;
    double minimum;
    double maximum;
    int decimals;
    const char* unit;
};

/** The linear text mapper of a knob row. */
Vantor::ParameterTextToValueMapper<double> mapperOf(const KnobPlace& place);

/** `N` knobs of 128 frames from the model's `fileName` strip, not reversed and unnamed. */
template <std::size_t N>
std::array<FilmStripKnob, N> makeKnobs(Zelvik::Model::Value model, const char* fileName = "Knob.png")
{
    return [&]<std::size_t... I>(std::index_sequence<I...>)
    {
        return std::array<FilmStripKnob, N>{
            {(static_cast<void>(I), FilmStripKnob(getModelImage(fileName, model), 128, false, {}))...}};
    }
    (std::make_index_sequence<N>{});
}

/** `N` knobs of 128 frames, knob i from the model's strip `fileNames[i]`. */
template <std::size_t N>
std::array<FilmStripKnob, N> makeKnobs(Zelvik::Model::Value model, const std::array<const char*, N>& fileNames)
{
    return [&]<std::size_t... I>(std::index_sequence<I...>)
    {
        return std::array<FilmStripKnob, N>{{FilmStripKnob(getModelImage(fileNames[I], model), 128, false, {})...}};
    }
    (std::make_index_sequence<N>{});
}

/** `N` value labels that follow no knob yet. */
template <std::size_t N>
std::array<KnobListeningValueLabel, N> makeLabels()
{
    return [&]<std::size_t... I>(std::index_sequence<I...>)
    {
        return std::array<KnobListeningValueLabel, N>{{(static_cast<void>(I), KnobListeningValueLabel(nullptr))...}};
    }
    (std::make_index_sequence<N>{});
}

/** Binds `knob` to the row's parameter (visible, MIDI-learnable). */
void bindKnob(ZelvikModuleEditor& panel, FilmStripKnob& knob, const KnobPlace& place);

/** Adds `label` as a hidden child and links knob, label and the row's mapper. */
void linkLabel(ZelvikModuleEditor& panel, FilmStripKnob& knob, KnobListeningValueLabel& label, const KnobPlace& place);

/** Scales `knob` by the row's scale and places it and its label at the row's centres. */
void placeKnob(Vantor::juce_ext::ComponentResizeHelper& helper, FilmStripKnob& knob, KnobListeningValueLabel& label,
               const KnobPlace& place);

/** Scales `control` uniformly by `scale` and centres it at (x, y) of the design space. */
void placeScaled(Vantor::juce_ext::ComponentResizeHelper& helper, juce::Component& control, float scale, int x, int y);

/** Where a panel's footswitch and power lamp sit (design pixels) and the footswitch's scale; the lamp is drawn at
    half scale. */
struct PedalButtons
{
    int footswitchX;
    int footswitchY;
    int lampX;
    int lampY;
    float footswitchScale = 0.5f;
};

/** The wiring of a pedal or a plain effect panel after the controls are built: the lamp disabled (it only shows
   "Status"), the footswitch showing its press, the knobs bound in `bindOrder`, then the lamp and the footswitch bound
   to parameter 0, then the labels added hidden and linked with their rows' mappers. */
template <std::size_t N>
void wirePedal(ZelvikModuleEditor& panel, std::array<FilmStripKnob, N>& knobs, FilmStripToggleButton& footswitch,
               FilmStripToggleButton& powerLamp, std::array<KnobListeningValueLabel, N>& labels,
               const std::array<KnobPlace, N>& places, const std::array<int, N>& bindOrder)
{
    powerLamp.setEnabled(false);
    footswitch.showPressedState = true;
    for (const int knob : bindOrder)
        bindKnob(panel, knobs[static_cast<std::size_t>(knob)], places[static_cast<std::size_t>(knob)]);
    panel.addButtonBinding(&powerLamp, 0, true, true);
    panel.addButtonBinding(&footswitch, 0, true, true);
    for (std::size_t i = 0; i < N; ++i)
        linkLabel(panel, knobs[i], labels[i], places[i]);
}

/** The layout of a pedal or a plain effect panel, run on every resize. */
template <std::size_t N>
void layOutPedal(Vantor::juce_ext::ComponentResizeHelper& helper, std::array<FilmStripKnob, N>& knobs,
                 FilmStripToggleButton& footswitch, FilmStripToggleButton& powerLamp,
                 std::array<KnobListeningValueLabel, N>& labels, const std::array<KnobPlace, N>& places,
                 const PedalButtons& buttons)
{
    for (std::size_t i = 0; i < N; ++i)
        placeKnob(helper, knobs[i], labels[i], places[i]);
    placeScaled(helper, footswitch, buttons.footswitchScale, buttons.footswitchX, buttons.footswitchY);
    placeScaled(helper, powerLamp, 0.5f, buttons.lampX, buttons.lampY);
}

/** Draws the model's "Background.png" into the panel, proportions kept, fitted and centred, through `holder`'s copy
    at the device pixels it covers (drawAtDisplaySize). */
void paintBackground(juce::Graphics& g, const juce::Component& panel, Zelvik::Model::Value model, DisplayImage& holder);

} // namespace PanelParts
