#include "tools/ui_assets/ZelvikCabinetArt.h"

#include "tools/ui_assets/ZelvikArt.h"
#include "ui/style/ZelvikStyle.h"

#include <cmath>

namespace ZelvikCabinetArt {

namespace {

juce::Image newImage(int width, int height)
{
    return juce::Image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
}

// One speaker cone: a grey surround, a darker cone with concentric ridges and a domed dust cap.
void drawSpeaker(juce::Graphics& g, juce::Point<float> centre, float radius)
{
    const auto circle = [centre](float r) { return juce::Rectangle<float>(2.0f * r, 2.0f * r).withCentre(centre); };
    g.setColour(ZelvikStyle::grey().darker(0.5f));
    g.fillEllipse(circle(radius));
    g.setColour(ZelvikStyle::charcoal().darker(0.3f));
    g.fillEllipse(circle(radius * 0.9f));
    g.setColour(ZelvikStyle::grey().withAlpha(0.25f));
    for (float ring = 0.75f; ring > 0.3f; ring -= 0.15f)
        g.drawEllipse(circle(radius * ring), std::max(1.0f, radius * 0.012f));
    juce::ColourGradient cap(ZelvikStyle::grey(), centre.translated(-radius * 0.08f, -radius * 0.08f),
                             ZelvikStyle::charcoal(), centre.translated(radius * 0.2f, radius * 0.2f), true);
    g.setGradientFill(cap);
    g.fillEllipse(circle(radius * 0.22f));
}

// The grille cloth over the front: a basket weave, a diamond mesh or horizontal slats.
void drawGrille(juce::Graphics& g, Design design, juce::Rectangle<float> front)
{
    g.saveState();
    g.reduceClipRegion(front.toNearestInt());
    g.setColour(ZelvikStyle::slate().darker(0.6f));
    g.fillRect(front);
    const float step = front.getWidth() / 48.0f;
    g.setColour(ZelvikStyle::grey().withAlpha(0.22f));
    if (design == Design::brit) {
        for (float x = front.getX(); x < front.getRight(); x += step)
            g.drawLine(x, front.getY(), x, front.getBottom(), step * 0.35f);
        for (float y = front.getY(); y < front.getBottom(); y += step)
            g.drawLine(front.getX(), y, front.getRight(), y, step * 0.35f);
    } else if (design == Design::cali2000) {
        const float span = front.getWidth() + front.getHeight();
        for (float d = -span; d < span; d += step * 1.5f) {
            g.drawLine(front.getX() + d, front.getY(), front.getX() + d + front.getHeight(), front.getBottom(), 1.5f);
            g.drawLine(front.getX() + d, front.getBottom(), front.getX() + d + front.getHeight(), front.getY(), 1.5f);
        }
    } else {
        for (float y = front.getY(); y < front.getBottom(); y += step * 1.2f)
            g.fillRect(front.getX(), y, front.getWidth(), step * 0.5f);
    }
    g.restoreState();
}

} // namespace

juce::Image backdrop()
{
    juce::Image image = newImage(pictureWidth, pictureHeight);
    juce::Graphics g(image);
    g.fillAll(ZelvikStyle::charcoal());
    // One plate per cabinet half, leaving a gutter in the middle under the balance slider's row; the plates end above
    // the footer's controls, whose highest (the meters) start 775 design pixels down.
    const float margin = 36.0f;
    const float gutter = 18.0f;
    const float half = static_cast<float>(pictureWidth) / 2.0f;
    const float plateBottom = 1.5f * 768.0f;
    for (const juce::Rectangle<float> plate :
         {juce::Rectangle<float>(margin, 180.0f, half - margin - gutter, plateBottom - 180.0f),
          juce::Rectangle<float>(half + gutter, 180.0f, half - margin - gutter, plateBottom - 180.0f)}) {
        g.setColour(ZelvikStyle::slate().withAlpha(0.55f));
        g.fillRoundedRectangle(plate, 18.0f);
        g.setColour(ZelvikStyle::grey().withAlpha(0.5f));
        g.drawRoundedRectangle(plate.reduced(1.0f), 18.0f, 2.0f);
    }
    // The discs the microphones move on, shown as rings when no cabinet picture covers them.
    for (const float x : {leftDiscX, rightDiscX}) {
        const auto disc = juce::Rectangle<float>(2.0f * discRadius, 2.0f * discRadius).withCentre({x, discY});
        g.setColour(ZelvikStyle::charcoal().darker(0.4f));
        g.fillEllipse(disc);
        g.setColour(ZelvikStyle::grey().withAlpha(0.6f));
        g.drawEllipse(disc.reduced(2.0f), 3.0f);
        g.drawEllipse(disc.reduced(discRadius * 0.5f), 1.5f);
        g.drawLine(x - discRadius, discY, x + discRadius, discY, 1.0f);
        g.drawLine(x, discY - discRadius, x, discY + discRadius, 1.0f);
    }
    // Captions under the knobs of both sides (design centres of the panel, times 1.5), white on the backdrop.
    constexpr float toPixels = 1.5f;
    const char* const knobCaptions[] = {"DISTANCE", "ANGLE", "HIGH PASS", "LOW PASS", "RESONANCE"};
    for (int knob = 0; knob < 5; ++knob)
        for (const float x : {202.0f, 1401.0f}) {
            const float y = static_cast<float>(309 + 80 * knob + 40);
            ZelvikArt::drawCaption(
                g, image, knobCaptions[knob],
                juce::Rectangle<float>(130.0f * toPixels, 20.0f * toPixels).withCentre({x * toPixels, y * toPixels}),
                15.0f * toPixels, toPixels, ZelvikStyle::white());
        }
    return image;
}

juce::Image speakerFront(Design design, bool left)
{
    juce::Image image = newImage(pictureWidth, pictureHeight);
    juce::Graphics g(image);
    const juce::Point<float> centre(left ? leftDiscX : rightDiscX, discY);
    // The cabinet's baffle: a rounded square just larger than the disc, with a grey piping round the grille.
    const float side = 2.0f * discRadius * 1.08f;
    const auto front = juce::Rectangle<float>(side, side).withCentre(centre);
    juce::Path baffle;
    baffle.addRoundedRectangle(front, side * 0.05f);
    g.setColour(ZelvikStyle::charcoal().darker(0.5f));
    g.fillPath(baffle);
    drawGrille(g, design, front.reduced(side * 0.03f));

    // Every built-in cabinet is a 4x12: four speakers in a square, behind the grille of its design.
    for (const float dx : {-0.5f, 0.5f})
        for (const float dy : {-0.5f, 0.5f})
            drawSpeaker(g, centre.translated(dx * discRadius, dy * discRadius), discRadius * 0.44f);
    g.setColour(ZelvikStyle::grey());
    g.strokePath(baffle, juce::PathStrokeType(4.0f));
    return image;
}

juce::Image microphoneStrip(int frames, int framePx)
{
    juce::Image image = newImage(framePx, frames * framePx);
    juce::Graphics g(image);
    const float size = static_cast<float>(framePx);
    for (int frame = 0; frame < frames; ++frame) {
        const juce::Point<float> centre(size / 2.0f, static_cast<float>(frame) * size + size / 2.0f);
        const float degrees = frames > 1 ? 45.0f * static_cast<float>(frame) / static_cast<float>(frames - 1) : 0.0f;
        const auto turn =
            juce::AffineTransform::rotation(degrees * juce::MathConstants<float>::pi / 180.0f, centre.x, centre.y);

        // The body reaches back from the capsule, turned with the angle; the capsule stays over the same spot.
        juce::Path body;
        body.addRoundedRectangle(centre.x - size * 0.09f, centre.y, size * 0.18f, size * 0.44f, size * 0.05f);
        g.setColour(ZelvikStyle::charcoal().darker(0.2f));
        g.fillPath(body, turn);
        g.setColour(ZelvikStyle::grey());
        g.strokePath(body, juce::PathStrokeType(std::max(1.0f, size * 0.015f)), turn);

        const auto capsule = juce::Rectangle<float>(size * 0.34f, size * 0.34f).withCentre(centre);
        g.setColour(ZelvikStyle::grey().brighter(0.2f));
        g.fillEllipse(capsule);
        g.setColour(ZelvikStyle::charcoal());
        // The mesh of the capsule, turned too so that every frame differs.
        juce::Path mesh;
        for (float offset = -0.12f; offset <= 0.121f; offset += 0.06f) {
            mesh.startNewSubPath(centre.x - size * 0.17f, centre.y + offset * size);
            mesh.lineTo(centre.x + size * 0.17f, centre.y + offset * size);
        }
        g.saveState();
        g.reduceClipRegion(capsule.toNearestInt());
        g.strokePath(mesh, juce::PathStrokeType(std::max(1.0f, size * 0.012f)), turn);
        g.restoreState();
        g.setColour(ZelvikStyle::white());
        g.drawEllipse(capsule.reduced(1.0f), std::max(1.5f, size * 0.02f));
    }
    return image;
}

} // namespace ZelvikCabinetArt
