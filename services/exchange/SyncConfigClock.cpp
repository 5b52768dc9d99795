#include "services/exchange/SyncConfigClock.h"

#include <condition_variable>
#include <mutex>

namespace {

class SteadySyncConfigClock final : public SyncConfigClock
{
public:
    TimePoint now() override { return std::chrono::steady_clock::now(); }

    void sleepUntil(TimePoint deadline, const std::atomic<bool>& stop) override
    {
        std::unique_lock<std::mutex> guard(lock);
        woken.wait_until(guard, deadline, [&stop] { return stop.load(); });
    }

    void wake() override
    {
        // Taking the lock orders the raised flag before the sleeper's next look at it, so no wake is lost.
        const std::lock_guard<std::mutex> guard(lock);
        woken.notify_all();
    }

private:
    std::mutex lock;
    std::condition_variable woken;
};

} // namespace

std::shared_ptr<SyncConfigClock> SyncConfigClock::steady()
{
    return std::make_shared<SteadySyncConfigClock>();
}
