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

    /** Takes the name, values, unit, choice flag and a copy of every numeric and labelled slice of `other`; slices
        of any other kind are dropped. Assigning a mapper to itself changes nothing. Allocates. */
    ParameterTextToValueMapper& operator=(const ParameterTextToValueMapper& other);
};

extern template class ParameterTextToValueMapper<double>;

} // namespace Vantor
