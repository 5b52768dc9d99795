#include "tools/ui_assets/ZelvikArtArchives.h"

#include "tools/ui_assets/ZelvikArt.h"
#include "ui/style/ZelvikStyle.h"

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
constexpr int wordmarkWidth = 420;
constexpr int wordmarkHeight = 140;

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

// Two arrows pointing away from each other along the diagonal: the window grows or shrinks.
juce::Path resizeShape()
{
    juce::Path lines;
    lines.startNewSubPath(0.15f, 0.85f);
    lines.lineTo(0.85f, 0.15f);
    lines.startNewSubPath(0.5f, 0.15f);
    lines.lineTo(0.85f, 0.15f);
    lines.lineTo(0.85f, 0.5f);
    lines.startNewSubPath(0.15f, 0.5f);
    lines.lineTo(0.15f, 0.85f);
    lines.lineTo(0.5f, 0.85f);
    return stroked(lines, 0.12f);
}

// A circular arrow: a newer version waits.
juce::Path refreshShape()
{
    juce::Path arc;
    arc.addCentredArc(0.5f, 0.5f, 0.36f, 0.36f, 0.0f, 0.35f * juce::MathConstants<float>::pi,
                      1.85f * juce::MathConstants<float>::pi, true);
    juce::Path shape = stroked(arc, 0.12f);
    juce::Path head;
    head.addTriangle(0.38f, 0.0f, 0.7f, 0.14f, 0.4f, 0.32f);
    shape.addPath(head);
    return shape;
}

// A padlock, its shackle raised (open) or down (closed).
juce::Path lockShape(bool closed)
{
    juce::Path shackle;
    const float lift = closed ? 0.0f : 0.14f;
    shackle.startNewSubPath(0.3f, 0.46f);
    shackle.lineTo(0.3f, 0.3f - lift);
    shackle.addCentredArc(0.5f, 0.3f - lift, 0.2f, 0.2f, 0.0f, -0.5f * juce::MathConstants<float>::pi,
                          0.5f * juce::MathConstants<float>::pi);
    shackle.lineTo(0.7f, closed ? 0.46f : 0.3f - lift);
    juce::Path shape = stroked(shackle, 0.09f);
    juce::Path body;
    body.addRoundedRectangle(0.18f, 0.46f, 0.64f, 0.48f, 0.07f);
    shape.addPath(body);
    juce::Path keyhole;
    keyhole.addEllipse(0.45f, 0.6f, 0.1f, 0.1f);
    keyhole.addRectangle(0.48f, 0.66f, 0.04f, 0.14f);
    shape.addPath(keyhole);
    shape.setUsingNonZeroWinding(false);
    return shape;
}

// Frame 0 the open lock in grey, frame 1 the closed lock in white.
juce::Image lockStrip(int px)
{
    juce::Image strip(juce::Image::ARGB, px, 2 * px, true);
    juce::Graphics g(strip);
    g.drawImageAt(ZelvikArt::icon(lockShape(false), ZelvikStyle::grey(), px), 0, 0);
    g.drawImageAt(ZelvikArt::icon(lockShape(true), ZelvikStyle::white(), px), 0, px);
    return strip;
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
    entries.push_back({"Background.png", 1, ZelvikArt::editorBackground(fadeWidth, fadeHeight)});
    entries.push_back({"Logo.png", 1, ZelvikArt::wordmark(wordmarkWidth, wordmarkHeight)});
    entries.push_back({"IconResize.png", 1, ZelvikArt::icon(resizeShape(), white, iconPx)});
    entries.push_back(
        {"IconRefreshYellow.png", 1, ZelvikArt::icon(refreshShape(), juce::Colour(ZelvikArt::amber), iconPx)});
    entries.push_back({"ButtonLock.png", 2, lockStrip(iconPx)});
    return entries;
}

} // namespace

std::vector<Entry> entriesFor(const juce::String& archiveName)
{
    if (archiveName == "Commons")
        return commonsEntries();
    return {};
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
