/*
 * Renders the product's pictures in memory: film strips, icons, panel backgrounds, logos and
 * captions. Each picture function starts from a cleared image, paints it back to front through one
 * juce::Graphics and returns it; a strip puts frame n in the n-th square from the top. Symbols are
 * built as outlines about a unit square and scaled into place when filled, so only their
 * proportions matter. The one piece of shared state is a per-thread pointer to the living
 * CaptionLog: drawCaption measures the pixels under its text, appends a record there and then
 * draws, and without a log it just draws.
 */
#include "tools/ui_assets/ZelvikArt.h"

#include "ui/style/ZelvikStyle.h"

#include <algorithm>
#include <cmath>

namespace ZelvikArt {

namespace {

constexpr float degreesToRadians = juce::MathConstants<float>::pi / 180.0f;

juce::Image newImage(int width, int height)
{
    // The image is cleared, so whatever is not painted stays transparent. The software type keeps
    // drawing and pixel reads in plain memory, independent of the platform's native image type.
    return juce::Image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
}

// Frames stack downwards without gaps: frame 2 of a strip of 64-pixel frames covers y 128 to 192.
juce::Rectangle<float> frameBounds(int frame, int framePx)
{
    return {0.0f, static_cast<float>(frame * framePx), static_cast<float>(framePx), static_cast<float>(framePx)};
}

// A plate: a rounded square in `fill` with a 1-pixel grey edge, inset so that the edge stays inside the frame.
void drawPlate(juce::Graphics& g, juce::Rectangle<float> frame, juce::Colour fill)
{
    // In a 100-pixel frame the plate is 88 wide with a corner radius of about 15.8.
    const auto plate = frame.reduced(frame.getWidth() * 0.06f);
    const float radius = plate.getWidth() * 0.18f;
    g.setColour(fill);
    g.fillRoundedRectangle(plate, radius);
    g.setColour(ZelvikStyle::grey());
    // A stroke is centred on its outline, so the half-pixel inset puts the whole 1-pixel line
    // inside the filled plate.
    g.drawRoundedRectangle(plate.reduced(0.5f), radius, 1.0f);
}

// The transform is computed from the shape's own bounds and keeps its proportions, so a shape of 1
// by 0.5 in an area of 40 by 40 is drawn 40 by 20.
void fillFitted(juce::Graphics& g, const juce::Path& shape, juce::Rectangle<float> area, juce::Colour colour)
{
    g.setColour(colour);
    g.fillPath(shape, shape.getTransformToScaleToFit(area, true));
}

// Points to the log living on this thread, or is null. It does not own the log: the CaptionLog
// constructor sets it and the destructor clears it.
thread_local CaptionLog* currentLog = nullptr;

// Undoes the sRGB curve of each channel and weights the results by the eye's sensitivity: black
// gives 0 and white gives 1. Alpha is ignored, so callers deal with transparency themselves.
double relativeLuminance(juce::Colour colour) noexcept
{
    const auto channel = [](juce::uint8 value) {
        const double c = value / 255.0;
        // The curve is linear near black: channel values up to 10 (10 / 255 = 0.0392) take the
        // division, 11 and above take the power.
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.getRed()) + 0.7152 * channel(colour.getGreen()) + 0.0722 * channel(colour.getBlue());
}

// The pixel under `box` that contrasts least with `colour`; a pixel that is not opaque counts as it is, so a caption
// on a clear area (whatever shows through) is reported by its alpha.
juce::Colour leastContrastingPixel(juce::Image image, juce::Rectangle<int> box, juce::Colour colour)
{
    // Glyph boxes may reach past the picture, and the pixel access below needs a region inside it.
    // If nothing is left, the result is a transparent colour.
    box = box.getIntersection(image.getBounds());
    if (box.isEmpty())
        return {};
    // From here coordinates are relative to the box: (0, 0) is its top left pixel, not the
    // image's.
    const juce::Image::BitmapData pixels(image, box.getX(), box.getY(), box.getWidth(), box.getHeight(),
                                         juce::Image::BitmapData::readOnly);
    juce::Colour worst = pixels.getPixelColour(0, 0);
    // Above the highest possible ratio of 21, so the first pixel always replaces it.
    double worstRatio = 100.0;
    for (int y = 0; y < box.getHeight(); ++y)
        for (int x = 0; x < box.getWidth(); ++x) {
            const juce::Colour pixel = pixels.getPixelColour(x, y);
            // Opaque pixels give at least 1, so 0 makes a pixel that is not opaque win over every
            // opaque one. Among equals the first in row order stays, because the comparison is
            // strict.
            const double ratio = pixel.getAlpha() < 255 ? 0.0 : contrastRatio(pixel, colour);
            if (ratio < worstRatio) {
                worstRatio = ratio;
                worst = pixel;
            }
        }
    return worst;
}

} // namespace

double contrastRatio(juce::Colour a, juce::Colour b) noexcept
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // Taking the lighter colour on top makes the order of arguments irrelevant. White on black
    // gives 1.05 / 0.05 = 21, and equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

CaptionLog::CaptionLog()
{
    // From now on drawCaption on this thread appends to this object, so it must be destroyed on
    // the thread that made it.
    currentLog = this;
}

CaptionLog::~CaptionLog()
{
    // Resets to null instead of restoring an earlier log, which is why logs must not be nested:
    // the end of an inner one would stop the outer one's recording too.
    currentLog = nullptr;
}

// Lays out the glyphs first, so that the record describes the text as fitted, not as asked for.
// Glyph positions are used directly as pixels of the image, so the graphics context must have no
// transform or shifted origin.
void drawCaption(juce::Graphics& g, const juce::Image& image, const juce::String& text, juce::Rectangle<float> area,
                 float heightPx, float pixelsPerDesignPixel, juce::Colour colour, juce::Justification justification,
                 int lines)
{
    juce::GlyphArrangement glyphs;
    // No horizontal squeeze below 0.8: a caption that does not fit wraps or shrinks, and the record shows it.
    glyphs.addFittedText(ZelvikStyle::fontOn(ZelvikStyle::interBold(), heightPx), text, area.getX(), area.getY(),
                         area.getWidth(), area.getHeight(), justification, lines, 0.8f);
    // Text that yields no glyphs leaves no record.
    if (currentLog != nullptr && glyphs.getNumGlyphs() > 0) {
        // Fitting may shrink the text, so the record takes the smallest glyph height found, never
        // more than the requested one. At 2 pixels per design pixel, a height of 28 is recorded as
        // 14.
        float smallest = heightPx;
        for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
            // A glyph's bounds are its font's full height, whatever the glyph.
            smallest = std::min(smallest, glyphs.getGlyph(i).getBounds().getHeight());
        const auto drawn = glyphs.getBoundingBox(0, -1, true);
        // Rounded outwards and widened by a pixel, so the background check includes the pixels
        // just around the glyph edges.
        const auto box = drawn.getSmallestIntegerContainer().expanded(1);
        // This must run before the glyphs are drawn: afterwards the box would contain the text's
        // own colour, and the least contrast found would be that of the text with itself.
        currentLog->records.push_back({text, smallest / pixelsPerDesignPixel, colour,
                                       leastContrastingPixel(image, box, colour), drawn / pixelsPerDesignPixel});
    }
    g.setColour(colour);
    glyphs.draw(g);
}

juce::Path stroked(const juce::Path& centreLine, float thickness)
{
    juce::Path outline;
    // The outline reaches half the thickness beyond the centre line on each side.
    juce::PathStrokeType(thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath(outline, centreLine);
    return outline;
}

float knobAngleDegrees(int frame, int frames) noexcept
{
    // With 31 frames the pointer moves 10 degrees a frame and frame 15 points straight up. A
    // single frame stays at -150, which also avoids dividing by zero.
    return frames > 1 ? -150.0f + 300.0f * static_cast<float>(frame) / static_cast<float>(frames - 1) : -150.0f;
}

juce::Image knobStrip(int frames, int framePx, juce::Colour accent)
{
    juce::Image image = newImage(framePx, frames * framePx);
    juce::Graphics g(image);
    const float size = static_cast<float>(framePx);
    for (int frame = 0; frame < frames; ++frame) {
        const auto bounds = frameBounds(frame, framePx);
        const auto centre = bounds.getCentre();
        // For a 100-pixel frame the radius is 42 and the rim 5, leaving a face of radius 37. The
        // pointer runs from 12 to 33 pixels from the centre.
        const float radius = 0.42f * size;
        // The minimum of 2 pixels takes effect in frames smaller than 40 pixels and keeps the rim
        // visible.
        const float rim = std::max(2.0f, 0.05f * size);

        g.setColour(ZelvikStyle::grey());
        g.fillEllipse(juce::Rectangle<float>(2.0f * radius, 2.0f * radius).withCentre(centre));
        g.setColour(ZelvikStyle::charcoal());
        g.fillEllipse(juce::Rectangle<float>(2.0f * (radius - rim), 2.0f * (radius - rim)).withCentre(centre));

        const float angle = knobAngleDegrees(frame, frames) * degreesToRadians;
        // Image y grows downwards, so the negated cosine makes 0 degrees point up and positive
        // angles turn clockwise.
        const juce::Point<float> direction(std::sin(angle), -std::cos(angle));
        const auto inner = centre + direction * (0.12f * size);
        const auto outer = centre + direction * (radius - rim - 0.04f * size);
        const float width = std::max(2.0f, 0.055f * size);
        g.setColour(ZelvikStyle::white());
        g.drawLine({inner, outer}, width);
        // Painted over the white pointer from 0.26 of the frame size outwards, so the inner part
        // stays white.
        if (!accent.isTransparent()) {
            g.setColour(accent);
            g.drawLine({centre + direction * (0.26f * size), outer}, width);
        }
    }
    return image;
}

juce::Image toggleStrip(const juce::Path& symbol, int framePx)
{
    juce::Image image = newImage(framePx, 2 * framePx);
    juce::Graphics g(image);
    for (int frame = 0; frame < 2; ++frame) {
        const auto bounds = frameBounds(frame, framePx);
        drawPlate(g, bounds, ZelvikStyle::charcoal());
        // An inset of 28 % on each side leaves the symbol the middle 44 % of the frame.
        fillFitted(g, symbol, bounds.reduced(0.28f * bounds.getWidth()),
                   frame == 1 ? ZelvikStyle::white() : ZelvikStyle::grey());
    }
    return image;
}

juce::Image lampStrip(int framePx)
{
    juce::Image image = newImage(framePx, 2 * framePx);
    juce::Graphics g(image);
    for (int frame = 0; frame < 2; ++frame) {
        const auto lamp = frameBounds(frame, framePx).reduced(0.2f * static_cast<float>(framePx));
        if (frame == 1) {
            // A flat halo: the lit lamp's colour at a quarter strength around it.
            g.setColour(juce::Colour(amber).withAlpha(0.25f));
            // Drawn before the lamp, which covers its middle. In a 100-pixel frame the lamp is 60
            // wide and the halo 84, so the glow does not spill into the neighbouring frame.
            g.fillEllipse(lamp.expanded(0.12f * static_cast<float>(framePx)));
        }
        g.setColour(frame == 1 ? juce::Colour(amber) : ZelvikStyle::charcoal());
        g.fillEllipse(lamp);
        g.setColour(ZelvikStyle::grey());
        g.drawEllipse(lamp.reduced(0.5f), 1.0f);
    }
    return image;
}

juce::Image kickButtonStrip(int framePx)
{
    juce::Image image = newImage(framePx, 2 * framePx);
    juce::Graphics g(image);
    for (int frame = 0; frame < 2; ++frame) {
        const auto face = frameBounds(frame, framePx).reduced(0.12f * static_cast<float>(framePx));
        g.setColour(ZelvikStyle::grey());
        g.fillEllipse(face);
        g.setColour(frame == 1 ? ZelvikStyle::charcoal() : ZelvikStyle::charcoal().brighter(0.3f));
        g.fillEllipse(face.reduced(std::max(2.0f, 0.06f * static_cast<float>(framePx))));
    }
    return image;
}

juce::Image switchStrip(int states, int framePx)
{
    juce::Image image = newImage(framePx, states * framePx);
    juce::Graphics g(image);
    const float size = static_cast<float>(framePx);
    for (int state = 0; state < states; ++state) {
        const auto bounds = frameBounds(state, framePx);
        drawPlate(g, bounds, ZelvikStyle::charcoal());
        // Three states point to -60, 0 and 60 degrees. A single state points straight up, and the
        // division by zero is avoided.
        const float degrees =
            states > 1 ? -60.0f + 120.0f * static_cast<float>(state) / static_cast<float>(states - 1) : 0.0f;
        const float angle = degrees * degreesToRadians;
        const juce::Point<float> direction(std::sin(angle), -std::cos(angle));
        const auto centre = bounds.getCentre();
        g.setColour(ZelvikStyle::white());
        g.drawLine({centre, centre + direction * (0.3f * size)}, std::max(2.0f, 0.08f * size));
        g.setColour(ZelvikStyle::grey());
        // The hub goes on last to cover the lever's inner end.
        g.fillEllipse(juce::Rectangle<float>(0.2f * size, 0.2f * size).withCentre(centre));
    }
    return image;
}

juce::Image icon(const juce::Path& shape, juce::Colour colour, int px)
{
    juce::Image image = newImage(px, px);
    juce::Graphics g(image);
    const auto bounds = juce::Rectangle<float>(static_cast<float>(px), static_cast<float>(px));
    fillFitted(g, shape, bounds.reduced(static_cast<float>(px) / 8.0f), colour);
    return image;
}

juce::Image background(int width, int height, juce::Colour plate, const juce::String& modelName,
                       const std::vector<Caption>& captions)
{
    juce::Image image = newImage(width, height);
    juce::Graphics g(image);
    const auto bounds = image.getBounds().toFloat();
    g.setColour(plate);
    g.fillRect(bounds);
    g.setColour(ZelvikStyle::grey());
    g.drawRect(bounds, 1.0f);

    const float nameHeight = 0.06f * static_cast<float>(height);
    g.setFont(ZelvikStyle::fontOn(ZelvikStyle::interBold(), nameHeight));
    g.setColour(ZelvikStyle::white());
    // The name is centred in a band 2.5 times its height: on a panel 500 high the text is 30 and
    // its middle lies 37.5 below the top.
    g.drawText(modelName.toUpperCase(), bounds.withHeight(2.5f * nameHeight), juce::Justification::centred, false);

    g.setColour(ZelvikStyle::grey());
    for (const Caption& caption : captions) {
        g.setFont(ZelvikStyle::fontOn(ZelvikStyle::interBold(), caption.height));
        // A caption of two lines ("Rhythm\nVolume") stacks them about its centre, for controls too close together
        // for the words side by side.
        const int lines = caption.text.containsChar('\n') ? 2 : 1;
        // The box is as wide as the panel and centred on the caption's point, so the text is
        // centred there whatever its length. A height of 14 gives a box 21 high for one line and
        // 42 for two.
        const auto area =
            juce::Rectangle<float>(static_cast<float>(width), 1.5f * caption.height * lines).withCentre(caption.centre);
        // drawText sets a single line, so a caption with a line break needs the fitted call. Its
        // scale of 1 rules out a horizontal squeeze.
        if (lines == 1)
            g.drawText(caption.text.toUpperCase(), area, juce::Justification::centred, false);
        else
            g.drawFittedText(caption.text.toUpperCase(), area.toNearestInt(), juce::Justification::centred, lines,
                             1.0f);
    }
    return image;
}

juce::Image fadeOverlay(int width, int height)
{
    juce::Image image = newImage(width, height);
    juce::Graphics g(image);
    const auto centre = image.getBounds().toFloat().getCentre();
    // Charcoal with no alpha rather than plain transparent, so the two ends of the gradient differ
    // in opacity alone.
    const juce::Colour clear = ZelvikStyle::charcoal().withAlpha(0.0f);
    const juce::Colour edge = ZelvikStyle::charcoal().withAlpha(0.6f);
    // Elliptical: the gradient is drawn round and stretched to the image's aspect.
    const float radius = 0.5f * static_cast<float>(height);
    juce::ColourGradient gradient(clear, centre, edge, centre.translated(0.0f, radius), true);
    // The inner 35 % of the radius stays fully clear and the darkening starts there.
    gradient.addColour(0.35, clear);
    g.setGradientFill(gradient);
    // Stretches x about the centre. For 400 by 200 the round gradient has radius 100 and x
    // doubles, so full strength is reached at the middle of all four edges; the corners beyond
    // keep it.
    g.addTransform(
        juce::AffineTransform::scale(static_cast<float>(width) / static_cast<float>(height), 1.0f, centre.x, centre.y));
    // Given in coordinates before the stretch: the square of 1.5 times the height becomes 1.5
    // times the width by 1.5 times the height, enough to cover the picture.
    g.fillRect(image.getBounds().toFloat().withSizeKeepingCentre(static_cast<float>(height) * 1.5f,
                                                                 static_cast<float>(height) * 1.5f));
    return image;
}

juce::Image logo(int px)
{
    juce::Image image = newImage(px, px);
    juce::Graphics g(image);
    const float size = static_cast<float>(px);
    const auto bounds = image.getBounds().toFloat();
    g.setColour(ZelvikStyle::slate());
    g.fillRoundedRectangle(bounds.reduced(0.02f * size), 0.18f * size);

    // The mark: a ring with a disc riding on it at the upper right, above the name.
    const auto markArea = juce::Rectangle<float>(0.46f * size, 0.46f * size).withCentre({0.5f * size, 0.4f * size});
    juce::Path ring;
    ring.addEllipse(markArea);
    ring.addEllipse(markArea.reduced(0.06f * size));
    // Even-odd filling leaves the inner ellipse empty. With non-zero winding the two ellipses,
    // wound the same way, would fill as one disc.
    ring.setUsingNonZeroWinding(false);
    g.setColour(ZelvikStyle::white());
    g.fillPath(ring);
    const float angle = 0.25f * juce::MathConstants<float>::pi;
    // An eighth of a turn clockwise from the top, on the middle of the ring's stroke: at 100
    // pixels the ring spans radii 17 to 23 and the rider sits at 20.
    const auto rider = markArea.getCentre() + juce::Point<float>(std::sin(angle), -std::cos(angle)) *
                                                  (0.5f * markArea.getWidth() - 0.03f * size);
    g.setColour(ZelvikStyle::slate());
    // The larger slate disc cuts the ring, leaving a gap of 0.025 of the size around the white
    // disc drawn next.
    g.fillEllipse(juce::Rectangle<float>(0.17f * size, 0.17f * size).withCentre(rider));
    g.setColour(ZelvikStyle::white());
    g.fillEllipse(juce::Rectangle<float>(0.12f * size, 0.12f * size).withCentre(rider));

    g.setFont(ZelvikStyle::fontOn(ZelvikStyle::interBold(), 0.13f * size));
    g.drawText("ORVANE", juce::Rectangle<float>(0.0f, 0.7f * size, size, 0.18f * size), juce::Justification::centred,
               false);
    return image;
}

juce::Image editorBackground(int width, int height)
{
    juce::Image image = newImage(width, height);
    juce::Graphics g(image);
    const auto bounds = image.getBounds().toFloat();
    // Both ends share the same x, so the shade changes only from top to bottom.
    g.setGradientFill(juce::ColourGradient(ZelvikStyle::charcoal().brighter(0.08f), 0.0f, 0.0f,
                                           ZelvikStyle::charcoal().darker(0.25f), 0.0f, bounds.getHeight(), false));
    g.fillRect(bounds);

    const float bandHeight = 0.12f * bounds.getHeight();
    g.setGradientFill(juce::ColourGradient(ZelvikStyle::slate().brighter(0.1f), 0.0f, 0.0f, ZelvikStyle::slate(), 0.0f,
                                           bandHeight, false));
    g.fillRect(bounds.withHeight(bandHeight));
    g.setColour(ZelvikStyle::grey().withAlpha(0.6f));
    // The rule starts where the band ends. It is 2 pixels at a height of 1000 and never thinner
    // than 1.
    g.fillRect(bounds.withY(bandHeight).withHeight(std::max(1.0f, 0.002f * bounds.getHeight())));
    return image;
}

juce::Image wordmark(int width, int height)
{
    // The logo lies in front of the top bar in a corner of its own, so the mark and the name fill the whole picture.
    juce::Image image = newImage(width, height);
    juce::Graphics g(image);
    const float h = static_cast<float>(height);
    const auto markArea = juce::Rectangle<float>(0.84f * h, 0.84f * h).withCentre({0.5f * h, 0.5f * h});
    juce::Path ring;
    ring.addEllipse(markArea);
    ring.addEllipse(markArea.reduced(0.13f * h));
    ring.setUsingNonZeroWinding(false);
    g.setColour(ZelvikStyle::white());
    g.fillPath(ring);
    const float angle = 0.25f * juce::MathConstants<float>::pi;
    // Places the rider close to the middle of the ring's stroke: at a height of 100 the ring spans
    // radii 29 to 42 and the rider sits at 36.
    const auto rider = markArea.getCentre() +
                       juce::Point<float>(std::sin(angle), -std::cos(angle)) * (0.5f * markArea.getWidth() - 0.06f * h);
    g.fillEllipse(juce::Rectangle<float>(0.26f * h, 0.26f * h).withCentre(rider));

    g.setFont(ZelvikStyle::fontOn(ZelvikStyle::interBold(), 0.62f * h));
    // The text box starts just right of the square that holds the mark and ends 0.05 of the height
    // before the right edge, so the width must exceed 1.1 times the height. At 400 by 100 it runs
    // from 105 to 395, and a longer name may be squeezed to 0.8.
    g.drawFittedText("ORVANE",
                     juce::Rectangle<float>(1.05f * h, 0.0f, static_cast<float>(width) - 1.1f * h, h).toNearestInt(),
                     juce::Justification::centredLeft, 1, 0.8f);
    return image;
}

juce::Path powerSymbol()
{
    juce::Path centreLine;
    // Angles run clockwise from the top, so the arc leaves a gap of 72 degrees there, through
    // which the upright bar passes.
    centreLine.addCentredArc(0.5f, 0.55f, 0.4f, 0.4f, 0.0f, 0.2f * juce::MathConstants<float>::pi,
                             1.8f * juce::MathConstants<float>::pi, true);
    centreLine.startNewSubPath(0.5f, 0.05f);
    centreLine.lineTo(0.5f, 0.5f);
    return stroked(centreLine, 0.12f);
}

juce::Path phaseSymbol()
{
    juce::Path centreLine;
    centreLine.addEllipse(0.22f, 0.25f, 0.56f, 0.5f);
    centreLine.startNewSubPath(0.5f, 0.0f);
    centreLine.lineTo(0.5f, 1.0f);
    // The bar's rounded ends reach 0.05 beyond the unit square. Fitting measures the finished
    // outline, so they are not cut off.
    return stroked(centreLine, 0.1f);
}

juce::Path linkSymbol()
{
    juce::Path centreLine;
    // The corner radius is half the height, which turns each rectangle into a pill. The two
    // overlap between x 0.4 and 0.6 and so read as joined links.
    centreLine.addRoundedRectangle(0.0f, 0.3f, 0.6f, 0.4f, 0.2f);
    centreLine.addRoundedRectangle(0.4f, 0.3f, 0.6f, 0.4f, 0.2f);
    juce::Path outline = stroked(centreLine, 0.1f);
    // A negative angle turns anticlockwise on screen, so the chain rises from lower left to upper
    // right.
    outline.applyTransform(juce::AffineTransform::rotation(-0.25f * juce::MathConstants<float>::pi, 0.5f, 0.5f));
    return outline;
}

} // namespace ZelvikArt
