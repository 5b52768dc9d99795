#pragma once

#include "core/Runnable.h"
#include "core/String.h"
#include "core/Uncopyable.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace Vantor {

/** A named thread that runs a Runnable, and can be asked to stop within a time limit.

    A Thread is created idle: no system thread exists until startThread. Stopping is cooperative: stop and the
    destructor set the flag that threadShouldExit() reports and wait for run to return; a thread is never killed,
    since killing one can leave locks held and memory half-written. Every member may be called from any thread;
    none on the audio thread (they lock and may wait).
*/
class Thread : private Uncopyable
{
public:
    /** Stores the name and the task (not owned; it must outlive every run). Creates no system thread. */
    Thread(const String& name, Runnable* runnable);

    /** When a thread runs: sets the exit flag and waits, without limit, until run has returned. An idle Thread is
        destroyed at once. */
    virtual ~Thread();

    /** Calls the task's run on the calling thread; nothing when there is no task. */
    virtual void run();

    /** Starts a system thread that calls run, with the name given to the system (cut to what it takes). Answers
        false, starting nothing, when a thread of this object is still running or the system refuses one. Clears
        the exit flag first. Allocates. */
    bool startThread();

    /** Whether a started thread has not yet returned from run. */
    bool isRunning() const noexcept { return running.load(std::memory_order_acquire); }

    /** Whether stop or the destructor asked the running task to end; the task polls it. Lock-free. */
    bool threadShouldExit() const noexcept { return shouldExit.load(std::memory_order_acquire); }

    /** Waits until no thread runs: true at once when none does; with a limit of 0 or more, false when the thread
        still runs after `timeoutMs` milliseconds; with a negative limit, waits as long as it takes. Called from the
        Thread's own thread it answers false at once, since a thread cannot outlive itself. */
    bool waitForThreadToExit(int64_t timeoutMs);

    /** Asks a running thread to end and waits up to `timeoutMs` milliseconds (none for 0, without limit below 0).
        True when no thread runs any more, at once when none ran; false when it still runs, in which case it keeps
        the exit flag and a later stop, wait or the destructor finishes the job. */
    bool stop(int32_t timeoutMs);

    /** The name given at construction. */
    const String& getName() const noexcept { return name; }

private:
    void threadMain();
    void joinIfFinished(std::unique_lock<std::mutex>& state);

    String name;
    Runnable* runnable;
    std::mutex stopLock;
    std::mutex stateMutex;
    std::condition_variable finished;
    std::thread worker;
    std::atomic<bool> running{false};
    std::atomic<bool> shouldExit{false};
};

} // namespace Vantor
