#pragma once

#include "app_framework/ParameterRangeSlice.h"
#include "core/Array.h"
#include "core/OwnedPointersArray.h"
#include "core/String.h"

namespace Vantor {

/** The text side of one parameter for the editors: its normalised range 0 to 1 divided into slices, each mapping its
    part onto a plain range with a curve and turning values into text (a number with a unit, or a fixed label), and
    typed text parsed back through the same slices.

    Built and used on the message thread. Text operations allocate; the plain-value operations do not. A normalised
    value outside every slice (outside 0 to 1, or NaN) is answered by the nearest slice: the first for values below
    it or NaN, the last for values above it, so no lookup ever runs past the slices. A parameter built without any
    slice passes normalised values through as plain values and has null texts.
*/
template <typename T>
class GenericParameter
{
public:
    /** One numeric slice over [0, 1] with `range`, `unit` and the printf `format` (supplied by code). */
    GenericParameter(const String& name, T value, const ParameterRange<T>& range, const String& unit,
                     const String& format);

    /** A choice: one labelled slice per label, slice i over [i / n, (i + 1) / n), the last one over [.., 1.0]
        including its end, each with the default range. `isChoice` is true. */
    GenericParameter(const String& name, T value, const Array<String>& labels);

    /** Takes ownership of every slice of `slices` in order (leaving it empty) and makes the last slice include its
        end. Slices are given in order of increasing start; at least one is required. */
    GenericParameter(const String& name, T value, OwnedPointersArray<ParameterRangeSlice<T>>&& slices);

    GenericParameter(const GenericParameter&) = delete;
    GenericParameter& operator=(const GenericParameter&) = delete;

    /** Deletes every slice. */
    virtual ~GenericParameter() = default;

    /** toPlainValue of the current value. */
    virtual T getPlainValue() const noexcept;
    /** toText of the current value. */
    virtual String getText() const;
    /** The slice at `sliceIndex` formats the current value with its unit; a null String for an index outside the
        slices. */
    virtual String getTextWithUnitOfSlice(int sliceIndex) const;
    /** Typed text to a plain number: true and `plainOut` = the number when it lies in some slice's plain range;
        otherwise false with `plainOut` untouched (out-of-range numbers are refused, not clamped). */
    virtual bool parsePlainValue(const String& text, T& plainOut) const;
    /** Typed text to a normalised value: a choice matches the labels ignoring case and blanks at both ends; a number
        maps through the first slice whose plain range holds it, and below or above every slice gives 0 or 1. False
        with `normalisedOut` untouched when the text is no label or no number. */
    virtual bool textToValue(const String& text, T& normalisedOut) const;
    /** toTextWithUnit of the current value. */
    virtual String getTextWithUnit() const;
    /** Stores the current normalised value. */
    virtual void setValue(T normalised) noexcept;
    /** The plain value of normalised v through the slice that holds it. */
    virtual T toPlainValue(T normalised) const noexcept;
    /** The text of normalised v from the slice that holds it. */
    virtual String toText(T normalised) const;
    /** The text of normalised v with the unit, from the slice that holds it. */
    virtual String toTextWithUnit(T normalised) const;

    /** The current normalised value. */
    T getValue() const noexcept { return value; }
    /** The number of slices. */
    int getNumSlices() const noexcept { return slices.count(); }
    /** The slice at `index` (0 to getNumSlices() - 1). */
    const ParameterRangeSlice<T>& getSlice(int index) const noexcept { return *slices[index]; }

protected:
    String name;
    T value;
    T defaultValue;
    String unit;
    OwnedPointersArray<ParameterRangeSlice<T>> slices;
    bool isChoice;

private:
    const ParameterRangeSlice<T>* findSlice(T normalised) const noexcept;
    const ParameterRangeSlice<T>* findSliceHoldingPlain(T plain) const noexcept;
    String prepareTypedText(const String& text) const;
};

extern template class GenericParameter<double>;

} // namespace Vantor
