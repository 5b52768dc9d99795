#include "ui/style/ZelvikStyle.h"

#include <cstddef>

namespace VantorEmbedded {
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
    static const juce::Typeface::Ptr typeface =
        makeTypeface(VantorEmbedded::fontAlarmClock, VantorEmbedded::fontAlarmClockSize);
    return typeface;
}

juce::Font fontOn(const juce::Typeface::Ptr& typeface, float height)
{
    return juce::Font(typeface).withHeight(height);
}

} // namespace ZelvikStyle
