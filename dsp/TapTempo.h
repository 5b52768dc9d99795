#pragma once

#include <cstdint>
#include <vector>

namespace Vantor {

/** Turns taps, each with a time in milliseconds, into an average interval and a tempo in BPM.

    The last historySize tap times are kept, newest first (zeros at construction). A tap succeeds when every one of
    the historySize - 1 intervals between the kept times is at most maxIntervalMs; the average interval is then the
    span divided by the number of intervals. Only differences of times matter. The history is allocated by the
    constructor; tapping never allocates. One thread uses an instance.
*/
class TapTempo
{
public:
    /** An instance keeping historySize taps (at least 2 for a measurement), accepting intervals up to maxIntervalMs
        and reporting tempos between minBpm and maxBpm. Allocates. */
    TapTempo(std::int32_t historySize, std::int64_t maxIntervalMs, double minBpm, double maxBpm);

    /** Records a tap at getCurrentTimeMs (); see tapAt. */
    bool tap() noexcept;

    /** Records a tap at timeMs. True when it completed a measurement (the average interval changed); false when the
        history still holds an interval longer than the maximum, which leaves the average as it was. */
    bool tapAt(std::int64_t timeMs) noexcept;

    /** The average tap interval in milliseconds; -1 before the first measurement. */
    double getAverageInterval() const noexcept { return averageInterval; }

    /** 60000 / the average interval, limited to maxBpm; minBpm when that is not above minBpm (also before the first
        measurement). */
    double getBpm() const noexcept;

    /** The clock tap reads: milliseconds of a monotonic clock, unaffected by changes of the wall-clock time. Pass
        its values to tapAt to mix deferred taps with direct ones. */
    static std::int64_t getCurrentTimeMs() noexcept;

private:
    std::int32_t historySize;
    std::int64_t maxIntervalMs;
    double minBpm;
    double maxBpm;
    std::vector<std::int64_t> history;
    double averageInterval = -1.0;
};

} // namespace Vantor
