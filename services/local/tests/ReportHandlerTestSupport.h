#pragma once

#include "services/local/DbStorage.h"
#include "services/local/ReportHandler.h"
#include "services/local/SqlConnection.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace Vantor::testing {

/** A clock that moves only when the test says so; sleeps pause 1 ms of real time so the threads keep polling. Can
    refuse to start the n-th thread. */
class ManualEnvironment final : public ReportHandlerEnvironment
{
public:
    Clock::time_point now() override { return start + std::chrono::milliseconds(offsetMs.load()); }
    void sleepFor(std::chrono::milliseconds) override { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
    std::thread startThread(std::function<void()> body) override
    {
        if (++starts == failingStart)
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        return std::thread([this, body = std::move(body)] {
            body();
            ++finished;
        });
    }

    void advance(std::chrono::milliseconds by) { offsetMs += by.count(); }

    /** The start (counted from 1) that throws; 0: none. */
    int failingStart = 0;
    std::atomic<int> starts{0};
    std::atomic<int> finished{0};

private:
    const Clock::time_point start = Clock::now();
    std::atomic<int64_t> offsetMs{0};
};

/** The service side as the handler sees it: an account per generation, the signed-in account, and an upload that
    records the row ids it was given, answers as told and can be held until released. */
class FakeUploader final : public ReportUploader
{
public:
    explicit FakeUploader(std::string path) : path(std::move(path)) {}

    std::string getDatabasePath() override { return path; }
    std::string getAccountText() override
    {
        std::lock_guard<std::mutex> lock(mutex);
        return account;
    }
    std::string getEmailOfGeneration(uint64_t generation) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto it = generations.find(generation);
        return it == generations.end() ? std::string() : it->second;
    }
    void refreshLoginIfNeeded() override { ++refreshes; }
    bool postUsageReports(const std::vector<ReportEntry>& rows) override
    {
        std::unique_lock<std::mutex> lock(mutex);
        std::vector<int64_t> ids;
        for (const ReportEntry& row : rows)
            ids.push_back(row.mPrimaryId);
        posts.push_back(ids);
        changed.notify_all();
        changed.wait(lock, [this] { return !holding; });
        return nextAnswers.empty() ? true : takeAnswer();
    }

    void setAccount(const std::string& email)
    {
        std::lock_guard<std::mutex> lock(mutex);
        account = email;
    }
    void setGeneration(uint64_t generation, const std::string& email)
    {
        std::lock_guard<std::mutex> lock(mutex);
        generations[generation] = email;
    }
    void answerNext(bool success)
    {
        std::lock_guard<std::mutex> lock(mutex);
        nextAnswers.push_back(success);
    }
    void hold(bool on)
    {
        std::lock_guard<std::mutex> lock(mutex);
        holding = on;
        changed.notify_all();
    }
    std::vector<std::vector<int64_t>> getPosts()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return posts;
    }
    bool waitForPosts(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return posts.size() >= count; });
    }

    std::atomic<int> refreshes{0};

private:
    bool takeAnswer()
    {
        const bool answer = nextAnswers.front();
        nextAnswers.erase(nextAnswers.begin());
        return answer;
    }

    std::string path;
    std::mutex mutex;
    std::condition_variable changed;
    std::string account;
    std::map<uint64_t, std::string> generations;
    std::vector<std::vector<int64_t>> posts;
    std::vector<bool> nextAnswers;
    bool holding = false;
};

/** Waits (no timing assertion) up to 10 s for `condition`. */
inline bool waitUntil(const std::function<bool()>& condition)
{
    for (int i = 0; i < 10000; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

/** A report at 1,000,000 Hz, so that samples are microseconds. */
inline PluginProcReport makeReport(int32_t instance, int32_t samples, const char* pack = "Amp 1",
                                   uint64_t generation = 1, int64_t timestamp = 1000, int32_t rate = 1000000)
{
    PluginProcReport report;
    report.setPackName(pack);
    report.sampleRate = rate;
    report.numSamples = samples;
    report.pluginInstanceId = instance;
    report.accountGeneration = generation;
    report.timestamp = timestamp;
    return report;
}

/** A handler on a fresh database in a temporary folder, with a manual clock and the account "a@x" at generation 1. */
class ReportHandlerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DbStorage::setRetrySleepForTesting([](int) {});
        uploader->setGeneration(1, "a@x");
        uploader->setGeneration(2, "b@x");
    }
    void TearDown() override
    {
        handler.reset();
        DbStorage::setRetrySleepForTesting(nullptr);
    }

    void start() { handler = ReportHandler::makeUnshared(uploader, environment); }

    /** Queues the reports and waits until the insert thread has taken all of them. */
    void feed(const std::vector<PluginProcReport>& reports)
    {
        const uint64_t target = handler->getProcessedCount() + reports.size();
        for (const PluginProcReport& report : reports)
            ASSERT_TRUE(handler->handleReport(report));
        ASSERT_TRUE(waitUntil([&] { return handler->getProcessedCount() >= target; }));
    }

    /** Waits for a few more passes of both threads after the clock moved. */
    void letThreadsRun()
    {
        const uint64_t insert = handler->getInsertPassCount() + 3;
        const uint64_t upload = handler->getUploadPassCount() + 3;
        ASSERT_TRUE(waitUntil(
            [&] { return handler->getInsertPassCount() >= insert && handler->getUploadPassCount() >= upload; }));
    }

    /** Every row of the table in row-id order. */
    std::vector<ReportEntry> rows()
    {
        const std::shared_ptr<DbStorage> db = DbStorage::getInstance(path);
        EXPECT_NE(db, nullptr);
        std::vector<ReportEntry> all;
        // A peer process may be writing: a busy answer is tried again, as the handler does.
        DbStorage::runWithRetriesAndExceptionHandling(
            [&] {
                all.clear();
                db->withConnection([&](SqlConnection& connection) {
                    SqlStatement select = connection.prepare(std::string("SELECT ") + ReportEntry::columnList() +
                                                             " FROM \"report\" ORDER BY \"mPrimaryId\"");
                    while (select.step())
                        all.push_back(ReportEntry::read(select));
                });
            },
            0, 20, "test-rows");
        return all;
    }

    /** Inserts `count` closed rows of `email` directly, pack names "P0", "P1", ... unless `pack` is given. */
    std::vector<int64_t> addRows(int count, const std::string& email = "a@x", int32_t state = ReportEntry::stateClosed,
                                 const std::string& pack = "", int64_t firstTimestamp = 5000)
    {
        const std::shared_ptr<DbStorage> db = DbStorage::getInstance(path);
        std::vector<int64_t> ids;
        db->withConnection([&](SqlConnection& connection) {
            for (int i = 0; i < count; ++i) {
                ReportEntry row;
                row.mUserEmail = email;
                row.mPackName = pack.empty() ? "P" + std::to_string(i) : pack;
                row.mTotalUsec = 2000000;
                row.mSamplerate = 48000;
                row.mTotalNumSamples = 96000;
                row.mInitialTstamp = firstTimestamp + i;
                row.mLastCallTstamp = firstTimestamp + i;
                row.mEntryState = state;
                row.insert(connection);
                ids.push_back(row.mPrimaryId);
            }
        });
        return ids;
    }

    int countInState(int32_t state)
    {
        int n = 0;
        for (const ReportEntry& row : rows())
            n += row.mEntryState == state ? 1 : 0;
        return n;
    }

    TempFolder folder;
    const std::string path = folder.child(".dbqv");
    std::shared_ptr<FakeUploader> uploader = std::make_shared<FakeUploader>(path);
    std::shared_ptr<ManualEnvironment> environment = std::make_shared<ManualEnvironment>();
    std::shared_ptr<ReportHandler> handler;
};

} // namespace Vantor::testing
