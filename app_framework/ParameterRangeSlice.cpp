#include "app_framework/ParameterRangeSlice.h"

#include <cstdio>
#include <string>

namespace Vantor {

template <typename T>
ParameterRangeSlice<T>::ParameterRangeSlice(T start_, T end_, bool includesEnd_,
                                            const ParameterRange<T>& range_) noexcept
    : start(start_), end(end_), includesEnd(includesEnd_), range(range_)
{}

template <typename T>
bool ParameterRangeSlice<T>::operator==(const ParameterRangeSlice& other) const noexcept
{
    return start == other.start && end == other.end && includesEnd == other.includesEnd && range == other.range;
}

template <typename T>
bool ParameterRangeSlice<T>::operator!=(const ParameterRangeSlice& other) const noexcept
{
    return !(*this == other);
}

template <typename T>
String ParameterRangeSlice<T>::getTextWithUnit(T normalised) const
{
    return getText(normalised);
}

template <typename T>
T ParameterRangeSlice<T>::toPlainValue(T normalised) const noexcept
{
    return range.toPlain((normalised - start) / (end - start));
}

template <typename T>
bool ParameterRangeSlice<T>::containsPlain(T plain) const noexcept
{
    return (plain == range.min && range.includesMin) || (plain == range.max && range.includesMax) ||
           (plain > range.min && plain < range.max);
}

template <typename T>
NumericParameterRangeSlice<T>::NumericParameterRangeSlice(T start_, T end_, bool includesEnd_,
                                                          const ParameterRange<T>& range_, const String& unit_,
                                                          const String& format_)
    : ParameterRangeSlice<T>(start_, end_, includesEnd_, range_), unit(unit_), format(format_)
{}

template <typename T>
String NumericParameterRangeSlice<T>::getText(T normalised) const
{
    // Formatted here rather than by the String constructor, which writes a zero as "0" whatever the format: a knee
    // at its centre must read "0.0 dB" like every other value of the same control.
    if (format.isNull())
        return String::empty;
    const double plain = static_cast<double>(this->toPlainValue(normalised));
    const int length = std::snprintf(nullptr, 0, format.toRawUTF8(), plain);
    if (length <= 0)
        return String::empty;
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format.toRawUTF8(), plain);
    text.resize(static_cast<size_t>(length));
    return String(text);
}

template <typename T>
String NumericParameterRangeSlice<T>::getTextWithUnit(T normalised) const
{
    // A null unit would be written as a placeholder word by the concatenation; it means "no unit" here.
    return (getText(normalised) + " " + (unit.isNull() ? String::empty : unit)).trim(U' ');
}

template <typename T>
LabeledParameterRangeSlice<T>::LabeledParameterRangeSlice(T start_, T end_, bool includesEnd_,
                                                          const ParameterRange<T>& range_, const String& label_)
    : ParameterRangeSlice<T>(start_, end_, includesEnd_, range_), label(label_)
{}

template <typename T>
String LabeledParameterRangeSlice<T>::getText(T) const
{
    return label;
}

template <typename T>
String LabeledParameterRangeSlice<T>::getTextWithUnit(T) const
{
    return label;
}

template class ParameterRangeSlice<double>;
template class NumericParameterRangeSlice<double>;
template class LabeledParameterRangeSlice<double>;

} // namespace Vantor
