#include "tools/ui_assets/ZelvikArtArchives.h"

#include "tools/ui_assets/ZelvikArt.h"
#include "ui/style/ZelvikStyle.h"

#include <algorithm>
#include <cmath>

namespace ZelvikArtArchives {

namespace {

// Design sizes of the shared art, drawn at twice the size they appear at so frames stay sharp on a 2x display.
constexpr int knobFrames = 111;
constexpr int knobPx = 120;
constexpr int buttonPx = 54;
constexpr int iconPx = 56;
constexpr int fadeWidth = 2400;
constexpr int fadeHeight = 1350;
constexpr int logoPx = 256;

juce::Path stroked(const juce::Path& centreLine, float thickness)
{
    juce::Path outline;
    juce::PathStrokeType(thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath(outline, centreLine);
    return outline;
}

juce::Path closeShape()
{
    juce::Path lines;
    lines.startNewSubPath(0.0f, 0.0f);
    lines.lineTo(1.0f, 1.0f);
    lines.startNewSubPath(1.0f, 0.0f);
    lines.lineTo(0.0f, 1.0f);
    return stroked(lines, 0.14f);
}

juce::Path chevron(bool pointsLeft)
{
    juce::Path lines;
    const float tip = pointsLeft ? 0.25f : 0.75f;
    const float back = pointsLeft ? 0.65f : 0.35f;
    lines.startNewSubPath(back, 0.1f);
    lines.lineTo(tip, 0.5f);
    lines.lineTo(back, 0.9f);
    return stroked(lines, 0.14f);
}

// A glyph of Inter Bold cut out of `shape` (even-odd filling), centred in the unit square's lower part.
juce::Path withCutGlyph(juce::Path shape, const juce::String& glyph, juce::Rectangle<float> area)
{
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText(ZelvikStyle::fontOn(ZelvikStyle::interBold(), area.getHeight()), glyph, area.getX(),
                         area.getY(), area.getWidth(), area.getHeight(), juce::Justification::centred, 1);
    glyphs.createPath(shape);
    shape.setUsingNonZeroWinding(false);
    return shape;
}

juce::Path warningShape()
{
    juce::Path triangle;
    triangle.addTriangle(50.0f, 0.0f, 100.0f, 88.0f, 0.0f, 88.0f);
    return withCutGlyph(triangle.createPathWithRoundedCorners(8.0f), "!", {30.0f, 26.0f, 40.0f, 56.0f});
}

juce::Path infoShape()
{
    juce::Path disc;
    disc.addEllipse(0.0f, 0.0f, 100.0f, 100.0f);
    return withCutGlyph(disc, "i", {30.0f, 18.0f, 40.0f, 64.0f});
}

std::vector<Entry> commonsEntries()
{
    const juce::Colour white = ZelvikStyle::white();
    std::vector<Entry> entries;
    entries.push_back({"KnobDefault.png", knobFrames, ZelvikArt::knobStrip(knobFrames, knobPx)});
    entries.push_back({"ButtonPower.png", 2, ZelvikArt::toggleStrip(ZelvikArt::powerSymbol(), buttonPx)});
    entries.push_back({"ButtonPhase.png", 2, ZelvikArt::toggleStrip(ZelvikArt::phaseSymbol(), buttonPx)});
    entries.push_back({"ButtonLink.png", 2, ZelvikArt::toggleStrip(ZelvikArt::linkSymbol(), buttonPx)});
    entries.push_back({"IconClose.png", 1, ZelvikArt::icon(closeShape(), white, iconPx)});
    entries.push_back({"IconPrev.png", 1, ZelvikArt::icon(chevron(true), white, iconPx)});
    entries.push_back({"IconNext.png", 1, ZelvikArt::icon(chevron(false), white, iconPx)});
    entries.push_back({"IconWarning.png", 1, ZelvikArt::icon(warningShape(), juce::Colour(ZelvikArt::amber), iconPx)});
    entries.push_back({"IconInfo.png", 1, ZelvikArt::icon(infoShape(), ZelvikStyle::grey(), iconPx)});
    entries.push_back({"BackgroundFade.png", 1, ZelvikArt::fadeOverlay(fadeWidth, fadeHeight)});
    return entries;
}

// The pedal and effect panels: knob strips of 128 frames drawn at 1.5 times the size they appear at, buttons and
// lamps at twice theirs, and an 800 x 800 background shown at 533 x 533.
constexpr int panelKnobFrames = 128;
constexpr int panelKnobPx = 144;
constexpr int footswitchPx = 144;
constexpr int lampPx = 40;
constexpr int panelBackgroundPx = 800;
constexpr float panelArtScale = 800.0f / 533.0f;
constexpr int eqKnobPx = 96;
constexpr int syncWidth = 80;
constexpr int syncHeight = 48;

// A caption under a control centred at (x, y) of the 533 x 533 design space, `below` design pixels lower.
ZelvikArt::Caption captionUnder(const char* text, float x, float y, float below)
{
    return {text, {x * panelArtScale, (y + below) * panelArtScale}, 14.0f};
}

struct PanelCaption
{
    const char* text;
    float x;
    float y;
    float below;
};

std::vector<Entry> panelEntries(const juce::String& modelName, const std::vector<PanelCaption>& captions,
                                bool standardKnob)
{
    std::vector<ZelvikArt::Caption> drawn;
    for (const PanelCaption& caption : captions)
        drawn.push_back(captionUnder(caption.text, caption.x, caption.y, caption.below));
    std::vector<Entry> entries;
    if (standardKnob)
        entries.push_back({"Knob.png", panelKnobFrames, ZelvikArt::knobStrip(panelKnobFrames, panelKnobPx)});
    entries.push_back({"ButtonFootswitch.png", 2, ZelvikArt::kickButtonStrip(footswitchPx)});
    entries.push_back({"IndicatorPower.png", 2, ZelvikArt::lampStrip(lampPx)});
    entries.push_back(
        {"Background.png", 1,
         ZelvikArt::background(panelBackgroundPx, panelBackgroundPx, ZelvikStyle::slate(), modelName, drawn)});
    return entries;
}

// A knob strip whose rim and whole pointer are drawn in `accent`, over the standard knob's geometry.
juce::Image accentKnobStrip(int frames, int framePx, juce::Colour accent)
{
    juce::Image image = ZelvikArt::knobStrip(frames, framePx, accent);
    juce::Graphics g(image);
    const float size = static_cast<float>(framePx);
    const float radius = 0.42f * size;
    const float rim = std::max(2.0f, 0.05f * size);
    const float width = std::max(2.0f, 0.055f * size);
    g.setColour(accent);
    for (int frame = 0; frame < frames; ++frame) {
        const juce::Point<float> centre(0.5f * size, (static_cast<float>(frame) + 0.5f) * size);
        g.drawEllipse(juce::Rectangle<float>(2.0f * radius - rim, 2.0f * radius - rim).withCentre(centre), rim);
        const float angle = juce::degreesToRadians(ZelvikArt::knobAngleDegrees(frame, frames));
        const juce::Point<float> direction(std::sin(angle), -std::cos(angle));
        g.drawLine({centre + direction * (0.12f * size), centre + direction * (radius - rim - 0.04f * size)}, width);
    }
    return image;
}

// A two-frame switch of `syncWidth` x `syncHeight`: a charcoal plate with a grey edge and a lamp, lit amber in
// frame 0 and dark in frame 1 (its panel shows it reversed, so frame 0 is "on").
juce::Image syncButtonStrip()
{
    juce::Image image(juce::Image::ARGB, syncWidth, 2 * syncHeight, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    for (int frame = 0; frame < 2; ++frame) {
        const juce::Rectangle<float> plate =
            juce::Rectangle<float>(0.0f, static_cast<float>(frame * syncHeight), static_cast<float>(syncWidth),
                                   static_cast<float>(syncHeight))
                .reduced(2.0f);
        g.setColour(ZelvikStyle::charcoal());
        g.fillRoundedRectangle(plate, 6.0f);
        g.setColour(ZelvikStyle::grey());
        g.drawRoundedRectangle(plate, 6.0f, 2.0f);
        g.setColour(frame == 0 ? juce::Colour(ZelvikArt::amber) : ZelvikStyle::grey().darker(0.6f));
        g.fillEllipse(juce::Rectangle<float>(16.0f, 16.0f).withCentre(plate.getCentre()));
    }
    return image;
}

// Captions sit below knobs of 96 design pixels (58) or of 72 (46).
std::vector<Entry> pedalEntries(const juce::String& archiveName)
{
    if (archiveName == "Basic Compressor")
        return panelEntries(archiveName,
                            {{"Threshold", 201, 121, 58},
                             {"Ratio", 332, 121, 58},
                             {"Makeup", 266, 176, 46},
                             {"Attack", 201, 232, 58},
                             {"Release", 332, 232, 58}},
                            true);
    if (archiveName == "Sovrelle")
        return panelEntries(archiveName, {{"Up", 328, 132, 58}, {"Down", 204, 132, 58}, {"Dry", 267, 229, 58}}, true);
    if (archiveName == "Grelvane")
        return panelEntries(
            archiveName,
            {{"Drive", 333, 120, 58}, {"Level", 201, 120, 58}, {"HPF", 201, 231, 58}, {"LPF", 333, 231, 58}}, true);
    if (archiveName == "Ostrovel")
        return panelEntries(archiveName,
                            {{"Overdrive", 204, 132, 58}, {"Balance", 328, 132, 58}, {"Tone", 267, 229, 58}}, true);
    return {};
}

std::vector<Entry> effectEntries(const juce::String& archiveName)
{
    if (archiveName == "Digital Delay") {
        std::vector<Entry> entries = panelEntries(archiveName,
                                                  {{"Wet", 107, 143, 58},
                                                   {"Dry", 214, 143, 58},
                                                   {"Feedback", 323, 143, 58},
                                                   {"Depth", 104, 292, 58},
                                                   {"Rate", 214, 292, 58},
                                                   {"HPF", 324, 292, 58},
                                                   {"LPF", 435, 292, 58},
                                                   {"Ping Pong", 96, 381, 26},
                                                   {"Tap", 378, 378, 46},
                                                   {"Sync", 440, 381, 26}},
                                                  true);
        entries.push_back({"ButtonSync.png", 2, syncButtonStrip()});
        return entries;
    }
    if (archiveName == "Digital Reverb")
        return panelEntries(archiveName,
                            {{"Wet", 107, 143, 58},
                             {"Dry", 214, 143, 58},
                             {"Pre Delay", 323, 143, 58},
                             {"Time", 431, 143, 58},
                             {"Depth", 107, 249, 58},
                             {"Rate", 214, 249, 58},
                             {"HPF", 324, 249, 58},
                             {"LPF", 435, 249, 58}},
                            true);
    if (archiveName == "Parametric Eq") {
        std::vector<Entry> entries = panelEntries(archiveName,
                                                  {{"HPF", 73, 142, 46},
                                                   {"Low Freq", 73, 246, 46},
                                                   {"Low Gain", 73, 350, 48},
                                                   {"Freq 1", 170, 142, 46},
                                                   {"Q 1", 170, 246, 40},
                                                   {"Gain 1", 170, 350, 48},
                                                   {"Freq 2", 266, 142, 46},
                                                   {"Q 2", 266, 246, 40},
                                                   {"Gain 2", 266, 350, 48},
                                                   {"Freq 3", 363, 142, 46},
                                                   {"Q 3", 363, 246, 40},
                                                   {"Gain 3", 363, 350, 48},
                                                   {"High Freq", 460, 246, 46},
                                                   {"High Gain", 460, 350, 48},
                                                   {"LPF", 460, 142, 46}},
                                                  false);
        entries.push_back(
            {"KnobRed.png", panelKnobFrames, accentKnobStrip(panelKnobFrames, eqKnobPx, juce::Colour(0xFFE0524Fu))});
        entries.push_back(
            {"KnobCyan.png", panelKnobFrames, accentKnobStrip(panelKnobFrames, eqKnobPx, juce::Colour(0xFF3FBFD0u))});
        entries.push_back(
            {"KnobViolet.png", panelKnobFrames, accentKnobStrip(panelKnobFrames, eqKnobPx, juce::Colour(0xFF9A7FE0u))});
        return entries;
    }
    return pedalEntries(archiveName);
}

} // namespace

std::vector<Entry> entriesFor(const juce::String& archiveName)
{
    if (archiveName == "Commons")
        return commonsEntries();
    return effectEntries(archiveName);
}

juce::Image logoImage()
{
    return ZelvikArt::logo(logoPx);
}

juce::MemoryBlock encodePng(const juce::Image& image)
{
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat().writeImageToStream(image, stream);
    return stream.getMemoryBlock();
}

namespace {

bool writePng(const juce::Image& image, const juce::File& file)
{
    const juce::MemoryBlock bytes = encodePng(image);
    return bytes.getSize() > 0 && file.replaceWithData(bytes.getData(), bytes.getSize());
}

} // namespace

bool writeArchive(const juce::String& archiveName, const juce::File& folder)
{
    if (!folder.createDirectory())
        return false;
    for (const Entry& entry : entriesFor(archiveName))
        if (!writePng(entry.image, folder.getChildFile(entry.fileName)))
            return false;
    return true;
}

bool writeLogo(const juce::File& file)
{
    return file.getParentDirectory().createDirectory() && writePng(logoImage(), file);
}

} // namespace ZelvikArtArchives
