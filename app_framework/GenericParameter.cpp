/*
 * Converts between a parameter's normalised value, its plain value and its text by way of a list
 * of slices. Going outwards, findSlice picks the slice for a normalised value and that slice does
 * the conversion or formatting. Coming back, typed text is trimmed, lower-cased and stripped of
 * its unit, then matched against labels or read as a number and located by plain range. The
 * constructors settle which slices exist; afterwards only the current value changes.
 */
#include "app_framework/GenericParameter.h"

#include <locale>
#include <sstream>

namespace Vantor {
namespace {

// A typed text is a number only when one stream extraction consumes all of it, so "5 m", "1,000" and "inf" are
// refused rather than read as their first part.
template <typename T>
bool readWholeNumber(const String& text, T& number)
{
    std::istringstream stream(text.toStdString());
    // The classic locale fixes the dot as decimal separator and allows no digit grouping, whatever
    // the global locale is.
    stream.imbue(std::locale::classic());
    T parsed{};
    stream >> parsed;
    if (stream.fail())
        return false;
    // Extraction can stop right after the last digit without having met the end, so peek forces
    // the end-of-stream flag when nothing is left.
    stream.peek();
    if (!stream.eof())
        return false;
    number = parsed;
    return true;
}

String blankTrimmedLowerCase(const String& text)
{
    return text.trim(U' ').toLowerCase();
}

} // namespace

template <typename T>
GenericParameter<T>::GenericParameter(const String& name_, T value_, const ParameterRange<T>& range,
                                      const String& unit_, const String& format)
    : name(name_), value(value_), defaultValue(value_), unit(unit_), isChoice(false)
{
    slices.add(new NumericParameterRangeSlice<T>(T(0), T(1), true, range, unit_, format));
}

template <typename T>
GenericParameter<T>::GenericParameter(const String& name_, T value_, const Array<String>& labels)
    : name(name_), value(value_), defaultValue(value_), unit(String::empty), isChoice(true)
{
    const int n = labels.count();
    const T width = T(1) / T(n);
    for (int i = 0; i < n; ++i) {
        const bool last = i == n - 1;
        // The last end is set to exactly 1 rather than computed, because i + 1 times a rounded
        // width might miss 1 and leave the top value outside its slice.
        const T end = last ? T(1) : T(i + 1) * width;
        slices.add(new LabeledParameterRangeSlice<T>(T(i) * width, end, last, ParameterRange<T>(), labels[i]));
    }
}

template <typename T>
GenericParameter<T>::GenericParameter(const String& name_, T value_, OwnedPointersArray<ParameterRangeSlice<T>>&& given)
    : name(name_), value(value_), defaultValue(value_), unit(String::empty), isChoice(false)
{
    // Both arrays hold the same pointers until the next statement empties the given one; removing
    // with deletion there would destroy the slices just taken over.
    slices.addAll(given);
    // The objects now belong to this parameter; the given array lets go of them without deleting.
    given.removeRange(0, given.count(), false);
    if (slices.count() > 0)
        slices[slices.count() - 1]->includesEnd = true;
}

template <typename T>
const ParameterRangeSlice<T>* GenericParameter<T>::findSlice(T v) const noexcept
{
    const int n = slices.count();
    for (int i = 0; i < n; ++i) {
        const ParameterRangeSlice<T>* slice = slices[i];
        // A shared boundary belongs to the upper slice unless the lower one includes its end. With
        // two labels, 0.5 equals the end of slice 0, which excludes it, so slice 1 answers; 1.0 is
        // accepted by slice 1 through includesEnd.
        if (v == slice->end ? slice->includesEnd : (slice->start <= v && v < slice->end))
            return slice;
    }
    if (n == 0)
        return nullptr;
    // NaN fails every comparison and so ends at the first slice, as does a value in a gap between
    // given slices.
    return v > slices[n - 1]->end ? slices[n - 1] : slices[0];
}

template <typename T>
const ParameterRangeSlice<T>* GenericParameter<T>::findSliceHoldingPlain(T plain) const noexcept
{
    for (const ParameterRangeSlice<T>* slice : slices)
        if (slice->containsPlain(plain))
            return slice;
    return nullptr;
}

template <typename T>
String GenericParameter<T>::prepareTypedText(const String& text) const
{
    String typed = blankTrimmedLowerCase(text);
    const String lowerUnit = unit.toLowerCase();
    // Both sides are lower-cased, so with unit "dB" the text " -6 DB " becomes "-6 db" and then
    // "-6". Choices have an empty unit and keep their whole text for label matching.
    if (!lowerUnit.isNullOrEmpty() && typed.endsWith(lowerUnit))
        typed = typed.upToFirstOccurrenceOf(lowerUnit, false).trim(U' ');
    return typed;
}

template <typename T>
T GenericParameter<T>::getPlainValue() const noexcept
{
    return toPlainValue(value);
}

template <typename T>
String GenericParameter<T>::getText() const
{
    return toText(value);
}

template <typename T>
String GenericParameter<T>::getTextWithUnitOfSlice(int sliceIndex) const
{
    if (sliceIndex < 0 || sliceIndex >= slices.count())
        return String();
    return slices[sliceIndex]->getTextWithUnit(value);
}

template <typename T>
bool GenericParameter<T>::parsePlainValue(const String& text, T& plainOut) const
{
    T number{};
    if (!readWholeNumber(prepareTypedText(text), number) || findSliceHoldingPlain(number) == nullptr)
        return false;
    plainOut = number;
    return true;
}

template <typename T>
bool GenericParameter<T>::textToValue(const String& text, T& normalisedOut) const
{
    const String typed = prepareTypedText(text);
    if (isChoice) {
        for (const ParameterRangeSlice<T>* slice : slices) {
            const auto* labelled = dynamic_cast<const LabeledParameterRangeSlice<T>*>(slice);
            if (labelled != nullptr && blankTrimmedLowerCase(labelled->label) == typed) {
                // The middle of the slice lies clear of both boundaries, so rounding cannot turn
                // the value into a neighbouring label. Two labels give 0.25 and 0.75; of duplicate
                // labels, the first wins.
                normalisedOut = slice->start + (slice->end - slice->start) * T(0.5);
                return true;
            }
        }
        return false;
    }

    T number{};
    if (!readWholeNumber(typed, number) || slices.count() == 0)
        return false;
    if (const ParameterRangeSlice<T>* slice = findSliceHoldingPlain(number)) {
        // The range gives a position within the slice, which is then scaled to the slice's share:
        // position 0.5 in a slice from 0.5 to 1 gives 0.75.
        normalisedOut = slice->start + (slice->end - slice->start) * slice->range.toNormalised(number);
        return true;
    }
    // These two limits look only at the first and last slice, so they rely on plain ranges that
    // rise along with the slice order.
    if (number < slices[0]->range.min) {
        normalisedOut = T(0);
        return true;
    }
    if (number > slices[slices.count() - 1]->range.max) {
        normalisedOut = T(1);
        return true;
    }
    // A number in a gap between the slices' plain ranges has no position; none of the layouts built here has one.
    return false;
}

template <typename T>
String GenericParameter<T>::getTextWithUnit() const
{
    return toTextWithUnit(value);
}

template <typename T>
void GenericParameter<T>::setValue(T normalised) noexcept
{
    // Nothing is clamped here; values outside 0 to 1 are dealt with when findSlice looks them up.
    value = normalised;
}

template <typename T>
T GenericParameter<T>::toPlainValue(T normalised) const noexcept
{
    const ParameterRangeSlice<T>* slice = findSlice(normalised);
    return slice != nullptr ? slice->toPlainValue(normalised) : normalised;
}

template <typename T>
String GenericParameter<T>::toText(T normalised) const
{
    const ParameterRangeSlice<T>* slice = findSlice(normalised);
    return slice != nullptr ? slice->getText(normalised) : String();
}

template <typename T>
String GenericParameter<T>::toTextWithUnit(T normalised) const
{
    const ParameterRangeSlice<T>* slice = findSlice(normalised);
    return slice != nullptr ? slice->getTextWithUnit(normalised) : String();
}

// The member definitions live in this source file and the header declares this instantiation
// extern, so using another type for T needs a matching pair of lines.
template class GenericParameter<double>;

} // namespace Vantor
