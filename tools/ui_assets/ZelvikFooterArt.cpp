/*
 * Draws the footer and tuner pictures with JUCE's software renderer and returns them as archive
 * entries. The glyph functions build vector paths in a unit square, which the strip functions
 * scale and fill, while the tuner backdrop is laid out directly in scaled popup units. A strip
 * stacks its frames from top to bottom, so frame n starts at n times the frame height. The
 * functions share nothing but constants, and every call for the entries draws the whole set again.
 */
#include "tools/ui_assets/ZelvikFooterArt.h"

#include "tools/ui_assets/ZelvikArt.h"
#include "ui/style/ZelvikStyle.h"

#include <cmath>

namespace ZelvikFooterArt {

namespace {

constexpr int iconPx = 56;
constexpr int moduleWidth = 180;
constexpr int moduleHeight = 120;
constexpr int tunerWidth = 1500;
constexpr int tunerHeight = 497;
constexpr int mutePx = 84;
constexpr int knobFrames = 111;
constexpr int knobPx = 120;

constexpr float pi = juce::MathConstants<float>::pi;

// The image starts out transparent, so whatever a drawing leaves uncovered, such as the margin
// around a module plate, stays see-through.
juce::Image newImage(int width, int height)
{
    return juce::Image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
}

// A gear of eight teeth with a round hole, in the unit square.
juce::Path gearShape()
{
    juce::Path gear;
    constexpr int teeth = 8;
    const float outer = 0.5f;
    const float inner = 0.38f;
    for (int i = 0; i < 2 * teeth; ++i) {
        // Angles run clockwise from the top in steps of 22.5 degrees, each centred on i * 22.5:
        // step 0 is a tooth from -11.25 to 11.25 degrees, step 1 a gap from there to 33.75.
        const float a0 = (static_cast<float>(i) - 0.5f) * pi / teeth;
        const float a1 = (static_cast<float>(i) + 0.5f) * pi / teeth;
        const float r = i % 2 == 0 ? outer : inner;
        const juce::Point<float> p0(0.5f + r * std::sin(a0), 0.5f - r * std::cos(a0));
        const juce::Point<float> p1(0.5f + r * std::sin(a1), 0.5f - r * std::cos(a1));
        // Neighbouring steps meet at one angle but at different radii, so the line to p0 is a
        // tooth's radial flank and the line to p1 its top or the floor of a gap.
        if (i == 0)
            gear.startNewSubPath(p0);
        else
            gear.lineTo(p0);
        gear.lineTo(p1);
    }
    gear.closeSubPath();
    gear.addEllipse(0.34f, 0.34f, 0.32f, 0.32f);
    // Even-odd filling makes the ellipse a hole whichever way the two outlines run.
    gear.setUsingNonZeroWinding(false);
    return gear;
}

// The module glyphs, each in the unit square.
juce::Path tuningForkGlyph()
{
    juce::Path lines;
    lines.startNewSubPath(0.35f, 0.05f);
    lines.lineTo(0.35f, 0.5f);
    lines.quadraticTo(0.35f, 0.68f, 0.5f, 0.68f);
    lines.quadraticTo(0.65f, 0.68f, 0.65f, 0.5f);
    lines.lineTo(0.65f, 0.05f);
    lines.startNewSubPath(0.5f, 0.68f);
    lines.lineTo(0.5f, 0.95f);
    // The fork consists of open lines, so it is turned into a stroke's outline before the button
    // strip fills it; filling the bare lines would paint the space between the prongs.
    return ZelvikArt::stroked(lines, 0.1f);
}

juce::Path pedalGlyph()
{
    juce::Path shape;
    shape.addRoundedRectangle(0.2f, 0.05f, 0.6f, 0.9f, 0.08f);
    juce::Path holes;
    holes.addEllipse(0.42f, 0.62f, 0.16f, 0.16f);
    holes.addEllipse(0.3f, 0.16f, 0.12f, 0.12f);
    holes.addEllipse(0.58f, 0.16f, 0.12f, 0.12f);
    // The even-odd rule below cuts the holes out of the same path, so they must lie inside the
    // body and must not overlap one another: an area covered by two holes would be painted again.
    shape.addPath(holes);
    shape.setUsingNonZeroWinding(false);
    return shape;
}

juce::Path amplifierGlyph()
{
    juce::Path shape;
    shape.addRoundedRectangle(0.0f, 0.15f, 1.0f, 0.7f, 0.06f);
    juce::Path cut;
    cut.addRectangle(0.08f, 0.24f, 0.84f, 0.14f);
    for (int i = 0; i < 5; ++i)
        cut.addEllipse(0.14f + 0.16f * static_cast<float>(i), 0.5f, 0.08f, 0.08f);
    shape.addPath(cut);
    shape.setUsingNonZeroWinding(false);
    return shape;
}

juce::Path cabinetGlyph()
{
    juce::Path shape;
    shape.addRoundedRectangle(0.1f, 0.0f, 0.8f, 1.0f, 0.06f);
    juce::Path cones;
    cones.addEllipse(0.3f, 0.08f, 0.4f, 0.4f);
    cones.addEllipse(0.3f, 0.52f, 0.4f, 0.4f);
    shape.addPath(cones);
    shape.setUsingNonZeroWinding(false);
    return shape;
}

juce::Path effectsGlyph()
{
    juce::Path lines;
    lines.startNewSubPath(0.0f, 0.5f);
    for (int i = 1; i <= 40; ++i) {
        const float x = static_cast<float>(i) / 40.0f;
        // The amplitude falls linearly to zero, so the three sine periods end on the centre line
        // at the right edge.
        const float envelope = 1.0f - x;
        lines.lineTo(x, 0.5f - 0.4f * envelope * std::sin(x * 6.0f * pi));
    }
    return ZelvikArt::stroked(lines, 0.08f);
}

juce::Path midiGlyph()
{
    juce::Path shape;
    shape.addEllipse(0.0f, 0.0f, 1.0f, 1.0f);
    juce::Path holes;
    holes.addEllipse(0.42f, 0.7f, 0.16f, 0.16f);
    for (float angle : {-0.5f * pi, -0.25f * pi, 0.25f * pi, 0.5f * pi}) {
        // The hole's centre lies on a circle of radius 0.3 around (0.5, 0.55); subtracting 0.07,
        // half its size, gives the top-left corner. For -0.5 * pi the centre is (0.2, 0.55) and
        // the corner (0.13, 0.48).
        const float x = 0.5f + 0.3f * std::sin(angle) - 0.07f;
        const float y = 0.55f - 0.3f * std::cos(angle) - 0.07f;
        holes.addEllipse(x, y, 0.14f, 0.14f);
    }
    holes.addRectangle(0.44f, 0.04f, 0.12f, 0.1f);
    shape.addPath(holes);
    shape.setUsingNonZeroWinding(false);
    return shape;
}

// Frame 0 unlit: a charcoal plate with a grey edge and the glyph in grey; frame 1 lit: the plate in slate, an
// amber rule along the bottom edge and the glyph in white.
juce::Image moduleButtonStrip(const juce::Path& glyph)
{
    juce::Image strip = newImage(moduleWidth, 2 * moduleHeight);
    juce::Graphics g(strip);
    for (int frame = 0; frame < 2; ++frame) {
        const bool lit = frame == 1;
        const juce::Rectangle<float> bounds(0.0f, static_cast<float>(frame * moduleHeight),
                                            static_cast<float>(moduleWidth), static_cast<float>(moduleHeight));
        const auto plate = bounds.reduced(6.0f);
        g.setColour(lit ? ZelvikStyle::slate() : ZelvikStyle::charcoal());
        g.fillRoundedRectangle(plate, 14.0f);
        // This colour stays set for the glyph below, so the edge turns white along with it when
        // lit.
        g.setColour(lit ? ZelvikStyle::white() : ZelvikStyle::grey());
        g.drawRoundedRectangle(plate.reduced(1.0f), 14.0f, 2.0f);
        // The 168 x 108 plate leaves 67.2 x 64.8 for the glyph. The fit keeps proportions and goes
        // by the path's own bounds, not the unit square: the pedal, 0.6 x 0.9, is limited by
        // height and becomes 43.2 x 64.8.
        const auto glyphArea = plate.reduced(plate.getWidth() * 0.3f, plate.getHeight() * 0.2f);
        g.fillPath(glyph, glyph.getTransformToScaleToFit(glyphArea, true));
        if (lit) {
            g.setColour(juce::Colour(ZelvikArt::amber));
            g.fillRoundedRectangle(plate.getX() + 30.0f, plate.getBottom() - 12.0f, plate.getWidth() - 60.0f, 5.0f,
                                   2.5f);
        }
    }
    return strip;
}

// The tuner popup's backdrop: a charcoal panel with a grey edge, a slate band behind the meter, cent ticks from -50
// to +50 under it and three recessed wells behind the mute button, the knob and the reference field. Its
// proportions are those of the popup (1000 x 331), drawn at one and a half times the size.
juce::Image tunerBackdrop()
{
    juce::Image image = newImage(tunerWidth, tunerHeight);
    juce::Graphics g(image);
    const float s = static_cast<float>(tunerWidth) / 1000.0f;
    const auto bounds = image.getBounds().toFloat();
    g.setColour(ZelvikStyle::charcoal());
    g.fillRoundedRectangle(bounds, 12.0f);
    g.setColour(ZelvikStyle::grey());
    // Pulling the outline in by half its width of 3 keeps the whole stroke inside the image.
    g.drawRoundedRectangle(bounds.reduced(1.5f), 12.0f, 3.0f);

    g.setColour(ZelvikStyle::slate());
    g.fillRoundedRectangle(juce::Rectangle<float>(40.0f * s, 92.0f * s, 920.0f * s, 58.0f * s), 29.0f * s);

    for (int cents = -50; cents <= 50; cents += 5) {
        // In popup units -50 falls on x = 60, 0 on 500 and +50 on 940; multiplying by s, which is
        // 1.5, gives image pixels.
        const float x = (60.0f + 880.0f * static_cast<float>(cents + 50) / 100.0f) * s;
        // The remainder is zero for negative multiples too, so -50, -25, 0, 25 and 50 get the long
        // tick. All ticks end at y = 146 and grow upwards from there.
        const bool major = cents % 25 == 0;
        g.setColour(cents == 0 ? ZelvikStyle::white() : ZelvikStyle::grey());
        const float length = (major ? 14.0f : 7.0f) * s;
        g.fillRect(juce::Rectangle<float>(x - 1.0f, 146.0f * s - length, 2.0f, length));
    }

    const juce::Colour well = ZelvikStyle::charcoal().darker(0.4f);
    // These wells share one size and are placed by their centres in popup units, the first
    // covering x from 55 to 185; the larger one in the middle follows the loop.
    for (const auto& centre :
         {juce::Point<float>(120.0f, 244.0f), juce::Point<float>(306.0f, 244.0f), juce::Point<float>(882.0f, 244.0f)}) {
        g.setColour(well);
        g.fillRoundedRectangle(juce::Rectangle<float>(130.0f * s, 76.0f * s).withCentre(centre * s), 10.0f * s);
    }
    g.setColour(well);
    g.fillRoundedRectangle(
        juce::Rectangle<float>(180.0f * s, 110.0f * s).withCentre(juce::Point<float>(500.0f, 248.0f) * s), 10.0f * s);
    return image;
}

// A loudspeaker: with sound waves in grey (frame 0, sounding), crossed out in amber (frame 1, muted).
juce::Image muteStrip()
{
    juce::Path speaker;
    speaker.startNewSubPath(0.05f, 0.36f);
    speaker.lineTo(0.25f, 0.36f);
    speaker.lineTo(0.5f, 0.12f);
    speaker.lineTo(0.5f, 0.88f);
    speaker.lineTo(0.25f, 0.64f);
    speaker.lineTo(0.05f, 0.64f);
    speaker.closeSubPath();

    juce::Path waves;
    // Arc angles run clockwise from the top, so 0.2 pi to 0.8 pi, or 36 to 144 degrees, faces
    // right, away from the speaker. The final true starts a new sub-path; without it a line would
    // join the two arcs.
    waves.addCentredArc(0.5f, 0.5f, 0.2f, 0.2f, 0.0f, 0.2f * pi, 0.8f * pi, true);
    waves.addCentredArc(0.5f, 0.5f, 0.38f, 0.38f, 0.0f, 0.2f * pi, 0.8f * pi, true);
    juce::Path sounding = speaker;
    sounding.addPath(ZelvikArt::stroked(waves, 0.07f));

    juce::Path cross;
    cross.startNewSubPath(0.62f, 0.34f);
    cross.lineTo(0.94f, 0.66f);
    cross.startNewSubPath(0.94f, 0.34f);
    cross.lineTo(0.62f, 0.66f);
    juce::Path muted = speaker;
    muted.addPath(ZelvikArt::stroked(cross, 0.08f));

    juce::Image strip = newImage(mutePx, 2 * mutePx);
    juce::Graphics g(strip);
    g.drawImageAt(ZelvikArt::icon(sounding, ZelvikStyle::grey(), mutePx), 0, 0);
    g.drawImageAt(ZelvikArt::icon(muted, juce::Colour(ZelvikArt::amber), mutePx), 0, mutePx);
    return strip;
}

} // namespace

std::vector<ZelvikArtArchives::Entry> entries()
{
    // An entry's frame count has to match its strip, whose height is that count times the frame
    // height. A new member also needs a row and a higher total in the tests of "Commons".
    std::vector<ZelvikArtArchives::Entry> all;
    all.push_back({"IconGear.png", 1, ZelvikArt::icon(gearShape(), ZelvikStyle::white(), iconPx)});
    all.push_back({"ButtonTunerModule.png", 2, moduleButtonStrip(tuningForkGlyph())});
    all.push_back({"ButtonStompModule.png", 2, moduleButtonStrip(pedalGlyph())});
    all.push_back({"ButtonAmpModule.png", 2, moduleButtonStrip(amplifierGlyph())});
    all.push_back({"ButtonCabModule.png", 2, moduleButtonStrip(cabinetGlyph())});
    all.push_back({"ButtonFxModule.png", 2, moduleButtonStrip(effectsGlyph())});
    all.push_back({"ButtonMidiSettingsModule.png", 2, moduleButtonStrip(midiGlyph())});
    all.push_back({"TunerView.png", 1, tunerBackdrop()});
    all.push_back({"ButtonMute.png", 2, muteStrip()});
    all.push_back(
        {"KnobTuner.png", knobFrames, ZelvikArt::knobStrip(knobFrames, knobPx, juce::Colour(ZelvikArt::amber))});
    return all;
}

} // namespace ZelvikFooterArt
