#include "app_framework/TapTempoHistory.h"

namespace Vantor {

std::optional<float> TapTempoHistory::tap(int64_t timeMs, float minMs, float maxMs) noexcept
{
    times[2] = times[1];
    times[1] = times[0];
    times[0] = timeMs;

    if (times[0] - times[1] > maxIntervalMs || times[1] - times[2] > maxIntervalMs)
        return std::nullopt;

    const double averageMs = static_cast<double>(times[0] - times[2]) / 2.0;
    if (averageMs > maxMs)
        return 1.0f;
    if (averageMs < minMs)
        return 0.0f;
    // Here minMs <= average <= maxMs, so the span is 0 only for an empty range, where no position exists.
    const double span = static_cast<double>(maxMs) - static_cast<double>(minMs);
    if (!(span > 0.0))
        return 0.0f;
    return static_cast<float>((averageMs - minMs) / span);
}

} // namespace Vantor
