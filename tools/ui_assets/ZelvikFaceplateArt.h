#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** The front plates of the models, in the house style of ZelvikArt: an amplifier head (a tolex body with piping, a
    grille cloth carrying the model's name plate, and a control panel whose channel sections are framed and named)
    and a pedal enclosure (a rounded slate body with screws, a bezel round the lamp, a ring round the footswitch and
    a name plate). Coordinates are design pixels of the panel; the pictures are drawn at `pixelsPerDesignPixel`.
    Every caption goes through ZelvikArt::drawCaption, so a CaptionLog records it. Deterministic; any thread;
    allocates.
*/
namespace ZelvikFaceplateArt {

/** A caption centred on `centre`, in design pixels; `accent` draws it in the channel colour instead of white. */
struct Label
{
    juce::String text;
    juce::Point<float> centre;
    bool accent = false;
};

/** A framed part of an amplifier's control panel, e.g. one channel's row of knobs. */
struct Section
{
    juce::Rectangle<float> area;
};

/** The layout of one amplifier head, in the design space of its 1600 x 900 panel. */
struct HeadDesign
{
    juce::String modelName;
    std::vector<Section> sections;
    std::vector<Label> labels;
};

/** Design-pixel bounds of the head's body; every control of the amplifier panels lies inside its control panel. */
juce::Rectangle<float> headBody() noexcept;

/** Design-pixel bounds of the head's control panel. */
juce::Rectangle<float> headControlPanel() noexcept;

/** The head of `design`, 1600 x 900 design pixels at `pixelsPerDesignPixel`, clear outside the body. */
juce::Image amplifierHead(const HeadDesign& design, float pixelsPerDesignPixel);

/** The layout of one pedal or effect unit, in the 533 x 533 design space of its panel. */
struct PedalDesign
{
    juce::String modelName;
    /** The enclosure: narrower than a stompbox column for the stompboxes. */
    juce::Rectangle<float> body;
    /** Centre height of the name plate. */
    float nameY = 0.0f;
    juce::Point<float> footswitch;
    float footswitchRadius = 36.0f;
    juce::Point<float> lamp;
    std::vector<Label> labels;
};

/** The pedal of `design`, 533 x 533 design pixels at `pixelsPerDesignPixel`, clear outside the body. */
juce::Image pedal(const PedalDesign& design, float pixelsPerDesignPixel);

/** The model selector's picture of a model, `width` x `height`, opaque: the part `visible` (in pixels of `plate`)
    of the model's front plate, fitted into the picture's left `pictureWidth` pixels on a charcoal ground; the list
    writes the name and the description to its right. */
juce::Image selectorTile(const juce::Image& plate, juce::Rectangle<int> visible, int width, int height,
                         int pictureWidth);

} // namespace ZelvikFaceplateArt
