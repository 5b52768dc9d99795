#pragma once

#include <atomic>
#include <chrono>
#include <memory>

/** The time source of the configuration sync's worker: its "now" for the spacing of passes and its waits between
    polls. The product uses the steady clock (steady()); tests drive a manual one, so that minutes of waiting take
    no real time. Every member is safe from any thread.
*/
class SyncConfigClock
{
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~SyncConfigClock() = default;

    /** The current time. No allocation. */
    virtual TimePoint now() = 0;

    /** Blocks until `deadline` has come or `stop` is true; a stop raised before wake() is seen at once. No
        allocation. */
    virtual void sleepUntil(TimePoint deadline, const std::atomic<bool>& stop) = 0;

    /** Ends every sleep whose stop flag is now true. Call it after raising the flag. */
    virtual void wake() = 0;

    /** A new clock that follows std::chrono::steady_clock. Allocates. */
    static std::shared_ptr<SyncConfigClock> steady();
};
