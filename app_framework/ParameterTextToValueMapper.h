#pragma once

#include "app_framework/GenericParameter.h"

namespace Vantor {

/** The value text of one knob: a generic parameter with a single numeric slice whose curve factors follow from the
    curve type (skew 9 for the skewed and S-curves, a knee at (0.1, 0.5) for the knees, none otherwise). Message
    thread; text operations allocate. */
template <typename T>
class ParameterTextToValueMapper : public GenericParameter<T>
{
public:
    /** A mapper from min to max under `curveType`, showing `decimals` digits after the point and `unit`; the value
        starts at 0.5. */
    ParameterTextToValueMapper(T min, T max, int32_t curveType, int32_t decimals, const String& unit);
};

extern template class ParameterTextToValueMapper<double>;

} // namespace Vantor
