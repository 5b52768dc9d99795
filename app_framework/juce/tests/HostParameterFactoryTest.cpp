#include "app_framework/juce/HostParameterFactory.h"
#include "app_framework/ParameterCurve.h"

#include <gtest/gtest.h>

namespace Vantor::juce_ext {
namespace {

struct TextCase
{
    float plain;
    int maximumLength;
    int decimals;
    const char* unit;
    const char* expected;
};

TEST(HostParameterFactoryTest, ValueTextsFollowDecimalsUnitAndLength)
{
    const TextCase cases[] = {
        {0.5f, 0, 2, "", "0.50 "},          {2.9f, 0, 0, "", "2 "},        {-2.9f, 0, 0, "", "-2 "},
        {-12.25f, 0, 2, "dB", "-12.25 dB"}, {-12.25f, 5, 2, "dB", "-1dB"}, {-12.25f, 9, 2, "dB", "-12.25 dB"},
        {-12.25f, 8, 2, "dB", "-12.2dB"},   {440.0f, 4, 0, "Hz", "4Hz"},   {3.0f, 2, 1, "seconds", "se"},
        {7.125f, 0, 3, "ms", "7.125 ms"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(HostParameterFactory::valueToText(c.plain, c.maximumLength, c.decimals, c.unit), c.expected)
            << c.plain << " max " << c.maximumLength;
}

TEST(HostParameterFactoryTest, ChoiceIndexTruncatesWithinTheLabels)
{
    const struct
    {
        float position;
        int labels;
        int expected;
    } cases[] = {{1.0f, 3, 2},  {0.5f, 3, 1}, {0.0f, 3, 0}, {0.66f, 3, 1}, {0.67f, 3, 2},
                 {-0.5f, 3, 0}, {2.0f, 3, 2}, {0.5f, 0, 0}, {1.0f, 1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(HostParameterFactory::choiceIndexFor(c.position, c.labels), c.expected) << c.position;
}

ParametricComponent::Parameter skewedGain()
{
    ParameterRange<float> range;
    range.min = -24.0f;
    range.max = 12.0f;
    range.curveType = ParameterCurve::Skewed;
    range.skew = 0.4f;
    ParametricComponent::Parameter parameter("Gain", 0.5f, range);
    parameter.decimals = 1;
    parameter.unit = "dB";
    return parameter;
}

TEST(HostParameterFactoryTest, FloatParameterConvertsWithTheProgramsCurve)
{
    const ParametricComponent::Parameter declared = skewedGain();
    std::unique_ptr<juce::RangedAudioParameter> parameter = HostParameterFactory::create(declared, -6.0f);
    auto* floatParameter = dynamic_cast<juce::AudioParameterFloat*>(parameter.get());
    ASSERT_NE(floatParameter, nullptr);
    EXPECT_EQ(parameter->getParameterID(), "Gain");
    EXPECT_EQ(parameter->getName(50), "Gain");
    EXPECT_EQ(parameter->getLabel(), "");
    EXPECT_EQ(parameter->getCategory(), juce::AudioProcessorParameter::genericParameter);
    EXPECT_FLOAT_EQ(floatParameter->get(), -6.0f) << "the initial value is plain";

    for (float normalised : {0.0f, 0.2f, 0.5f, 0.9f, 1.0f}) {
        const float plain = declared.range.toPlain(normalised);
        EXPECT_NEAR(parameter->convertFrom0to1(normalised), plain, 1e-4f) << normalised;
        EXPECT_NEAR(parameter->convertTo0to1(plain), normalised, 1e-5f) << normalised;
        EXPECT_EQ(parameter->getText(normalised, 0), HostParameterFactory::valueToText(plain, 0, 1, "dB"));
    }
    EXPECT_EQ(parameter->getText(declared.range.toNormalised(-12.25f), 5), "-1dB");
}

TEST(HostParameterFactoryTest, ChoiceParameterCarriesLabelsAndUnit)
{
    ParametricComponent::Parameter declared("Channel", 0.0f, ParameterRange<float>());
    declared.kind = 3;
    declared.unit = "ch";
    declared.labels.add("Clean");
    declared.labels.add("Crunch");
    declared.labels.add("Ultra");
    std::unique_ptr<juce::RangedAudioParameter> parameter = HostParameterFactory::create(declared, 0.5f);
    auto* choice = dynamic_cast<juce::AudioParameterChoice*>(parameter.get());
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->choices, juce::StringArray({"Clean", "Crunch", "Ultra"}));
    EXPECT_EQ(choice->getIndex(), 1);
    EXPECT_EQ(choice->getLabel(), "ch");

    ParametricComponent::Parameter unlabelled("Empty", 0.0f, ParameterRange<float>());
    unlabelled.kind = 2;
    EXPECT_NE(dynamic_cast<juce::AudioParameterFloat*>(HostParameterFactory::create(unlabelled, 0.0f).get()), nullptr)
        << "a choice without labels cannot be offered as one";
}

} // namespace
} // namespace Vantor::juce_ext
