/*
 * Supplies the shared colours and typefaces, each made by its accessor on the first call and
 * handed out again afterwards. Three typefaces are loaded straight from embedded font data. The
 * seven-segment one also passes through withCapitalC, which takes the outline of E apart with
 * subPathsOf and builds a new face around the result.
 */
#include "ui/style/ZelvikStyle.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace VantorEmbedded {
// The arrays have no bound here, so sizeof can't be used on them and each needs its separate size.
extern const unsigned char fontInterMedium[];
extern const std::size_t fontInterMediumSize;
extern const unsigned char fontInterBold[];
extern const std::size_t fontInterBoldSize;
extern const unsigned char fontInterMediumItalic[];
extern const std::size_t fontInterMediumItalicSize;
extern const unsigned char fontAlarmClock[];
extern const std::size_t fontAlarmClockSize;
} // namespace VantorEmbedded

namespace ZelvikStyle {

namespace {

juce::Typeface::Ptr makeTypeface(const unsigned char* data, std::size_t size)
{
    return juce::Typeface::createSystemTypefaceFor(data, size);
}

// The closed outlines of `path`, one path each.
std::vector<juce::Path> subPathsOf(const juce::Path& path)
{
    std::vector<juce::Path> parts;
    for (juce::Path::Iterator it(path); it.next();) {
        using Element = juce::Path::Iterator::PathElementType;
        // The check for an empty list covers a path that doesn't open with a start element;
        // without it parts.back() would be called on an empty vector.
        if (it.elementType == Element::startNewSubPath || parts.empty())
            parts.emplace_back();
        juce::Path& part = parts.back();
        switch (it.elementType) {
        case Element::startNewSubPath:
            part.startNewSubPath(it.x1, it.y1);
            break;
        case Element::lineTo:
            part.lineTo(it.x1, it.y1);
            break;
        case Element::quadraticTo:
            part.quadraticTo(it.x1, it.y1, it.x2, it.y2);
            break;
        case Element::cubicTo:
            part.cubicTo(it.x1, it.y1, it.x2, it.y2, it.x3, it.y3);
            break;
        case Element::closePath:
            part.closeSubPath();
            break;
        }
    }
    return parts;
}

// The seven-segment face with a capital C: the face draws "C" with the lower segments of a small c, so the tuner's
// note C would read as "c". The capital is the face's own E without its middle segment.
juce::Typeface::Ptr withCapitalC(const juce::Typeface::Ptr& face)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    face->getGlyphPositions("E", glyphs, offsets);
    juce::Path e;
    // With no usable E there is nothing to build from, so the face is returned unchanged and keeps
    // its own C.
    if (glyphs.isEmpty() || !face->getOutlineForGlyph(glyphs[0], e))
        return face;
    const std::vector<juce::Path> segments = subPathsOf(e);
    const float middleY = e.getBounds().getCentreY();
    // The middle segment is the one whose centre lies nearest the half height of the whole E. The
    // top and bottom bars and the uprights lie further off.
    const auto middle = std::min_element(segments.begin(), segments.end(), [middleY](const auto& a, const auto& b) {
        return std::abs(a.getBounds().getCentreY() - middleY) < std::abs(b.getBounds().getCentreY() - middleY);
    });
    juce::Path capital;
    for (auto it = segments.begin(); it != segments.end(); ++it)
        if (it != middle)
            capital.addPath(*it);

    auto custom = new juce::CustomTypeface();
    custom->setCharacteristics(face->getName(), face->getStyle(), face->getAscent(), L' ');
    // The two copies leave out C itself: 35 characters from 0x20 to B, then 59 from D to 0x7e.
    // Characters beyond that range aren't carried over.
    custom->addGlyphsFromOtherTypeface(*face, 0x20, 'C' - 0x20);
    custom->addGlyphsFromOtherTypeface(*face, 'C' + 1, 0x7f - ('C' + 1));
    // JUCE gives one offset more than there are glyphs, so the difference of the first two is the
    // advance width of E, which the new C takes over.
    custom->addGlyph('C', capital, offsets[1] - offsets[0]);
    return juce::Typeface::Ptr(custom);
}

} // namespace

const juce::Colour& slate()
{
    static const juce::Colour colour(0xFF36454Bu);
    return colour;
}

const juce::Colour& grey()
{
    static const juce::Colour colour(0xFF959595u);
    return colour;
}

const juce::Colour& charcoal()
{
    static const juce::Colour colour(0xFF202428u);
    return colour;
}

const juce::Colour& white()
{
    static const juce::Colour colour(0xFFFFFFFFu);
    return colour;
}

juce::Typeface::Ptr interMedium()
{
    static const juce::Typeface::Ptr typeface =
        makeTypeface(VantorEmbedded::fontInterMedium, VantorEmbedded::fontInterMediumSize);
    return typeface;
}

juce::Typeface::Ptr interBold()
{
    static const juce::Typeface::Ptr typeface =
        makeTypeface(VantorEmbedded::fontInterBold, VantorEmbedded::fontInterBoldSize);
    return typeface;
}

juce::Typeface::Ptr interMediumItalic()
{
    static const juce::Typeface::Ptr typeface =
        makeTypeface(VantorEmbedded::fontInterMediumItalic, VantorEmbedded::fontInterMediumItalicSize);
    return typeface;
}

juce::Typeface::Ptr alarmClock()
{
    // The conversion sits inside the static's initialiser, so the glyphs are copied once and not
    // on each call.
    static const juce::Typeface::Ptr typeface =
        withCapitalC(makeTypeface(VantorEmbedded::fontAlarmClock, VantorEmbedded::fontAlarmClockSize));
    return typeface;
}

juce::Font fontOn(const juce::Typeface::Ptr& typeface, float height)
{
    return juce::Font(typeface).withHeight(height);
}

} // namespace ZelvikStyle
