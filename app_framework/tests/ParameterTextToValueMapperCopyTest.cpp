/*
 * Assigns mappers to one another and reads the resulting text, to show that a copy owns its slices
 * and keeps only the kinds it can duplicate. The source is destroyed before the copy is queried,
 * so a slice that was shared instead of duplicated would be read after its release.
 * Self-assignment is checked the same way, through the slice count and the text.
 */
#include "app_framework/ParameterCurve.h"
#include "app_framework/ParameterTextToValueMapper.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace Vantor;

std::string text(const String& s)
{
    return s.isNull() ? std::string("<null>") : s.toStdString();
}

// A slice kind of its own, which a copy cannot know how to duplicate.
struct CustomSlice : ParameterRangeSlice<double>
{
    CustomSlice(double start, double end) : ParameterRangeSlice<double>(start, end, true, ParameterRange<double>()) {}
    String getText(double) const override { return "custom"; }
};

// "OFF" below 0.1, then decibels, then a custom slice from 0.9.
class SlicedMapper : public ParameterTextToValueMapper<double>
{
public:
    SlicedMapper() : ParameterTextToValueMapper<double>(-60.0, 0.0, ParameterCurve::Linear, 1, "dB")
    {
        ParameterRange<double> range;
        range.min = -60.0;
        range.max = 0.0;
        slices.clear();
        slices.add(new LabeledParameterRangeSlice<double>(0.0, 0.1, false, ParameterRange<double>(), "OFF"));
        slices.add(new NumericParameterRangeSlice<double>(0.1, 0.9, false, range, "dB", "%.1f"));
        slices.add(new CustomSlice(0.9, 1.0));
    }
};

TEST(ParameterTextToValueMapperCopyTest, CopiesNumericAndLabelledSlicesAndDropsOthers)
{
    // The target starts with one slice of its own, so a count of 2 later shows that assignment
    // replaces the list; appending would give 3.
    ParameterTextToValueMapper<double> copy(0.0, 1.0, ParameterCurve::Linear, 2, "");
    {
        const auto source = std::make_unique<SlicedMapper>();
        copy = *source;
    }
    ASSERT_EQ(copy.getNumSlices(), 2);
    EXPECT_EQ(text(copy.toTextWithUnit(0.05)), "OFF");
    // 0.1 already belongs to the numeric slice and maps to its minimum. 0.5 lies halfway between
    // 0.1 and 0.9, hence -60 + 0.5 * 60 = -30.
    EXPECT_EQ(text(copy.toTextWithUnit(0.1)), "-60.0 dB");
    EXPECT_EQ(text(copy.toTextWithUnit(0.5)), "-30.0 dB");
}

TEST(ParameterTextToValueMapperCopyTest, SelfAssignmentChangesNothing)
{
    ParameterTextToValueMapper<double> mapper(-48.0, 6.0, ParameterCurve::Linear, 1, "dB");
    const ParameterTextToValueMapper<double>& alias = mapper;
    mapper = alias;
    ASSERT_EQ(mapper.getNumSlices(), 1);
    // Halfway through a range of 54 dB: -48 + 0.5 * 54 = -21.
    EXPECT_EQ(text(mapper.toTextWithUnit(0.5)), "-21.0 dB");
    EXPECT_EQ(text(mapper.toTextWithUnit(1.0)), "6.0 dB");
}

} // namespace
