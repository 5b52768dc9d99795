/*
 * Exercises Thread and CriticalSection with real threads rather than mocks. Small tasks return at
 * once, poll the exit flag, or block regardless of it; the tests start them, stop or wait with
 * different limits, and then check both the answers and the traces the tasks left. Each task is
 * declared before the Thread that runs it, so it is destroyed later and stays valid until the
 * Thread's destructor is done.
 */
#include "core/Thread.h"
#include "core/CriticalSection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

namespace {

using Vantor::Thread;

/** Records where and how often it ran. */
class RecordingTask : public Vantor::Runnable
{
public:
    void run() override
    {
        ranOn = std::this_thread::get_id();
        runs.fetch_add(1);
    }

    // Not atomic, unlike the counter: the tests read it only after waitForThreadToExit(-1) or
    // after calling run() on their own thread.
    std::thread::id ranOn;
    std::atomic<int> runs{0};
};

/** Runs until its Thread asks it to end. */
class CooperativeTask : public Vantor::Runnable
{
public:
    void run() override
    {
        started.store(true);
        while (!owner->threadShouldExit())
            std::this_thread::yield();
        // Reached only once the loop has seen the exit flag, so true proves that the task ended by
        // itself and was not cut off.
        sawExitRequest.store(true);
    }

    // Must be set before startThread(), because run() dereferences it without a check.
    Thread* owner = nullptr;
    std::atomic<bool> started{false};
    std::atomic<bool> sawExitRequest{false};
};

/** Ignores the exit flag and blocks until the test opens the gate. */
class GatedTask : public Vantor::Runnable
{
public:
    void run() override
    {
        entered.set_value();
        gate.get_future().wait();
    }

    // Each promise serves a single run: a second set_value() or get_future() on it throws
    // std::future_error, so a GatedTask cannot be run twice.
    std::promise<void> entered;
    std::promise<void> gate;
};

TEST(ThreadTest, IdleThreadAnswersAtOnceAndRunsNothing)
{
    RecordingTask task;
    {
        Thread thread("idle", &task);
        EXPECT_FALSE(thread.isRunning());
        // With nothing started there is nothing to wait for, so each limit must give true,
        // including -1, which other tests pass to wait until the task has ended.
        for (int limit : {0, 1, 5000, -1}) {
            EXPECT_TRUE(thread.stop(limit)) << limit;
            EXPECT_TRUE(thread.waitForThreadToExit(limit)) << limit;
        }
        EXPECT_FALSE(thread.isRunning());
    }
    EXPECT_EQ(task.runs.load(), 0);
}

TEST(ThreadTest, RunCallsTheTaskOnTheCallingThread)
{
    RecordingTask task;
    Thread thread("caller", &task);
    // Calling run() directly executes the task in place and starts no thread, which is why
    // isRunning() stays false. With a null task the call does nothing.
    thread.run();
    EXPECT_EQ(task.runs.load(), 1);
    EXPECT_EQ(task.ranOn, std::this_thread::get_id());
    EXPECT_FALSE(thread.isRunning());

    Thread withoutTask("none", nullptr);
    withoutTask.run();
    EXPECT_FALSE(withoutTask.isRunning());
}

TEST(ThreadTest, StartedThreadRunsTheTaskElsewhereAndCanBeStartedAgain)
{
    RecordingTask task;
    Thread thread("worker", &task);
    ASSERT_TRUE(thread.startThread());
    EXPECT_TRUE(thread.waitForThreadToExit(-1));
    EXPECT_FALSE(thread.isRunning());
    EXPECT_EQ(task.runs.load(), 1);
    EXPECT_NE(task.ranOn, std::this_thread::get_id());

    ASSERT_TRUE(thread.startThread());
    // This stop may arrive before the new thread has reached the task. The count of 2 below
    // therefore also requires that an early exit request does not make a started thread skip its
    // task.
    EXPECT_TRUE(thread.stop(-1));
    EXPECT_EQ(task.runs.load(), 2);
}

TEST(ThreadTest, StopAsksTheTaskToEndAndWaitsForIt)
{
    for (int limit : {-1, 60000}) {
        // Task and Thread are new for each limit, so an exit request seen in the first pass cannot
        // satisfy the check in the second.
        CooperativeTask task;
        Thread thread("cooperative", &task);
        task.owner = &thread;
        ASSERT_TRUE(thread.startThread());
        // No race here: the task cannot return before stop() is called, and isRunning() must hold
        // as soon as startThread() has returned, even if run() has not been entered yet.
        EXPECT_TRUE(thread.isRunning());
        EXPECT_FALSE(thread.startThread()) << "a running thread is not started twice";
        EXPECT_TRUE(thread.stop(limit)) << limit;
        EXPECT_FALSE(thread.isRunning());
        EXPECT_TRUE(task.sawExitRequest.load());
    }
}

TEST(ThreadTest, StopThatRunsOutOfTimeLeavesTheThreadRunningUntilItEnds)
{
    GatedTask task;
    Thread thread("stubborn", &task);
    ASSERT_TRUE(thread.startThread());
    task.entered.get_future().wait();

    // The task is blocked on the gate, so neither call can see it end.
    EXPECT_FALSE(thread.stop(0));
    EXPECT_FALSE(thread.stop(20));
    EXPECT_FALSE(thread.waitForThreadToExit(0));
    EXPECT_TRUE(thread.isRunning()) << "a thread is never killed";
    // The exit request made by stop() stays in force after its wait has timed out.
    EXPECT_TRUE(thread.threadShouldExit());

    // The gate has to open before the Thread goes out of scope, since its destructor waits for the
    // task and this task heeds nothing but the gate.
    task.gate.set_value();
    EXPECT_TRUE(thread.waitForThreadToExit(-1));
    EXPECT_FALSE(thread.isRunning());
    EXPECT_TRUE(thread.stop(0));
}

TEST(ThreadTest, DestructorStopsARunningTaskBeforeReturning)
{
    CooperativeTask task;
    {
        Thread thread("destroyed", &task);
        task.owner = &thread;
        ASSERT_TRUE(thread.startThread());
        // Waiting for the task to enter run() makes sure that the closing brace destroys the
        // Thread in the middle of its work.
        while (!task.started.load())
            std::this_thread::yield();
    }
    EXPECT_TRUE(task.sawExitRequest.load());
}

TEST(ThreadTest, ThreadCannotWaitForItself)
{
    struct SelfWaiter : Vantor::Runnable
    {
        void run() override
        {
            waitAnswer = owner->waitForThreadToExit(-1);
            stopAnswer = owner->stop(-1);
        }
        Thread* owner = nullptr;
        // Both answers start as true, so a false at the end can only come from the calls made
        // inside run(). A self-wait without limit would never return, so these calls have to
        // refuse instead of blocking.
        std::atomic<bool> waitAnswer{true};
        std::atomic<bool> stopAnswer{true};
    } task;
    Thread thread("self", &task);
    task.owner = &thread;
    ASSERT_TRUE(thread.startThread());
    EXPECT_TRUE(thread.waitForThreadToExit(-1));
    EXPECT_FALSE(task.waitAnswer.load());
    EXPECT_FALSE(task.stopAnswer.load());
}

TEST(ThreadTest, ConcurrentStopsAllSeeTheThreadEnd)
{
    CooperativeTask task;
    Thread thread("shared", &task);
    task.owner = &thread;
    ASSERT_TRUE(thread.startThread());
    std::vector<std::thread> stoppers;
    std::atomic<int> stopped{0};
    for (int i = 0; i < 4; ++i)
        stoppers.emplace_back([&] {
            // Only a true answer is counted, so the total of 4 shows that no caller lost out to
            // another one that saw the end first.
            if (thread.stop(-1))
                stopped.fetch_add(1);
        });
    for (std::thread& t : stoppers)
        t.join();
    EXPECT_EQ(stopped.load(), 4);
    EXPECT_FALSE(thread.isRunning());
}

TEST(CriticalSectionTest, HolderMayEnterAgainWhileOthersAreKeptOut)
{
    Vantor::CriticalSection section;
    section.enter();
    section.enter();
    // The attempt needs a thread of its own, because the holder itself would be let in again.
    // std::launch::async guarantees that thread, and get() waits for it, so a successful attempt
    // has already released the section when the answer arrives.
    auto otherTries = [&section] {
        return std::async(std::launch::async,
                          [&section] {
                              const bool entered = section.tryEnter();
                              if (entered)
                                  section.exit();
                              return entered;
                          })
            .get();
    };
    EXPECT_FALSE(otherTries());
    section.exit();
    EXPECT_FALSE(otherTries()) << "one exit per enter";
    section.exit();
    EXPECT_TRUE(otherTries());
}

TEST(CriticalSectionTest, SerialisesUpdatesFromSeveralThreads)
{
    Vantor::CriticalSection section;
    // A plain long on purpose: without mutual exclusion, increments could overwrite each other and
    // the sum would miss 4 x 10000 = 40000.
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                // std::scoped_lock calls lock() and unlock(), so CriticalSection has to offer
                // those names beside enter() and exit().
                std::scoped_lock hold(section);
                ++counter;
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(counter, 40000);
}

} // namespace
