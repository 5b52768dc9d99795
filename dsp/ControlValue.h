#pragma once

#include <cmath>

namespace Vantor {

/** How the amplifiers read a normalised control value (nominally 0 to 1) that may arrive out of range or not a
    number from a host, a stored program or a MIDI mapping, so that no switch, selector, resistance or filter control
    ever sees a value outside its travel. Every helper is noexcept, allocates nothing and may run on any thread.
*/
namespace ControlValue {

/** v limited to 0..1; NaN and -0.0 give +0.0, +infinity gives 1, -infinity gives 0. */
inline float clampNormalised(float v) noexcept
{
    // Written so that an unordered comparison (NaN) falls through to 0.
    if (v > 0.0f)
        return v < 1.0f ? v : 1.0f;
    return 0.0f;
}

/** True from 0.5 up (v >= 0.5); NaN counts as below 0.5 and so reads as off. */
inline bool isSwitchOn(float v) noexcept
{
    return v >= 0.5f;
}

/** Position of a selector with `positions` steps (at least 1): trunc(positions * v), formed in single precision
    from the clamped value, with the top of travel (v = 1, where the product reaches `positions`) folded onto the
    last position. The result always lies in 0 .. positions - 1; NaN selects 0. */
inline int steppedSelector(float v, int positions) noexcept
{
    if (positions <= 1)
        return 0;
    const float scaled = static_cast<float>(positions) * clampNormalised(v);
    const int index = static_cast<int>(std::trunc(scaled));
    return index >= positions ? positions - 1 : (index < 0 ? 0 : index);
}

} // namespace ControlValue

} // namespace Vantor
