#include "dsp/TapTempo.h"

#include <algorithm>
#include <chrono>

namespace Vantor {

TapTempo::TapTempo(std::int32_t size, std::int64_t maxInterval, double lowestBpm, double highestBpm)
    : historySize(size), maxIntervalMs(maxInterval), minBpm(lowestBpm), maxBpm(highestBpm),
      history(static_cast<std::size_t>(std::max<std::int32_t>(size, 0)), 0)
{}

std::int64_t TapTempo::getCurrentTimeMs() noexcept
{
    // A wall clock can jump (time sync, daylight saving) and turn one interval into nonsense; taps only need
    // differences.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
}

bool TapTempo::tap() noexcept
{
    return tapAt(getCurrentTimeMs());
}

bool TapTempo::tapAt(std::int64_t timeMs) noexcept
{
    if (!history.empty()) {
        std::copy_backward(history.begin(), history.end() - 1, history.end());
        history.front() = timeMs;
    }
    if (historySize < 2) {
        // Not a usable configuration; the quotient is kept as it falls (NaN for one entry).
        averageInterval = 0.0 / static_cast<double>(historySize - 1);
        return true;
    }

    std::int64_t sum = 0;
    for (std::size_t i = 0; i + 1 < history.size(); ++i) {
        const std::int64_t interval = history[i] - history[i + 1];
        if (interval > maxIntervalMs)
            return false;
        sum += interval;
    }
    averageInterval = static_cast<double>(sum) / static_cast<double>(historySize - 1);
    return true;
}

double TapTempo::getBpm() const noexcept
{
    const double bpm = 60000.0 / averageInterval;
    // Written so that NaN (no usable measurement) falls to the lower bound as well.
    if (bpm > minBpm)
        return std::min(bpm, maxBpm);
    return minBpm;
}

} // namespace Vantor
