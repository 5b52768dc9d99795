#pragma once

#include "app_framework/ParameterRange.h"
#include "core/String.h"

namespace Vantor {

/** One part [start, end) of a generic parameter's normalised range (or [start, end] with `includesEnd`), with the
    plain range and curve that the part maps onto and the way it turns a value into text.

    Slices are built on the message thread and read by the editors; text operations allocate.
*/
template <typename T>
class ParameterRangeSlice
{
public:
    /** A slice over [start, end) or [start, end] mapped onto `range`. */
    ParameterRangeSlice(T start, T end, bool includesEnd, const ParameterRange<T>& range) noexcept;
    virtual ~ParameterRangeSlice() = default;

    /** True when start, end, includesEnd and every field of the range are equal; texts are not compared. */
    virtual bool operator==(const ParameterRangeSlice& other) const noexcept;
    /** The negation of operator==. */
    virtual bool operator!=(const ParameterRangeSlice& other) const noexcept;

    /** The text of normalised value v inside this slice. */
    virtual String getText(T normalised) const = 0;
    /** The text of v with the unit; the base gives getText. */
    virtual String getTextWithUnit(T normalised) const;

    /** The plain value of normalised v: v's position inside the slice through the range's inverse curve. */
    T toPlainValue(T normalised) const noexcept;

    /** True when plain number c belongs to the plain range: strictly inside, or on an end the range includes. */
    bool containsPlain(T plain) const noexcept;

    /** Normalised start of the slice. */
    T start;
    /** Normalised end of the slice. */
    T end;
    /** The normalised value `end` itself belongs to this slice. */
    bool includesEnd;
    /** Plain range, curve and included ends. */
    ParameterRange<T> range;
};

/** A slice that shows its plain value as a number formatted with a printf format for one double, and its unit. */
template <typename T>
class NumericParameterRangeSlice : public ParameterRangeSlice<T>
{
public:
    /** `format` is a printf format for one double, supplied by code (never by a user or a file). */
    NumericParameterRangeSlice(T start, T end, bool includesEnd, const ParameterRange<T>& range, const String& unit,
                               const String& format);

    /** The plain value of v formatted with `format`. Allocates. */
    String getText(T normalised) const override;
    /** getText, one blank and the unit, with blanks removed at both ends (no trailing blank for an empty unit). */
    String getTextWithUnit(T normalised) const override;

    /** Unit label, such as "dB". */
    String unit;
    /** printf format of the number, such as "%.1f". */
    String format;
};

/** A slice that always shows one fixed label, such as "OFF" or a choice's name. */
template <typename T>
class LabeledParameterRangeSlice : public ParameterRangeSlice<T>
{
public:
    LabeledParameterRangeSlice(T start, T end, bool includesEnd, const ParameterRange<T>& range, const String& label);

    /** The label, whatever the value. */
    String getText(T normalised) const override;
    /** The label, whatever the value. */
    String getTextWithUnit(T normalised) const override;

    /** The text shown for every value of the slice. */
    String label;
};

extern template class ParameterRangeSlice<double>;
extern template class NumericParameterRangeSlice<double>;
extern template class LabeledParameterRangeSlice<double>;

} // namespace Vantor
