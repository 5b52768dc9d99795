#include "app_framework/ParameterTextToValueMapper.h"

#include "app_framework/ParameterCurve.h"

#include <memory>

namespace Vantor {
namespace {

template <typename T>
ParameterRange<T> mapperRange(T min, T max, int32_t curveType)
{
    ParameterRange<T> range;
    range.min = min;
    range.max = max;
    range.curveType = curveType;
    if (curveType >= ParameterCurve::Skewed && curveType <= ParameterCurve::SCurveInverse) {
        range.skew = 9.0f;
    } else if (curveType == ParameterCurve::Knee || curveType == ParameterCurve::KneeInverse) {
        range.skew = 0.5f;
        range.shape = 0.1f;
    }
    return range;
}

// A negative digit count would make a malformed printf precision; it shows whole numbers instead.
String decimalsFormat(int32_t decimals)
{
    return String("%.") + String(decimals < 0 ? 0 : decimals, "%i") + "f";
}

} // namespace

template <typename T>
ParameterTextToValueMapper<T>::ParameterTextToValueMapper(T min, T max, int32_t curveType, int32_t decimals,
                                                          const String& unit)
    : GenericParameter<T>("ParameterTextToValueMapper", T(0.5), mapperRange(min, max, curveType), unit,
                          decimalsFormat(decimals))
{}

template <typename T>
ParameterTextToValueMapper<T>& ParameterTextToValueMapper<T>::operator=(const ParameterTextToValueMapper& other)
{
    if (&other == this)
        return *this;
    this->name = other.name;
    this->value = other.value;
    this->defaultValue = other.defaultValue;
    this->unit = other.unit;
    this->isChoice = other.isChoice;
    this->slices.clear();
    for (int i = 0; i < other.slices.count(); ++i) {
        const ParameterRangeSlice<T>* slice = other.slices[i];
        std::unique_ptr<ParameterRangeSlice<T>> copy;
        if (const auto* numeric = dynamic_cast<const NumericParameterRangeSlice<T>*>(slice))
            copy = std::make_unique<NumericParameterRangeSlice<T>>(*numeric);
        else if (const auto* labelled = dynamic_cast<const LabeledParameterRangeSlice<T>*>(slice))
            copy = std::make_unique<LabeledParameterRangeSlice<T>>(*labelled);
        if (copy != nullptr && this->slices.addLast(copy.get()))
            copy.release();
    }
    return *this;
}

template class ParameterTextToValueMapper<double>;

} // namespace Vantor
