#include "app_framework/ParameterRange.h"

#include "app_framework/ParameterCurve.h"

namespace Vantor {

template <typename T>
T ParameterRange<T>::toNormalised(T plain) const noexcept
{
    // The test against max comes first, so a range whose ends coincide answers 1 for its single value.
    if (plain >= max)
        return T(1);
    if (plain <= min)
        return T(0);
    return ParameterCurve::map<T>((plain - min) / (max - min), curveType, skew, shape);
}

template <typename T>
T ParameterRange<T>::toPlain(T normalised) const noexcept
{
    return min + ParameterCurve::inverse<T>(normalised, curveType, skew, shape) * (max - min);
}

template struct ParameterRange<float>;
template struct ParameterRange<double>;

} // namespace Vantor
