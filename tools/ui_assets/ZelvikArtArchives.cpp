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
