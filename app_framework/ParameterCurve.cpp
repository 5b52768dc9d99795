#include "app_framework/ParameterCurve.h"

#include <cmath>

namespace Vantor::ParameterCurve {
namespace {

// f1 and f2 are each other's inverse; with b = 1 both are the identity.
template <typename T>
T skewUp(T t, T b) noexcept
{
    return b * t / ((b - T(1)) * t + T(1));
}

template <typename T>
T skewDown(T t, T b) noexcept
{
    return t / (b - (b - T(1)) * t);
}

// The S-curves run one skew over each half; the test uses the input before doubling.
template <typename T>
T sCurve(T x, T b, bool upFirst) noexcept
{
    if (x < T(0.5))
        return (upFirst ? skewUp(T(2) * x, b) : skewDown(T(2) * x, b)) * T(0.5);
    return ((upFirst ? skewDown(T(2) * x - T(1), b) : skewUp(T(2) * x - T(1), b)) + T(1)) * T(0.5);
}

// The knee ordinate: skews of 1 or more have no meaning as a coordinate and fall back to the middle.
template <typename T>
T kneeOrdinate(T b) noexcept
{
    return b >= T(1) ? T(0.5) : b;
}

template <typename T>
bool isDegenerateKnee(T c, T d) noexcept
{
    return c == T(1) || d == T(1) || c == T(0) || d == T(0);
}

// Piecewise-linear through (0, 0), (kneeX, kneeY) and (1, 1), in the arithmetic form each segment is defined in.
template <typename T>
T kneeThrough(T x, T kneeX, T kneeY, bool productFirst) noexcept
{
    if (x <= kneeX)
        return productFirst ? kneeY * x / kneeX : x / kneeX * kneeY;
    if (productFirst)
        return ((kneeY - T(1)) * x + kneeX - kneeY) / (kneeX - T(1));
    return (x - kneeX) * ((kneeY - T(1)) / (kneeX - T(1))) + kneeY;
}

template <typename T>
T steps(T y, float skew) noexcept
{
    const float n = std::nearbyint(skew);
    if (!(n >= 1.0f))
        return y;
    T k = std::trunc(y * static_cast<T>(n));
    if (k >= static_cast<T>(n))
        k -= T(1);
    const float width = 1.0f / n;
    return static_cast<T>(static_cast<float>(k) * width + 0.5f * width);
}

} // namespace

template <typename T>
T map(T x, int32_t type, std::type_identity_t<T> skew, std::type_identity_t<T> shape) noexcept
{
    const T b = skew;
    switch (type) {
    case Skewed:
        return skewUp(x, b);
    case SkewedInverse:
        return skewDown(x, b);
    case SCurve:
        return sCurve(x, b, true);
    case SCurveInverse:
        return sCurve(x, b, false);
    case Knee:
    case KneeInverse: {
        const T c = shape;
        const T d = kneeOrdinate(b);
        if (isDegenerateKnee(c, d))
            return x;
        return type == Knee ? kneeThrough(x, c, d, true) : kneeThrough(x, d, c, false);
    }
    default:
        return x;
    }
}

template <typename T>
T inverse(T y, int32_t type, std::type_identity_t<T> skew, std::type_identity_t<T> shape) noexcept
{
    const T b = skew;
    switch (type) {
    case Skewed:
        return skewDown(y, b);
    case SkewedInverse:
        return skewUp(y, b);
    case SCurve:
        return sCurve(y, b, false);
    case SCurveInverse:
        return sCurve(y, b, true);
    case Knee:
    case KneeInverse: {
        const T c = shape;
        const T d = kneeOrdinate(b);
        if (isDegenerateKnee(c, d))
            return y;
        return type == Knee ? kneeThrough(y, d, c, false) : kneeThrough(y, c, d, true);
    }
    case Steps:
        return steps(y, static_cast<float>(skew));
    default:
        return y;
    }
}

template float map<float>(float, int32_t, float, float) noexcept;
template double map<double>(double, int32_t, double, double) noexcept;
template float inverse<float>(float, int32_t, float, float) noexcept;
template double inverse<double>(double, int32_t, double, double) noexcept;

} // namespace Vantor::ParameterCurve
