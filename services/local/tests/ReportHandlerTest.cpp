#include "services/local/ReportHandler.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// Waits (without a timing assertion) until the worker has drained `count` records, up to a generous bound.
bool waitForDrained(const ReportHandler& handler, uint64_t count)
{
    for (int i = 0; i < 1000 && handler.getDrainedCount() < count; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return handler.getDrainedCount() == count;
}

PluginProcReport record(int32_t samples)
{
    PluginProcReport report;
    report.setPackName("Amp 1");
    report.numSamples = samples;
    return report;
}

TEST(ReportHandlerTest, HandsOutConsecutiveInstanceIds)
{
    ReportHandler handler;
    EXPECT_EQ(handler.getNextPluginInstanceId(), 0);
    EXPECT_EQ(handler.getNextPluginInstanceId(), 1);
    EXPECT_EQ(handler.getNextPluginInstanceId(), 2);
}

TEST(ReportHandlerTest, SharedHandlerLivesWhileHeldAndIsMadeAgainAfterwards)
{
    std::shared_ptr<IPluginProcReportHandler> first = ReportHandler::getShared();
    std::shared_ptr<IPluginProcReportHandler> second = ReportHandler::getShared();
    EXPECT_EQ(first, second);
    const int32_t id = first->getNextPluginInstanceId();
    EXPECT_EQ(second->getNextPluginInstanceId(), id + 1);

    std::weak_ptr<IPluginProcReportHandler> watch = first;
    first.reset();
    second.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(ReportHandler::getShared()->getNextPluginInstanceId(), 0);
}

TEST(ReportHandlerTest, WorkerDrainsEveryQueuedRecord)
{
    ReportHandler handler;
    for (int i = 0; i < 200; ++i) {
        PluginProcReport report = record(i);
        handler.handleReport(report);
    }
    EXPECT_TRUE(waitForDrained(handler, 200));
    EXPECT_EQ(handler.getDroppedCount(), 0u);
}

TEST(ReportHandlerTest, QueueingFromAFreshThreadAllocatesNothing)
{
    ReportHandler handler;
    size_t allocations = 1;
    std::thread audio([&] {
        Vantor::testing::ScopedAllocationCounter counter;
        for (int i = 0; i < 100; ++i) {
            PluginProcReport report = record(64);
            handler.handleReport(report);
        }
        allocations = counter.count();
    });
    audio.join();
    EXPECT_EQ(allocations, 0u);
    EXPECT_TRUE(waitForDrained(handler, 100));
}

TEST(ReportHandlerTest, FullQueueDropsAndCountsInsteadOfGrowing)
{
    ReportHandler handler(64);
    // Far more than 64 records between two drains of the worker.
    const int offered = 200000;
    Vantor::testing::ScopedAllocationCounter counter;
    for (int i = 0; i < offered; ++i) {
        PluginProcReport report = record(1);
        handler.handleReport(report);
    }
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_GT(handler.getDroppedCount(), 0u);
    EXPECT_TRUE(waitForDrained(handler, offered - handler.getDroppedCount()));
}

TEST(ReportHandlerTest, RecordsFromSeveralThreadsAreAllAccountedFor)
{
    ReportHandler handler;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&handler] {
            for (int i = 0; i < 500; ++i) {
                PluginProcReport report = record(i);
                handler.handleReport(report);
                if (i % 50 == 0)
                    std::this_thread::yield();
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_TRUE(waitForDrained(handler, 2000 - handler.getDroppedCount()));
}

struct PackNameCase
{
    std::string name;
    std::string stored;
};

TEST(PluginProcReportTest, PackNameIsKeptInFixedStorageAndCutOnACharacterBoundary)
{
    const std::string longName(40, 'x');
    // 30 ASCII bytes and then a two-byte character that does not fit in 31 bytes.
    const std::string split = std::string(30, 'a') + "\xC3\xA9";
    const PackNameCase cases[] = {
        {"", ""},
        {"Amp 2", "Amp 2"},
        {longName, std::string(31, 'x')},
        {split, std::string(30, 'a')},
    };
    for (const PackNameCase& c : cases) {
        PluginProcReport report;
        report.setPackName("previous");
        report.setPackName(c.name);
        EXPECT_EQ(std::string(report.getPackName()), c.stored) << c.name;
        EXPECT_EQ(report.packName[report.packNameLength], 0) << c.name;
    }
}

} // namespace
