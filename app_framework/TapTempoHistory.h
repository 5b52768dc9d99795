#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace Vantor {

/** The last three tap times of a tap-tempo input, and the normalised value that a new tap gives the bound
    parameter.

    Times are milliseconds on one monotonic clock (any origin); all three start at 0. Message thread; never
    allocates.
*/
class TapTempoHistory
{
public:
    /** Two consecutive taps further apart than this start the count again. */
    static constexpr int64_t maxIntervalMs = 3000;

    /** Records a tap at `timeMs` (dropping the oldest) and, when both intervals between the three held taps are at
        most maxIntervalMs, answers the average interval mapped onto the binding's range: 1 above `maxMs`, 0 below
        `minMs`, the linear position between them otherwise (0 when the range is empty). Nothing when the taps are
        too far apart; the new time is kept all the same. */
    std::optional<float> tap(int64_t timeMs, float minMs, float maxMs) noexcept;

    /** The held times, newest first. */
    const std::array<int64_t, 3>& getTimes() const noexcept { return times; }

private:
    std::array<int64_t, 3> times{};
};

} // namespace Vantor
