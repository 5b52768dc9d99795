/*
 * Turns the description of a program parameter into the JUCE parameter a host automates, with
 * create as the entry point. A choice parameter gets its default label from choiceIndexFor; a
 * float parameter gets its conversions from rangeOf and its display text from valueToText. The
 * functions handed to JUCE hold copies of the range, the decimals and the unit, so the finished
 * parameter never refers back to the description.
 */
#include "app_framework/juce/HostParameterFactory.h"

#include "app_framework/ParameterCurve.h"
#include "app_framework/juce/JuceConversions.h"

#include <algorithm>
#include <cmath>

namespace Vantor::juce_ext {

namespace {

juce::String toJuce(const String& text)
{
    return toJuceString(text);
}

juce::NormalisableRange<float> rangeOf(const ParameterRange<float>& range)
{
    // JUCE hands its own start and end to these functions; the copied range is what the program converts with, so
    // the host and the program agree on every value whatever JUCE does to its range.
    auto toPlain = [range](float, float, float normalised) {
        // The way to plain values uses inverse and the way back uses map. Both must take the same
        // curve type, skew and shape, or a value would not survive the round trip through the
        // host.
        return range.min +
               (range.max - range.min) * ParameterCurve::inverse(normalised, range.curveType, range.skew, range.shape);
    };
    auto toNormalised = [range](float, float, float plain) {
        // The division needs max to differ from min.
        return ParameterCurve::map((plain - range.min) / (range.max - range.min), range.curveType, range.skew,
                                   range.shape);
    };
    return juce::NormalisableRange<float>(range.min, range.max, toPlain, toNormalised, nullptr);
}

} // namespace

juce::String HostParameterFactory::valueToText(float plain, int maximumLength, int decimals, const juce::String& unit)
{
    juce::String number;
    // Converting NaN or infinity to an integer is undefined, hence the isfinite test. The clamp to
    // 9.0e18 stays within the range of int64, so a huge float cannot overflow the cast. With no
    // decimals, -3.7 becomes -3.
    if (decimals > 0)
        number = juce::String(plain, decimals);
    else if (std::isfinite(plain))
        number =
            juce::String(static_cast<juce::int64>(std::clamp(std::trunc(static_cast<double>(plain)), -9.0e18, 9.0e18)));
    else
        number = juce::String(plain);

    juce::String text = number + " " + unit;
    if (maximumLength > 0 && text.length() > maximumLength) {
        // For 12345 with unit Hz and a limit of 6, the full text has 8 characters, the number
        // keeps 6 - 2 - 1 = 3 of its digits and the result is 123Hz.
        text = number.substring(0, maximumLength - unit.length() - 1) + unit;
        // A unit longer than the room a host gives would still overflow it; the host's limit wins.
        if (text.length() > maximumLength)
            text = text.substring(0, maximumLength);
    }
    return text;
}

int HostParameterFactory::choiceIndexFor(float position, int numLabels) noexcept
{
    // The negated comparison also catches NaN, which would pass a plain test for position <= 0 and
    // reach the integer cast.
    if (numLabels <= 0 || !(position > 0.0f))
        return 0;
    // With 3 labels, 0.5 scales to 1.5 and selects index 1, while 1.0 scales to 3 and is held at
    // index 2. Testing the upper end before the cast keeps oversized positions out of the int
    // conversion.
    const double scaled = static_cast<double>(position) * numLabels;
    if (scaled >= numLabels)
        return numLabels - 1;
    return static_cast<int>(scaled);
}

std::unique_ptr<juce::RangedAudioParameter>
HostParameterFactory::create(const ParametricComponent::Parameter& parameter, float initialValue)
{
    const juce::String name = toJuce(parameter.name);
    const juce::ParameterID id(name, 0);
    const juce::String unit = toJuce(parameter.unit);

    if (parameter.kind >= 2 && parameter.labels.count() > 0) {
        juce::StringArray labels;
        for (int i = 0; i < parameter.labels.count(); ++i)
            labels.add(toJuce(parameter.labels[i]));
        const int defaultIndex = choiceIndexFor(initialValue, labels.size());
        return std::make_unique<juce::AudioParameterChoice>(id, name, labels, defaultIndex,
                                                            juce::AudioParameterChoiceAttributes().withLabel(unit));
    }

    const int decimals = parameter.decimals;
    // The unit becomes part of the text here and is not set as the parameter's label, unlike for a
    // choice.
    auto attributes = juce::AudioParameterFloatAttributes()
                          .withCategory(juce::AudioProcessorParameter::genericParameter)
                          .withStringFromValueFunction([decimals, unit](float plain, int maximumLength) {
                              return valueToText(plain, maximumLength, decimals, unit);
                          });
    return std::make_unique<juce::AudioParameterFloat>(id, name, rangeOf(parameter.range), initialValue, attributes);
}

} // namespace Vantor::juce_ext
