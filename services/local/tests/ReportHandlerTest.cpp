#include "services/local/tests/ReportHandlerTestSupport.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Vantor::testing::makeReport;
using Vantor::testing::ReportHandlerFixture;
using Vantor::testing::waitUntil;

TEST(ReportHandlerIdsTest, ConsecutiveIdsFromARandomStartAndANewStartAfterTheHandlerDied)
{
    std::shared_ptr<ReportHandler> first = ReportHandler::getInstance(nullptr);
    std::shared_ptr<ReportHandler> second = ReportHandler::getInstance(nullptr);
    EXPECT_EQ(first, second);
    const int32_t id = first->getNextPluginInstanceId();
    EXPECT_GE(id, 100);
    EXPECT_LE(id, 999999);
    EXPECT_EQ(second->getNextPluginInstanceId(), id + 1);

    const std::weak_ptr<ReportHandler> watch = first;
    first.reset();
    second.reset();
    EXPECT_TRUE(watch.expired());
    const int32_t again = ReportHandler::getInstance(nullptr)->getNextPluginInstanceId();
    EXPECT_GE(again, 100);
    EXPECT_LE(again, 999999);
}

using ReportHandlerEntriesTest = ReportHandlerFixture;

TEST_F(ReportHandlerEntriesTest, FirstReportInsertsOneOpenRowAndLaterReportsOnlySum)
{
    start();
    feed({makeReport(7, 1000, "Amp 1", 1, 100), makeReport(7, 2000, "Amp 1", 1, 200)});
    const std::vector<ReportEntry> stored = rows();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].mEntryState, ReportEntry::stateOpen);
    EXPECT_EQ(stored[0].mUserEmail, "a@x");
    EXPECT_EQ(stored[0].mPackName, "Amp 1");
    EXPECT_EQ(stored[0].mPluginInstanceId, 7);
    // The row holds the totals of its insertion until a periodic write or a closing.
    EXPECT_EQ(stored[0].mTotalUsec, 1000u);
    EXPECT_EQ(stored[0].mInitialTstamp, 100);
}

TEST_F(ReportHandlerEntriesTest, PeriodicWriteAt300SecondsWritesEveryOpenEntry)
{
    start();
    feed({makeReport(1, 1000, "Amp 1", 1, 100), makeReport(2, 1000, "Amp 2", 1, 100)});
    feed({makeReport(1, 4000, "Amp 1", 1, 300), makeReport(2, 9000, "Amp 2", 1, 400)});
    environment->advance(299s);
    letThreadsRun();
    EXPECT_EQ(rows()[0].mTotalUsec, 1000u);

    environment->advance(1s);
    ASSERT_TRUE(waitUntil([&] {
        const std::vector<ReportEntry> stored = rows();
        return stored.size() == 2 && stored[0].mTotalUsec == 5000u && stored[1].mTotalUsec == 10000u;
    }));
    const std::vector<ReportEntry> stored = rows();
    EXPECT_EQ(stored[0].mLastCallTstamp, 300);
    EXPECT_EQ(stored[1].mLastCallTstamp, 400);
    EXPECT_EQ(stored[1].mEntryState, ReportEntry::stateOpen);
}

TEST_F(ReportHandlerEntriesTest, EntryIsRetiredOnlyPastTwentyFiveMinutesOfAudio)
{
    start();
    feed({makeReport(1, 1500000000)});
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0].mEntryState, ReportEntry::stateOpen);

    feed({makeReport(1, 1, "Amp 1", 1, 2000)});
    std::vector<ReportEntry> stored = rows();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].mEntryState, ReportEntry::stateClosed);
    EXPECT_EQ(stored[0].mTotalUsec, 1500000001u);
    EXPECT_EQ(stored[0].mLastCallTstamp, 2000);

    feed({makeReport(1, 10, "Amp 1", 1, 3000)});
    stored = rows();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1].mEntryState, ReportEntry::stateOpen);
    EXPECT_EQ(stored[1].mTotalUsec, 10u);
}

struct ClosingCase
{
    const char* name;
    int32_t closedSamples;
    /** The report that no longer matches. */
    PluginProcReport next;
    bool rowKept;
    const char* nextEmail;
};

class ReportHandlerClosingTest : public ReportHandlerFixture, public ::testing::WithParamInterface<ClosingCase>
{};

TEST_P(ReportHandlerClosingTest, ChangeClosesTheRowAndStartsANewOne)
{
    const ClosingCase& c = GetParam();
    start();
    feed({makeReport(1, 1000), makeReport(1, c.closedSamples - 1000)});
    feed({c.next});
    const std::vector<ReportEntry> stored = rows();
    ASSERT_EQ(stored.size(), c.rowKept ? 2u : 1u);
    if (c.rowKept) {
        EXPECT_EQ(stored[0].mEntryState, ReportEntry::stateClosed);
        EXPECT_EQ(stored[0].mTotalUsec, static_cast<uint32_t>(c.closedSamples));
    }
    EXPECT_EQ(stored.back().mEntryState, ReportEntry::stateOpen);
    EXPECT_EQ(stored.back().mUserEmail, c.nextEmail);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ReportHandlerClosingTest,
    ::testing::Values(ClosingCase{"ModelChangeKeepsOneSecond", 1000000, makeReport(1, 10, "Amp 2"), true, "a@x"},
                      ClosingCase{"ModelChangeDeletesBelowOneSecond", 999999, makeReport(1, 10, "Amp 2"), false, "a@x"},
                      ClosingCase{"RateChange", 2000000, makeReport(1, 10, "Amp 1", 1, 1000, 48000), true, "a@x"},
                      ClosingCase{"AccountChange", 2000000, makeReport(1, 10, "Amp 1", 2), true, "b@x"}),
    [](const ::testing::TestParamInfo<ClosingCase>& info) { return std::string(info.param.name); });

struct ShutdownCase
{
    const char* name;
    int32_t samples;
    std::size_t rowsLeft;
};

class ReportHandlerShutdownTest : public ReportHandlerFixture, public ::testing::WithParamInterface<ShutdownCase>
{};

TEST_P(ReportHandlerShutdownTest, ShutdownClosesTheOpenEntry)
{
    start();
    feed({makeReport(1, 1000), makeReport(1, GetParam().samples - 1000)});
    handler.reset();
    const std::vector<ReportEntry> stored = rows();
    ASSERT_EQ(stored.size(), GetParam().rowsLeft);
    if (!stored.empty()) {
        EXPECT_EQ(stored[0].mEntryState, ReportEntry::stateClosed);
        EXPECT_EQ(stored[0].mTotalUsec, static_cast<uint32_t>(GetParam().samples));
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, ReportHandlerShutdownTest,
                         ::testing::Values(ShutdownCase{"HalfASecondIsDeleted", 500000, 0},
                                           ShutdownCase{"TwoSecondsAreKept", 2000000, 1}),
                         [](const ::testing::TestParamInfo<ShutdownCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ReportHandlerEntriesTest, EveryReportQueuedBeforeShutdownIsProcessed)
{
    start();
    for (int i = 0; i < 2000; ++i)
        ASSERT_TRUE(handler->handleReport(makeReport(1, 1000)));
    handler.reset();
    const std::vector<ReportEntry> stored = rows();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].mTotalNumSamples, 2000000u);
    EXPECT_EQ(stored[0].mEntryState, ReportEntry::stateClosed);
}

TEST_F(ReportHandlerEntriesTest, ZeroOrNegativeSampleRateCountsNoTime)
{
    start();
    feed({makeReport(1, 48000, "Amp 1", 1, 1000, 0), makeReport(2, 48000, "Amp 1", 1, 1000, -5)});
    const std::vector<ReportEntry> stored = rows();
    ASSERT_EQ(stored.size(), 2u);
    for (const ReportEntry& row : stored) {
        EXPECT_EQ(row.mTotalUsec, 0u);
        EXPECT_EQ(row.mTotalNumSamples, 48000u);
    }
}

TEST_F(ReportHandlerEntriesTest, UnopenableDatabaseIsTriedAgainEvery60SecondsWithTheSumsKept)
{
    // A plain file where the database's folder should be.
    const std::string blocked = folder.child("blocked");
    std::ofstream(blocked) << "x";
    handler =
        ReportHandler::makeUnshared(std::make_shared<Vantor::testing::FakeUploader>(blocked + "/.dbqv"), environment);
    EXPECT_FALSE(handler->hasDatabase());
    feed({makeReport(1, 1000000), makeReport(1, 2000000)});

    std::filesystem::remove(blocked);
    std::filesystem::create_directory(blocked);
    environment->advance(59s);
    letThreadsRun();
    EXPECT_FALSE(handler->hasDatabase());
    environment->advance(1s);
    ASSERT_TRUE(waitUntil([&] { return handler->hasDatabase(); }));

    const auto storedRow = [&blocked] {
        std::vector<std::pair<int64_t, int64_t>> found; // samples and state
        DbStorage::getInstance(blocked + "/.dbqv")->withConnection([&](SqlConnection& connection) {
            SqlStatement select = connection.prepare("SELECT \"mTotalNumSamples\", \"mEntryState\" FROM \"report\"");
            while (select.step())
                found.emplace_back(select.columnInt64(0), select.columnInt64(1));
        });
        return found;
    };
    // The entry summed in memory gets its row once the database opens.
    EXPECT_EQ(storedRow(), (std::vector<std::pair<int64_t, int64_t>>{{3000000, ReportEntry::stateOpen}}));
    feed({makeReport(1, 4000000)});
    handler.reset();
    EXPECT_EQ(storedRow(), (std::vector<std::pair<int64_t, int64_t>>{{7000000, ReportEntry::stateClosed}}));
}

TEST_F(ReportHandlerEntriesTest, FailingDatabaseWorkIsLoggedAndTheThreadGoesOn)
{
    start();
    feed({makeReport(1, 1000)});
    DbStorage::getInstance(path)->withConnection(
        [](SqlConnection& connection) { connection.execute("ALTER TABLE \"report\" RENAME TO \"gone\""); });
    feed({makeReport(2, 1000)}); // its insert fails five times
    DbStorage::getInstance(path)->withConnection(
        [](SqlConnection& connection) { connection.execute("ALTER TABLE \"gone\" RENAME TO \"report\""); });
    feed({makeReport(3, 1000)});
    const std::vector<ReportEntry> stored = rows();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].mPluginInstanceId, 1);
    EXPECT_EQ(stored[1].mPluginInstanceId, 3);
}

TEST_F(ReportHandlerEntriesTest, SecondThreadThatCannotStartStopsTheFirstBeforeTheErrorLeaves)
{
    environment->failingStart = 2;
    EXPECT_THROW(start(), std::system_error);
    EXPECT_EQ(environment->starts.load(), 2);
    EXPECT_EQ(environment->finished.load(), 1);
}

TEST_F(ReportHandlerEntriesTest, QueueingFromAFreshThreadAllocatesNothing)
{
    start();
    std::size_t allocations = 1;
    bool allQueued = false;
    std::thread audio([&] {
        const PluginProcReport report = makeReport(1, 64);
        Vantor::testing::ScopedAllocationCounter counter;
        bool queued = true;
        for (int i = 0; i < 100; ++i)
            queued = handler->handleReport(report) && queued;
        allocations = counter.count();
        allQueued = queued;
    });
    audio.join();
    EXPECT_EQ(allocations, 0u);
    EXPECT_TRUE(allQueued);
    EXPECT_TRUE(waitUntil([&] { return handler->getProcessedCount() == 100; }));
}

TEST(ReportHandlerQueueTest, FullQueueAnswersFalseAndCountsTheDrop)
{
    std::shared_ptr<ReportHandler> handler = ReportHandler::getInstance(nullptr);
    const PluginProcReport report = makeReport(1, 1);
    uint64_t refused = 0;
    // Far more than the queue holds between two passes of the insert thread.
    for (int i = 0; i < 200000; ++i)
        refused += handler->handleReport(report) ? 0 : 1;
    EXPECT_GT(refused, 0u);
    EXPECT_EQ(handler->getDroppedCount(), refused);
}

TEST_F(ReportHandlerEntriesTest, ProducersRunningWhileTheLastHolderLetsGoAreAllStored)
{
    start();
    std::vector<std::thread> producers;
    for (int32_t instance = 1; instance <= 4; ++instance)
        producers.emplace_back([instance, held = handler] {
            for (int i = 0; i < 500; ++i) {
                held->handleReport(makeReport(instance, 4000));
                if (i % 50 == 0)
                    std::this_thread::yield();
            }
        });
    handler.reset();
    for (std::thread& producer : producers)
        producer.join();
    const std::vector<ReportEntry> stored = rows();
    ASSERT_EQ(stored.size(), 4u);
    for (const ReportEntry& row : stored) {
        EXPECT_EQ(row.mTotalNumSamples, 2000000u);
        EXPECT_EQ(row.mEntryState, ReportEntry::stateClosed);
    }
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
