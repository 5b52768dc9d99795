/*
 * Runs a task on a system thread and lets others wait for its end. stopLock puts starting,
 * stopping and destruction in sequence; stateMutex guards the thread handle and the change of the
 * running flag. Where both are needed, stopLock is taken first. The ending thread clears the flag
 * and signals, and a waiter then joins it.
 */
#include "core/Thread.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <system_error>

#if defined(__linux__)
#include <pthread.h>
#endif

namespace Vantor {

Thread::Thread(const String& name, Runnable* runnable) : name(name), runnable(runnable) {}

Thread::~Thread()
{
    std::lock_guard<std::mutex> guard(stopLock);
    shouldExit.store(true, std::memory_order_release);
    std::unique_lock<std::mutex> state(stateMutex);
    // A task that destroys its own Thread cannot be waited for; its system thread finishes on its own.
    if (worker.joinable() && worker.get_id() == std::this_thread::get_id()) {
        worker.detach();
        return;
    }
    finished.wait(state, [this] { return !isRunning(); });
    joinIfFinished(state);
}

void Thread::run()
{
    if (runnable != nullptr)
        runnable->run();
}

bool Thread::startThread()
{
    std::lock_guard<std::mutex> guard(stopLock);
    std::unique_lock<std::mutex> state(stateMutex);
    if (isRunning())
        return false;
    // A finished but unjoined std::thread must be joined first: assigning over a joinable one
    // terminates the program.
    joinIfFinished(state);
    shouldExit.store(false, std::memory_order_release);
    // Set before the thread exists, so the task sees isRunning() true from its first line.
    running.store(true, std::memory_order_release);
    try {
        worker = std::thread(&Thread::threadMain, this);
    } catch (const std::system_error&) {
        running.store(false, std::memory_order_release);
        return false;
    }
    return true;
}

void Thread::threadMain()
{
#if defined(__linux__)
    // The system keeps at most 15 bytes of a thread's name.
    char systemName[16] = {};
    if (!name.isNull())
        std::strncpy(systemName, name.toRawUTF8(), sizeof(systemName) - 1);
    pthread_setname_np(pthread_self(), systemName);
#endif
    run();
    // Clearing the flag under the mutex keeps a waiter from missing the signal between its test
    // and its sleep.
    std::lock_guard<std::mutex> state(stateMutex);
    running.store(false, std::memory_order_release);
    finished.notify_all();
}

// The caller holds stateMutex. A false flag seen under it means threadMain has already released
// that mutex, so the join cannot deadlock.
void Thread::joinIfFinished(std::unique_lock<std::mutex>&)
{
    if (worker.joinable() && !isRunning())
        worker.join();
}

bool Thread::waitForThreadToExit(int64_t timeoutMs)
{
    std::unique_lock<std::mutex> state(stateMutex);
    if (isRunning() && worker.get_id() == std::this_thread::get_id())
        return false;
    const auto hasEnded = [this] { return !isRunning(); };
    if (timeoutMs < 0) {
        finished.wait(state, hasEnded);
    } else {
        // Beyond about thirty years the deadline would overflow the clock; nobody waits that long anyway.
        const auto limit = std::chrono::milliseconds(std::min<int64_t>(timeoutMs, int64_t(1) << 40));
        if (!finished.wait_for(state, limit, hasEnded))
            return false;
    }
    joinIfFinished(state);
    return true;
}

bool Thread::stop(int32_t timeoutMs)
{
    std::lock_guard<std::mutex> guard(stopLock);
    // Nothing to ask for, but a finished thread may still need its join, which the wait with limit
    // 0 does.
    if (!isRunning())
        return waitForThreadToExit(0);
    shouldExit.store(true, std::memory_order_release);
    return waitForThreadToExit(timeoutMs);
}

} // namespace Vantor
