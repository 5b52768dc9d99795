/*
 * Exercises the background rebuild worker through a client that reports its progress in atomic
 * flags. A worker is running while a registration exists; the tests set the client's pending count
 * first and then either wake the worker or run the build on the calling thread. The client clears
 * its own pending count, so a finished job is not offered again.
 */
#include "cabinet/CabinetRebuildWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using Worker = Vantor::CabinetRebuildWorker;

// A client whose build takes a while and records where and whether it ran.
struct SlowClient : Worker::Client
{
    std::atomic<int> pending{0};
    std::atomic<int> builds{0};
    std::atomic<bool> building{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> onCallingThread{false};
    // Taken when the client is constructed, so the client must be created on the test's own thread
    // for the comparison in buildPending() to mean anything.
    std::thread::id callingThread = std::this_thread::get_id();

    bool hasPendingRebuild() const noexcept override { return pending.load() > 0; }

    void buildPending() override
    {
        building.store(true);
        onCallingThread.store(std::this_thread::get_id() == callingThread);
        // Keeps the build running long enough for a test to drop the registration in the middle of
        // it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pending.store(0);
        builds.fetch_add(1);
        // Set last, so a test that has seen this flag also reads the final build count and a
        // cleared pending count.
        finished.store(true);
    }
};

bool waitFor(const std::atomic<bool>& flag)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!flag.load() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return flag.load();
}

TEST(CabinetRebuildWorkerTest, BuildsOnItsOwnThreadWhenWokenAndUnregisteringWaitsForTheBuild)
{
    SlowClient client;
    auto registration = std::make_unique<Worker::Registration>(client);
    ASSERT_NE(Worker::getRunning(), nullptr);
    client.pending.store(1);
    registration->wake();
    // The build must have begun before the registration is dropped; otherwise the reset below
    // would not meet a running build.
    ASSERT_TRUE(waitFor(client.building));
    EXPECT_FALSE(client.onCallingThread.load());

    registration.reset();
    EXPECT_TRUE(client.finished.load()) << "the registration ended only after the running build";
    EXPECT_EQ(client.builds.load(), 1);
    EXPECT_EQ(Worker::getRunning(), nullptr) << "the worker ends with its last registration";
}

TEST(CabinetRebuildWorkerTest, RunPendingNowBuildsOnTheCallingThreadOnlyWhenSomethingIsPending)
{
    SlowClient client;
    Worker::Registration registration(client);
    EXPECT_FALSE(registration.runPendingNow());
    client.pending.store(1); // not woken: the worker sleeps on
    EXPECT_TRUE(registration.runPendingNow());
    EXPECT_TRUE(client.onCallingThread.load());
    EXPECT_EQ(client.builds.load(), 1);
    EXPECT_FALSE(registration.runPendingNow());
}

TEST(CabinetRebuildWorkerTest, ServesEveryRegisteredClientAndReusesFreedSlots)
{
    SlowClient first, second;
    Worker::Registration keep(first);
    {
        SlowClient gone;
        Worker::Registration temporary(gone);
    }
    Worker::Registration reused(second);
    first.pending.store(1);
    second.pending.store(1);
    // One wake through the second registration has to serve the first client as well.
    reused.wake();
    ASSERT_TRUE(waitFor(first.finished));
    ASSERT_TRUE(waitFor(second.finished));
    EXPECT_EQ(first.builds.load() + second.builds.load(), 2);
}

} // namespace
