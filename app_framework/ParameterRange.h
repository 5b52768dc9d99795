#pragma once

#include <cstdint>

namespace Vantor {

/** The plain range of one parameter and the curve between it and the normalised value 0 to 1.

    T is float inside parameter records and double inside the range slices of generic parameters. The default
    record is the range used wherever a parameter is made without one: 0 to 1, linear, both ends included. A plain
    value aggregate: copying it copies every field, and two records are equal when every field is.
*/
template <typename T>
struct ParameterRange
{
    /** Plain value at normalised 0. */
    T min = T(0);
    /** Plain value at normalised 1. */
    T max = T(1);
    /** A ParameterCurve::Type, 0 to 7; any other value behaves as linear. */
    int32_t curveType = 0;
    /** Curve factor of the skewed and S-curves, knee ordinate source of the knees, step count of the steps. */
    float skew = 0.0f;
    /** Knee abscissa of the knees. */
    float shape = 0.0f;
    /** A typed number equal to `min` belongs to the range (read only by the value-text parsers). */
    bool includesMin = true;
    /** A typed number equal to `max` belongs to the range (likewise). */
    bool includesMax = true;

    /** Plain value to normalised: `max` or more gives 1, else `min` or less gives 0, else the curve's map of the
        linear position (a NaN plain value gives NaN). In T's precision; any thread; never allocates. */
    T toNormalised(T plain) const noexcept;

    /** Normalised value to plain: `min` + inverse(v) x (`max` - `min`). Neither v nor the result is clamped. In T's
        precision; any thread; never allocates. */
    T toPlain(T normalised) const noexcept;

    bool operator==(const ParameterRange& other) const noexcept = default;
};

extern template struct ParameterRange<float>;
extern template struct ParameterRange<double>;

} // namespace Vantor
