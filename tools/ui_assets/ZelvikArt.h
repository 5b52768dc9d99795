#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** The drawing primitives of the product's art, in its one house style: flat, top-down, on the product's palette,
    with captions in Inter Bold capitals. Film strips stack their frames vertically, so a strip's height is a whole
    multiple of its frame count. Every function draws on a new software image and is deterministic: the same call
    gives the same pixels. Any thread; allocates.
*/
namespace ZelvikArt {

/** Amber of a lit lamp, 0xFFFFB347. */
inline constexpr juce::uint32 amber = 0xFFFFB347u;

/** A knob film strip of `frames` square frames of `framePx` pixels: a charcoal disc with a grey rim and a white
    pointer, turning from -150 degrees (frame 0) to +150 degrees (the last frame), 0 degrees pointing up.
    `accent` colours the pointer's tip when not transparent. */
juce::Image knobStrip(int frames, int framePx, juce::Colour accent = {});

/** The pointer angle in degrees of frame `frame` of `frames`: -150 + 300 x frame / (frames - 1). */
float knobAngleDegrees(int frame, int frames) noexcept;

/** A two-frame toggle of square frames of `framePx` pixels drawing `symbol` (scaled to fit the middle of the
    frame) on a charcoal plate with a grey edge: frame 0 in grey (off), frame 1 in white (on). */
juce::Image toggleStrip(const juce::Path& symbol, int framePx);

/** A two-frame lamp of `framePx` pixels: frame 0 unlit (charcoal with a grey edge), frame 1 lit amber. */
juce::Image lampStrip(int framePx);

/** A kick (momentary) button of two frames of `framePx` pixels: frame 0 up, frame 1 pressed (a darker face). */
juce::Image kickButtonStrip(int framePx);

/** An N-state switch of `states` frames of `framePx` pixels: a lever on a charcoal plate, pointing to one of
    `states` positions spread over 120 degrees. */
juce::Image switchStrip(int states, int framePx);

/** One square icon of `px` pixels: `shape` filled in `colour`, scaled to fit with a margin of an eighth. */
juce::Image icon(const juce::Path& shape, juce::Colour colour, int px);

/** The outline of `centreLine` stroked `thickness` wide with round joints and ends, for glyphs drawn as lines. */
juce::Path stroked(const juce::Path& centreLine, float thickness);

/** What the art drew for one caption, in the record that the legibility check reads. */
struct CaptionRecord
{
    /** The caption as drawn. */
    juce::String text;
    /** The font height in design pixels: pixels divided by the art's pixels per design pixel. */
    float designHeight = 0.0f;
    /** The text colour. */
    juce::Colour colour;
    /** Of the pixels under the caption's box before the text went on, the one of least contrast with `colour`. */
    juce::Colour background;
    /** The box of the drawn glyphs, in design pixels of the picture, so a check can keep controls off it. */
    juce::Rectangle<float> box;
};

/** The WCAG contrast ratio of two opaque colours, 1 to 21. */
double contrastRatio(juce::Colour a, juce::Colour b) noexcept;

/** Collects the record of every caption drawn on this thread while it lives (not nested). Message or worker thread;
    allocates. */
class CaptionLog
{
public:
    CaptionLog();
    ~CaptionLog();
    CaptionLog(const CaptionLog&) = delete;
    CaptionLog& operator=(const CaptionLog&) = delete;

    /** The captions drawn so far, in drawing order. */
    std::vector<CaptionRecord> records;
};

/** Draws `text` in Inter Bold at `heightPx` pixels in `colour`, fitted into `area` of `image` (which `g` draws on)
    in up to `lines` lines, and adds its record to the thread's CaptionLog if one lives. `pixelsPerDesignPixel` is the
    art's resolution, so the record's height is in design pixels. */
void drawCaption(juce::Graphics& g, const juce::Image& image, const juce::String& text, juce::Rectangle<float> area,
                 float heightPx, float pixelsPerDesignPixel, juce::Colour colour,
                 juce::Justification justification = juce::Justification::centred, int lines = 1);

/** A caption: `text` in Inter Bold capitals, grey, centred on `centre` (design pixels) at `height`. */
struct Caption
{
    juce::String text;
    juce::Point<float> centre;
    float height = 14.0f;
};

/** A panel background of `width` x `height`: `plate` (slate for pedals, charcoal for amplifiers) with a 1-pixel grey
    edge, the model's display name in Inter Bold capitals near the top and the captions at their design points. */
juce::Image background(int width, int height, juce::Colour plate, const juce::String& modelName,
                       const std::vector<Caption>& captions);

/** A fade overlay of `width` x `height`: clear in the centre, darkening to 60 % charcoal at the edges. */
juce::Image fadeOverlay(int width, int height);

/** The maker's logo, `px` square: a slate rounded square with a white geometric mark and the name in Inter Bold. */
juce::Image logo(int px);

/** The main window's backdrop of `width` x `height`: charcoal with a slate band behind the top bar (the top 12 % of
    the height) under a thin grey rule, and a faint vertical sheen so large areas are not flat. */
juce::Image editorBackground(int width, int height);

/** The wide logo of `width` x `height` for the main window's corner: the maker's ring mark at the left and the name
    in white Inter Bold beside it, on a clear ground. */
juce::Image wordmark(int width, int height);

/** The symbols of the shared buttons, in a unit square. */
juce::Path powerSymbol();
juce::Path phaseSymbol();
juce::Path linkSymbol();

} // namespace ZelvikArt
