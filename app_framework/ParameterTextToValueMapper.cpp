#include "app_framework/ParameterTextToValueMapper.h"

#include "app_framework/ParameterCurve.h"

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

template class ParameterTextToValueMapper<double>;

} // namespace Vantor
