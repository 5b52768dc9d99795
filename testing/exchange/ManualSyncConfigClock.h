#pragma once

#include "services/exchange/SyncConfigClock.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>

namespace Vantor::testing {

/** A sync clock that stands still until the test advances it. Sleepers wake when the time they wait for has come
    (or their stop flag is raised); the test can wait until the worker sleeps again, which tells that whatever the
    last advance started has run. Every member is safe from any thread.
*/
class ManualSyncConfigClock final : public SyncConfigClock
{
public:
    TimePoint now() override;
    void sleepUntil(TimePoint deadline, const std::atomic<bool>& stop) override;
    void wake() override;

    /** Moves the time on by `step` and wakes the sleepers whose time has come. */
    void advance(std::chrono::milliseconds step);

    /** Waits up to `timeout` of real time until a thread sleeps for a time still to come; true when one does. */
    bool waitUntilSleeping(std::chrono::milliseconds timeout = std::chrono::seconds(20));

private:
    std::mutex lock;
    std::condition_variable changed;
    TimePoint current{std::chrono::hours(1000)};
    std::multiset<TimePoint> sleepers; // the deadline of every thread asleep now
};

} // namespace Vantor::testing
