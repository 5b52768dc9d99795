#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

/** The clock, the sleeps and the thread starts of the usage-report handler, replaceable so that tests drive its
    100 ms, 15 s, 60 s, 300 s and 360 s rules with a manual clock. The default uses the steady clock, real sleeps and
    std::thread. Every member may be called from any of the handler's threads.
*/
class ReportHandlerEnvironment
{
public:
    using Clock = std::chrono::steady_clock;

    virtual ~ReportHandlerEnvironment() = default;

    /** The current time. */
    virtual Clock::time_point now() { return Clock::now(); }
    /** Pauses the calling thread. */
    virtual void sleepFor(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }
    /** Starts a thread running `body`; throws std::system_error when it cannot. Allocates. */
    virtual std::thread startThread(std::function<void()> body) { return std::thread(std::move(body)); }

    /** The shared default environment. */
    static std::shared_ptr<ReportHandlerEnvironment> getDefault();
};
