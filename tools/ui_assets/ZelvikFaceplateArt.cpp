/*
 * Paints amplifier heads, pedals and selector tiles into software images. The two plate functions
 * take a layout in design pixels and a scale `k`, multiply every length by `k`, and paint strictly
 * from back to front, so a later step covers whatever it overlaps. The small drawing helpers are
 * shared between them, and captions come last so that no fill hides them. The tile function works
 * in plain pixels instead and shrinks or enlarges a cut-out of a finished plate. Nothing is kept
 * between calls; each one returns a fresh image.
 */
#include "tools/ui_assets/ZelvikFaceplateArt.h"

#include "tools/ui_assets/ZelvikArt.h"
#include "ui/style/ZelvikStyle.h"

#include <algorithm>
#include <cmath>

namespace ZelvikFaceplateArt {

namespace {

// Captions of the controls: 15 design pixels, 11 pixels at the window's default size of three quarters.
constexpr float captionDesignPx = 15.0f;
// Used for the head's name plate only; a pedal's name is drawn at 24 design pixels on its band.
constexpr float nameDesignPx = 34.0f;

juce::Image newImage(int width, int height)
{
    // The `true` clears the pixels to transparent. Without it the area round a body, which no step
    // paints, would hold undefined contents.
    return juce::Image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
}

// Tolex: the body's fill with a fine diagonal grain, so a large dark area does not read as a hole.
void drawTolex(juce::Graphics& g, const juce::Path& body, juce::Rectangle<float> bounds, float k)
{
    g.setColour(ZelvikStyle::charcoal().darker(0.45f));
    g.fillPath(body);
    g.saveState();
    // The grain lines run across the whole bounding box, so the clip has to follow the path itself
    // to keep them out of the rounded corners.
    g.reduceClipRegion(body);
    g.setColour(ZelvikStyle::grey().withAlpha(0.06f));
    const float step = 5.0f * k;
    // Each line rises at 45 degrees, covering as much width as the box is high. Starting one full
    // height left of the box makes the first line end at the top left corner, so the grain also
    // fills the upper left triangle.
    for (float d = -bounds.getHeight(); d < bounds.getWidth(); d += step)
        g.drawLine(bounds.getX() + d, bounds.getBottom(), bounds.getX() + d + bounds.getHeight(), bounds.getY(),
                   0.8f * k);
    g.restoreState();
}

// `centre` and `radius` are image pixels, already scaled by the caller, whereas the name plate and
// label helpers take design pixels and scale them themselves. The minimum widths keep the rim and
// the slot at least one pixel wide at small scales.
void drawScrew(juce::Graphics& g, juce::Point<float> centre, float radius)
{
    const auto disc = juce::Rectangle<float>(2.0f * radius, 2.0f * radius).withCentre(centre);
    g.setColour(ZelvikStyle::grey());
    g.fillEllipse(disc);
    g.setColour(ZelvikStyle::charcoal());
    g.drawEllipse(disc, std::max(1.0f, 0.2f * radius));
    g.drawLine(centre.x - 0.6f * radius, centre.y + 0.3f * radius, centre.x + 0.6f * radius, centre.y - 0.3f * radius,
               std::max(1.0f, 0.3f * radius));
}

// A name plate: a charcoal badge with a double grey frame and the name in white capitals.
void drawNamePlate(juce::Graphics& g, const juce::Image& image, const juce::String& name, juce::Point<float> centre,
                   float textDesignPx, float k)
{
    const juce::String text = name.toUpperCase();
    const float textPx = textDesignPx * k;
    // The plate grows with the name: the measured width plus 1.1 text heights on either side.
    // Capitals are measured because capitals are drawn. At 34 design pixels and a scale of 1.5 the
    // text is 51 pixels high and the plate 96.9.
    const float width = ZelvikStyle::fontOn(ZelvikStyle::interBold(), textPx).getStringWidthFloat(text) + 2.2f * textPx;
    const auto plate = juce::Rectangle<float>(width, 1.9f * textPx).withCentre(centre * k);
    g.setColour(ZelvikStyle::charcoal());
    g.fillRoundedRectangle(plate, 0.25f * textPx);
    g.setColour(ZelvikStyle::grey());
    g.drawRoundedRectangle(plate.reduced(0.08f * textPx), 0.22f * textPx, std::max(1.5f, 0.06f * textPx));
    g.drawRoundedRectangle(plate.reduced(0.22f * textPx), 0.16f * textPx, std::max(1.0f, 0.03f * textPx));
    ZelvikArt::drawCaption(g, image, text, plate, textPx, k, ZelvikStyle::white());
}

void drawLabel(juce::Graphics& g, const juce::Image& image, const Label& label, float k)
{
    const float textPx = captionDesignPx * k;
    // A label has one line or two; further line breaks add no height. Two lines give an area of
    // 1.3 x 15 x 2 = 39 design pixels, which grows equally up and down because the centre stays
    // put.
    const int lines = label.text.containsChar('\n') ? 2 : 1;
    const auto area =
        juce::Rectangle<float>(150.0f * k, 1.3f * textPx * static_cast<float>(lines)).withCentre(label.centre * k);
    ZelvikArt::drawCaption(g, image, label.text.toUpperCase(), area, textPx, k,
                           label.accent ? juce::Colour(ZelvikArt::amber) : ZelvikStyle::white(),
                           juce::Justification::centred, lines);
}

} // namespace

juce::Rectangle<float> headBody() noexcept
{
    return {60.0f, 140.0f, 1480.0f, 598.0f};
}

juce::Rectangle<float> headControlPanel() noexcept
{
    // Leaves 28 design pixels to the left, right and bottom edges of the body (88 - 60, 1540 -
    // 1512, 738 - 710), and starts 16 below the grille, which ends at 480. Change these rectangles
    // together.
    return {88.0f, 496.0f, 1424.0f, 214.0f};
}

juce::Image amplifierHead(const HeadDesign& design, float k)
{
    juce::Image image = newImage(juce::roundToInt(1600.0f * k), juce::roundToInt(900.0f * k));
    juce::Graphics g(image);
    const auto scaled = [k](juce::Rectangle<float> r) { return r * k; };

    // The body, with metal corners and a carrying handle on top.
    const auto bodyArea = scaled(headBody());
    juce::Path body;
    body.addRoundedRectangle(bodyArea, 26.0f * k);
    const auto handle = scaled({680.0f, 118.0f, 240.0f, 30.0f});
    // The handle reaches down to 148 while the body starts at 140, so it must be painted before
    // the body, which then hides its lower edge.
    g.setColour(ZelvikStyle::charcoal().darker(0.6f));
    g.fillRoundedRectangle(handle, 12.0f * k);
    g.setColour(ZelvikStyle::grey().withAlpha(0.5f));
    g.drawRoundedRectangle(handle, 12.0f * k, 1.5f * k);
    drawTolex(g, body, bodyArea, k);
    g.setColour(juce::Colours::black);
    g.strokePath(body, juce::PathStrokeType(3.0f * k));
    g.setColour(ZelvikStyle::grey().withAlpha(0.7f));
    g.drawRoundedRectangle(bodyArea.reduced(14.0f * k), 18.0f * k, 2.0f * k);
    for (const auto corner :
         {bodyArea.getTopLeft(), bodyArea.getTopRight(), bodyArea.getBottomLeft(), bodyArea.getBottomRight()}) {
        const auto cap = juce::Rectangle<float>(60.0f * k, 60.0f * k).withCentre(corner);
        g.saveState();
        // The cap is a full circle centred on the corner of the bounding box; clipping it to the
        // body leaves only the part that lies on the rounded corner.
        g.reduceClipRegion(body);
        g.setColour(ZelvikStyle::grey().darker(0.2f));
        g.fillEllipse(cap);
        g.setColour(ZelvikStyle::charcoal());
        g.drawEllipse(cap.reduced(1.0f * k), 2.0f * k);
        g.restoreState();
        // Steps from the corner towards the body's centre by a fixed fraction of the distance.
        // With half extents of 740 and 299 that is 19.6 design pixels across and about 7.9 down,
        // which keeps the screw inside the 26 pixel corner rounding.
        drawScrew(g, corner + (bodyArea.getCentre() - corner) * (14.0f / 740.0f) * 1.4f, 4.0f * k);
    }

    // The grille cloth: a slate weave in a grey frame, carrying the name plate.
    const auto grille = scaled({100.0f, 176.0f, 1400.0f, 304.0f});
    g.setColour(ZelvikStyle::slate().darker(0.55f));
    g.fillRect(grille);
    g.saveState();
    // The first thread is centred on the grille's edge and half of it would fall outside; the clip
    // cuts it off, and the frame drawn afterwards covers the seam.
    g.reduceClipRegion(grille.toNearestInt());
    g.setColour(ZelvikStyle::grey().withAlpha(0.13f));
    for (float x = grille.getX(); x < grille.getRight(); x += 6.0f * k)
        g.drawLine(x, grille.getY(), x, grille.getBottom(), 1.6f * k);
    for (float y = grille.getY(); y < grille.getBottom(); y += 6.0f * k)
        g.drawLine(grille.getX(), y, grille.getRight(), y, 1.6f * k);
    g.restoreState();
    g.setColour(ZelvikStyle::grey());
    g.drawRect(grille, 2.0f * k);
    drawNamePlate(g, image, design.modelName, {800.0f, 370.0f}, nameDesignPx, k);

    // The control panel, screwed on at its corners, and its framed sections.
    const auto panel = scaled(headControlPanel());
    g.setColour(ZelvikStyle::slate().darker(0.35f));
    g.fillRoundedRectangle(panel, 8.0f * k);
    g.setColour(ZelvikStyle::grey());
    g.drawRoundedRectangle(panel, 8.0f * k, 2.0f * k);
    for (const auto corner : {panel.getTopLeft(), panel.getTopRight(), panel.getBottomLeft(), panel.getBottomRight()})
        drawScrew(g,
                  corner + juce::Point<float>(corner.x < panel.getCentreX() ? 1.0f : -1.0f,
                                              corner.y < panel.getCentreY() ? 1.0f : -1.0f) *
                               (10.0f * k),
                  4.0f * k);
    for (const Section& section : design.sections) {
        const auto area = scaled(section.area);
        g.setColour(ZelvikStyle::slate());
        g.fillRoundedRectangle(area, 6.0f * k);
        g.setColour(juce::Colour(ZelvikArt::amber).withAlpha(0.7f));
        g.drawRoundedRectangle(area, 6.0f * k, 1.5f * k);
    }
    for (const Label& label : design.labels)
        drawLabel(g, image, label, k);
    return image;
}

juce::Image pedal(const PedalDesign& design, float k)
{
    // Sizes are rounded to whole pixels, so 533 at a scale of 1.5 gives 800 rather than 799.5.
    juce::Image image = newImage(juce::roundToInt(533.0f * k), juce::roundToInt(533.0f * k));
    juce::Graphics g(image);
    const auto bodyArea = design.body * k;
    juce::Path body;
    body.addRoundedRectangle(bodyArea, 30.0f * k);
    g.setGradientFill(juce::ColourGradient(ZelvikStyle::slate().brighter(0.12f), bodyArea.getTopLeft(),
                                           ZelvikStyle::slate().darker(0.2f), bodyArea.getBottomLeft(), false));
    g.fillPath(body);
    g.setColour(juce::Colours::black);
    g.strokePath(body, juce::PathStrokeType(3.0f * k));
    g.setColour(ZelvikStyle::grey().withAlpha(0.8f));
    g.drawRoundedRectangle(bodyArea.reduced(7.0f * k), 24.0f * k, 1.5f * k);
    for (const auto corner :
         {bodyArea.getTopLeft(), bodyArea.getTopRight(), bodyArea.getBottomLeft(), bodyArea.getBottomRight()})
        drawScrew(g,
                  corner + juce::Point<float>(corner.x < bodyArea.getCentreX() ? 1.0f : -1.0f,
                                              corner.y < bodyArea.getCentreY() ? 1.0f : -1.0f) *
                               (20.0f * k),
                  5.0f * k);

    // A bezel round the lamp and a threaded ring round the footswitch.
    const auto lamp = juce::Rectangle<float>(22.0f * k, 22.0f * k).withCentre(design.lamp * k);
    g.setColour(ZelvikStyle::charcoal());
    g.fillEllipse(lamp);
    g.setColour(ZelvikStyle::grey());
    g.drawEllipse(lamp, 2.0f * k);
    // The default footswitch radius of 36 gives a ring of 45. The inner thread line, drawn 0.16 of
    // that further in, lies at 37.8, just outside the footswitch itself.
    const float ringRadius = design.footswitchRadius * 1.25f * k;
    const auto ring = juce::Rectangle<float>(2.0f * ringRadius, 2.0f * ringRadius).withCentre(design.footswitch * k);
    g.setColour(ZelvikStyle::charcoal().darker(0.3f));
    g.fillEllipse(ring);
    g.setColour(ZelvikStyle::grey());
    g.drawEllipse(ring.reduced(1.5f * k), 3.0f * k);
    g.drawEllipse(ring.reduced(0.16f * ringRadius), 1.0f * k);

    // The name on a charcoal band across the enclosure.
    const auto band = juce::Rectangle<float>(bodyArea.getWidth() - 16.0f * k, 44.0f * k)
                          .withCentre({bodyArea.getCentreX(), design.nameY * k});
    g.setColour(ZelvikStyle::charcoal());
    g.fillRect(band);
    g.setColour(ZelvikStyle::grey());
    g.drawLine(band.getX(), band.getY(), band.getRight(), band.getY(), 1.5f * k);
    g.drawLine(band.getX(), band.getBottom(), band.getRight(), band.getBottom(), 1.5f * k);
    ZelvikArt::drawCaption(g, image, design.modelName.toUpperCase(), band.reduced(8.0f * k, 0.0f), 24.0f * k, k,
                           ZelvikStyle::white());

    for (const Label& label : design.labels)
        drawLabel(g, image, label, k);
    return image;
}

juce::Image selectorTile(const juce::Image& plate, juce::Rectangle<int> visible, int width, int height,
                         int pictureWidth)
{
    juce::Image image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    g.fillAll(ZelvikStyle::charcoal());
    // The margin is 5 percent of the height on all four sides: at a height of 100 the picture gets
    // `pictureWidth` - 10 by 90.
    const auto area = juce::Rectangle<float>(static_cast<float>(pictureWidth), static_cast<float>(height))
                          .reduced(0.05f * static_cast<float>(height));
    // Keeps the proportions of `visible` and centres it in the area. `visible` has to lie within
    // `plate`: clipping drops whatever falls outside, and the smaller remainder would be stretched
    // over a rectangle worked out for the whole.
    const auto placed = juce::RectanglePlacement(juce::RectanglePlacement::centred).appliedTo(visible.toFloat(), area);
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    g.drawImage(plate.getClippedImage(visible), placed);
    g.setColour(ZelvikStyle::grey());
    // A one pixel rule on the last row but one, across the full width including the text part.
    g.drawHorizontalLine(height - 2, 0.0f, static_cast<float>(width));
    return image;
}

} // namespace ZelvikFaceplateArt
