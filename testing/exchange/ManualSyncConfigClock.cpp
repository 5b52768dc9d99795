/*
 * Keeps a time that moves only through advance, and blocks sleepers on a condition variable until
 * it reaches their deadline or their stop flag is raised. The same variable tells
 * waitUntilSleeping about new sleepers.
 */
#include "testing/exchange/ManualSyncConfigClock.h"

namespace Vantor::testing {

SyncConfigClock::TimePoint ManualSyncConfigClock::now()
{
    const std::lock_guard<std::mutex> guard(lock);
    return current;
}

void ManualSyncConfigClock::sleepUntil(TimePoint deadline, const std::atomic<bool>& stop)
{
    std::unique_lock<std::mutex> guard(lock);
    if (stop.load() || deadline <= current)
        return;
    const auto mine = sleepers.insert(deadline);
    // Wakes waitUntilSleeping, which looks for this new deadline.
    changed.notify_all();
    changed.wait(guard, [&] { return stop.load() || deadline <= current; });
    sleepers.erase(mine);
}

// Raise the stop flag before calling this, because sleepers check it again only when notified.
void ManualSyncConfigClock::wake()
{
    const std::lock_guard<std::mutex> guard(lock);
    changed.notify_all();
}

void ManualSyncConfigClock::advance(std::chrono::milliseconds step)
{
    const std::lock_guard<std::mutex> guard(lock);
    current += step;
    changed.notify_all();
}

bool ManualSyncConfigClock::waitUntilSleeping(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> guard(lock);
    // A sleeper whose time has come is still on the list until it runs, but no longer counts as asleep.
    return changed.wait_for(guard, timeout, [this] { return !sleepers.empty() && *sleepers.rbegin() > current; });
}

} // namespace Vantor::testing
