#pragma once

#include <cstdint>
#include <type_traits>

namespace Vantor {

/** The curves that turn a linear position inside a parameter's plain range into a normalised value and back.

    Every layer converts with these same functions (processors, host parameters, MIDI control, value texts), so a
    value means the same plain quantity everywhere. Both directions are pure arithmetic with no allocation, lock or
    call into the system: they may run on the audio thread. The float forms serve parameter records and the audio
    path, the double forms the value texts of the editors; both use the same formulas, each in its own precision,
    except `Steps`, whose result is always computed in single precision.
*/
namespace ParameterCurve {

/** Curve type of a range record. It travels as an int32 inside range records and program code, and a value outside
    this list behaves as `Linear`, so it is a plain enumeration over int32 rather than a scoped one. */
enum Type : int32_t
{
    Linear = 0,
    Skewed = 1,
    SkewedInverse = 2,
    SCurve = 3,
    SCurveInverse = 4,
    Knee = 5,
    KneeInverse = 6,
    Steps = 7
};

/** Linear position x (0 at the range's min, 1 at its max) to a normalised value under curve `type`. `skew` is the
    curve factor of types 1 to 4 and the knee ordinate source of types 5 and 6, `shape` the knee abscissa of types 5
    and 6. `Steps` maps as `Linear`. Neither input nor result is clamped. Any thread; never allocates. */
template <typename T>
T map(T x, int32_t type, std::type_identity_t<T> skew, std::type_identity_t<T> shape) noexcept;

/** Normalised value y back to a linear position; the exact inverse of `map` for types 0 to 6. For `Steps`, `skew`
    rounded to the nearest integer (halfway to even) is the step count n, and the result is the centre of the step
    that y falls in, (k + 0.5) / n; a step count below 1 returns y unchanged. Any thread; never allocates. */
template <typename T>
T inverse(T y, int32_t type, std::type_identity_t<T> skew, std::type_identity_t<T> shape) noexcept;

extern template float map<float>(float, int32_t, float, float) noexcept;
extern template double map<double>(double, int32_t, double, double) noexcept;
extern template float inverse<float>(float, int32_t, float, float) noexcept;
extern template double inverse<double>(double, int32_t, double, double) noexcept;

} // namespace ParameterCurve
} // namespace Vantor
