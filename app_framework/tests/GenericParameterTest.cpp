#include "app_framework/GenericParameter.h"
#include "app_framework/ParameterCurve.h"
#include "app_framework/ParameterTextToValueMapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace Vantor;

std::string text(const String& s)
{
    return s.isNull() ? std::string("<null>") : s.toStdString();
}

class DecibelMapperTest : public ::testing::Test
{
protected:
    ParameterTextToValueMapper<double> mapper{-12.0, 12.0, ParameterCurve::Linear, 1, "dB"};
};

TEST_F(DecibelMapperTest, FormatsPlainValuesWithDecimalsAndUnit)
{
    struct Case
    {
        double normalised;
        const char* text;
        const char* withUnit;
    };
    const Case cases[] = {
        {0.5, "0.0", "0.0 dB"}, {1.0, "12.0", "12.0 dB"}, {0.0, "-12.0", "-12.0 dB"}, {0.75, "6.0", "6.0 dB"}};
    for (const Case& c : cases) {
        EXPECT_EQ(text(mapper.toText(c.normalised)), c.text) << c.normalised;
        EXPECT_EQ(text(mapper.toTextWithUnit(c.normalised)), c.withUnit) << c.normalised;
    }
    EXPECT_EQ(text(mapper.getTextWithUnit()), "0.0 dB") << "a mapper starts at 0.5";
    mapper.setValue(1.0);
    EXPECT_EQ(text(mapper.getText()), "12.0");
    EXPECT_EQ(text(mapper.getTextWithUnitOfSlice(0)), "12.0 dB");
    EXPECT_TRUE(mapper.getTextWithUnitOfSlice(1).isNull());
    EXPECT_DOUBLE_EQ(mapper.getPlainValue(), 12.0);
}

TEST_F(DecibelMapperTest, TypedTextToNormalisedValue)
{
    struct Case
    {
        const char* typed;
        bool accepted;
        double normalised;
    };
    const Case cases[] = {
        {" 6 DB ", true, 0.75},     {"6", true, 0.75},     {"6dB", true, 0.75},    {"-6 db", true, 0.25},
        {"20", true, 1.0},          {"-30 dB", true, 0.0}, {"12", true, 1.0},      {"-12", true, 0.0},
        {"1e1", true, 22.0 / 24.0}, {"loud", false, 0.0},  {"", false, 0.0},       {"inf", false, 0.0},
        {"nan", false, 0.0},        {"1,5", false, 0.0},   {"6 dB x", false, 0.0}, {"dB", false, 0.0},
        {"0x10", false, 0.0},
    };
    for (const Case& c : cases) {
        double out = -99.0;
        EXPECT_EQ(mapper.textToValue(c.typed, out), c.accepted) << c.typed;
        EXPECT_DOUBLE_EQ(out, c.accepted ? c.normalised : -99.0) << c.typed;
    }
}

TEST_F(DecibelMapperTest, PlainParsingRefusesNumbersOutsideTheRange)
{
    struct Case
    {
        const char* typed;
        bool accepted;
        double plain;
    };
    const Case cases[] = {{"6 dB", true, 6.0},   {"-12 dB", true, -12.0}, {"12", true, 12.0},
                          {"20 dB", false, 0.0}, {"-12.5", false, 0.0},   {"six", false, 0.0}};
    for (const Case& c : cases) {
        double out = -99.0;
        EXPECT_EQ(mapper.parsePlainValue(c.typed, out), c.accepted) << c.typed;
        EXPECT_DOUBLE_EQ(out, c.accepted ? c.plain : -99.0) << c.typed;
    }
}

TEST(ParameterTextToValueMapperTest, CurveTypeChoosesSkewAndShape)
{
    struct Case
    {
        int32_t curveType;
        float skew;
        float shape;
    };
    const Case cases[] = {{0, 0.0f, 0.0f}, {1, 9.0f, 0.0f}, {2, 9.0f, 0.0f}, {3, 9.0f, 0.0f}, {4, 9.0f, 0.0f},
                          {5, 0.5f, 0.1f}, {6, 0.5f, 0.1f}, {7, 0.0f, 0.0f}, {12, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        ParameterTextToValueMapper<double> mapper(0.0, 10.0, c.curveType, 2, "ms");
        ASSERT_EQ(mapper.getNumSlices(), 1);
        const ParameterRange<double>& range = mapper.getSlice(0).range;
        EXPECT_EQ(range.curveType, c.curveType);
        EXPECT_EQ(range.skew, c.skew) << c.curveType;
        EXPECT_EQ(range.shape, c.shape) << c.curveType;
        EXPECT_TRUE(range.includesMin && range.includesMax);
    }
}

TEST(ParameterTextToValueMapperTest, SkewedMapperPutsTheMiddleOfThePlainRangeAtPointNine)
{
    ParameterTextToValueMapper<double> mapper(0.0, 100.0, ParameterCurve::Skewed, 0, "%");
    EXPECT_NEAR(mapper.toPlainValue(0.9), 50.0, 1e-9);
    EXPECT_EQ(text(mapper.toTextWithUnit(0.9)), "50 %");
    double out = 0.0;
    ASSERT_TRUE(mapper.textToValue("50 %", out));
    EXPECT_NEAR(out, 0.9, 1e-12);
}

TEST(ParameterTextToValueMapperTest, UnitMatchesAtItsFirstOccurrence)
{
    ParameterTextToValueMapper<double> seconds(0.0, 10.0, ParameterCurve::Linear, 1, "s");
    double out = -1.0;
    EXPECT_FALSE(seconds.textToValue("5 ms", out)) << "5 ms ends with s and leaves 5 m, which is no number";
    EXPECT_TRUE(seconds.textToValue("5 S", out));
    EXPECT_DOUBLE_EQ(out, 0.5);
}

TEST(ParameterTextToValueMapperTest, EmptyUnitLeavesNoTrailingBlankAndParsesBareNumbers)
{
    ParameterTextToValueMapper<double> mapper(0.0, 10.0, ParameterCurve::Linear, 1, "");
    EXPECT_EQ(text(mapper.toTextWithUnit(0.35)), "3.5");
    double plain = 0.0;
    ASSERT_TRUE(mapper.parsePlainValue("  3.5  ", plain));
    EXPECT_DOUBLE_EQ(plain, 3.5);
    double normalised = 0.0;
    ASSERT_TRUE(mapper.textToValue(" 3.5 ", normalised));
    EXPECT_DOUBLE_EQ(normalised, 0.35);
}

TEST(ParameterTextToValueMapperTest, NegativeDecimalsShowWholeNumbers)
{
    ParameterTextToValueMapper<double> mapper(0.0, 10.0, ParameterCurve::Linear, -3, "Hz");
    EXPECT_EQ(text(mapper.toTextWithUnit(0.5)), "5 Hz");
}

class ChoiceParameterTest : public ::testing::Test
{
protected:
    static Array<String> labels()
    {
        Array<String> l;
        l.add("1/4");
        l.add("1/8 Dotted");
        l.add("1/16");
        return l;
    }
    GenericParameter<double> choice{"Division", 0.0, labels()};
};

TEST_F(ChoiceParameterTest, SlicesDivideTheRangeEvenlyAndOnlyTheLastIncludesItsEnd)
{
    ASSERT_EQ(choice.getNumSlices(), 3);
    const double third = 1.0 / 3.0;
    for (int i = 0; i < 3; ++i) {
        const ParameterRangeSlice<double>& slice = choice.getSlice(i);
        EXPECT_EQ(slice.start, i * third);
        EXPECT_EQ(slice.end, i == 2 ? 1.0 : (i + 1) * third);
        EXPECT_EQ(slice.includesEnd, i == 2);
        EXPECT_EQ(slice.range, ParameterRange<double>());
    }
}

TEST_F(ChoiceParameterTest, ValuesShowTheLabelOfTheirSlice)
{
    struct Case
    {
        double normalised;
        const char* label;
    };
    const Case cases[] = {{0.0, "1/4"},        {0.2, "1/4"},        {1.0 / 3.0, "1/8 Dotted"},
                          {0.5, "1/8 Dotted"}, {2.0 / 3.0, "1/16"}, {1.0, "1/16"},
                          {1.5, "1/16"},       {-0.5, "1/4"},       {std::nan(""), "1/4"}};
    for (const Case& c : cases) {
        EXPECT_EQ(text(choice.toText(c.normalised)), c.label) << c.normalised;
        EXPECT_EQ(text(choice.toTextWithUnit(c.normalised)), c.label) << c.normalised;
    }
}

TEST_F(ChoiceParameterTest, TypedLabelsGiveTheMiddleOfTheirSlice)
{
    struct Case
    {
        const char* typed;
        bool accepted;
        double normalised;
    };
    const Case cases[] = {{"1/8 DOTTED", true, 0.5},
                          {"  1/4 ", true, 1.0 / 6.0},
                          {"1/16", true, 5.0 / 6.0},
                          {"1/8", false, 0.0},
                          {"0.5", false, 0.0}};
    for (const Case& c : cases) {
        double out = -1.0;
        EXPECT_EQ(choice.textToValue(c.typed, out), c.accepted) << c.typed;
        if (c.accepted)
            EXPECT_NEAR(out, c.normalised, 1e-15) << c.typed;
        else
            EXPECT_EQ(out, -1.0) << c.typed;
    }
}

TEST(GenericParameterTest, LabelSliceBelowADecibelRange)
{
    OwnedPointersArray<ParameterRangeSlice<double>> slices;
    slices.add(new LabeledParameterRangeSlice<double>(0.0, 1e-9, false, ParameterRange<double>(), "OFF"));
    ParameterRange<double> decibels;
    decibels.min = -92.0;
    decibels.max = 0.0;
    slices.add(new NumericParameterRangeSlice<double>(1e-9, 1.0, false, decibels, "dB", "%.1f"));
    GenericParameter<double> level("Level", 1.0, std::move(slices));
    EXPECT_EQ(slices.count(), 0) << "the slices now belong to the parameter";
    ASSERT_EQ(level.getNumSlices(), 2);
    EXPECT_TRUE(level.getSlice(1).includesEnd) << "the last slice always includes its end";

    EXPECT_EQ(text(level.toText(0.0)), "OFF");
    EXPECT_EQ(text(level.toTextWithUnit(1.0)), "0.0 dB");
    EXPECT_EQ(text(level.getTextWithUnitOfSlice(0)), "OFF");

    double out = -1.0;
    ASSERT_TRUE(level.textToValue("-46", out));
    EXPECT_NEAR(out, 0.5, 1e-9);
    EXPECT_EQ(text(level.toTextWithUnit(out)), "-46.0 dB");

    ASSERT_TRUE(level.textToValue("0.5", out)) << "0.5 lies in the label slice's own plain range";
    EXPECT_EQ(out, 0.5e-9);
    EXPECT_EQ(text(level.toText(out)), "OFF");

    ASSERT_TRUE(level.textToValue("-200", out));
    EXPECT_EQ(out, 0.0);
    ASSERT_TRUE(level.textToValue("7", out));
    EXPECT_EQ(out, 1.0);
    EXPECT_FALSE(level.textToValue("-46 dB", out)) << "a parameter built from slices has no unit of its own to strip";
}

TEST(SliceEqualityTest, ComparesBoundsAndRangeButNotTexts)
{
    const ParameterRange<double> range;
    const LabeledParameterRangeSlice<double> a(0.0, 0.5, false, range, "A");
    const LabeledParameterRangeSlice<double> b(0.0, 0.5, false, range, "B");
    const NumericParameterRangeSlice<double> numeric(0.0, 0.5, false, range, "dB", "%.2f");
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a == numeric);
    EXPECT_FALSE(a != b);

    ParameterRange<double> skewed = range;
    skewed.skew = 2.0f;
    const LabeledParameterRangeSlice<double> c(0.0, 0.5, false, skewed, "A");
    const LabeledParameterRangeSlice<double> d(0.0, 0.5, true, range, "A");
    const LabeledParameterRangeSlice<double> e(0.0, 0.6, false, range, "A");
    EXPECT_TRUE(a != c);
    EXPECT_TRUE(a != d);
    EXPECT_TRUE(a != e);
}

} // namespace
