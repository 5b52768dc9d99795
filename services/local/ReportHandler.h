#pragma once

#include "services/local/BoundedRecordQueue.h"
#include "services/local/IPluginProcReportHandler.h"
#include "services/local/ReportEntry.h"
#include "services/local/ReportHandlerEnvironment.h"
#include "services/local/ReportUploader.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

class DbStorage;
class SharedFileLock;

/** The process-wide usage-report handler. The processors' per-block records arrive through a bounded, preallocated
    lock-free queue; the insert thread sums the records of each processor instance into an entry (one account, pack
    name and sample rate) and keeps one row of the table "report" per entry; the upload thread claims batches of the
    signed-in account's closed rows, sends them through the uploader and keeps of them only the latest row per pack.

    Rows move from open (1) to closed (2) when an entry is replaced, passes 1,500,000,000 µs or is closed at
    shutdown; a closing write of at most 999,999 µs deletes the row instead. An upload claims its rows (3) in one
    short transaction, sends them with no lock held and then marks them uploaded (4) or returns them to closed (2).
    Every living handler holds the file ".orvanelive" beside the database shared; one that finds itself alone when
    the database opens closes the open rows and returns the claimed rows that dead processes left behind.

    When the database cannot be opened the entries are summed in memory and the opening is tried again every 60 s.
    Failures of database work are logged to standard output and never end a thread.
*/
class ReportHandler : public IPluginProcReportHandler
{
public:
    /** The query's cached answer, never changed after it is published. */
    struct MostRecentCacheItem
    {
        bool firstFlag = false;
        bool secondFlag = false;
        /** The effective limit of the call that filled the item. */
        int32_t limit = 0;
        /** The account the answer belongs to. */
        std::string account;
        std::vector<std::string> packNames;
    };

    /** Records the queue holds before it drops: several seconds of small blocks from a few processors. */
    static constexpr std::size_t queueCapacity = 8192;

    /** The living handler of the process, or a new one built from `uploader` (null: nothing is stored or sent).
        Any thread; the construction (the database opening and the thread starts) runs under a process-wide mutex;
        throws std::system_error when a thread cannot start. */
    static std::shared_ptr<ReportHandler> getInstance(std::shared_ptr<ReportUploader> uploader);

    /** A handler of its own, not the process's, with the given environment (null: the default). For tests and the
        test peer process. Same failures as getInstance. */
    static std::shared_ptr<ReportHandler> makeUnshared(std::shared_ptr<ReportUploader> uploader,
                                                       std::shared_ptr<ReportHandlerEnvironment> environment);

    /** Stops both threads after the insert thread has processed every queued record and closed the open entries,
        then releases the database and the liveness lock. Waits for an upload in progress. */
    ~ReportHandler() override;

    ReportHandler(const ReportHandler&) = delete;
    ReportHandler& operator=(const ReportHandler&) = delete;

    std::vector<std::string> getMostRecentlyUsedPackNames(bool firstFlag, bool secondFlag, int limit) override;
    bool handleReport(const PluginProcReport& record) noexcept override;
    /** Ids start at a random value from 100 to 999,999 and count up. Any thread; lock-free. */
    int32_t getNextPluginInstanceId() override;

    /** Records dropped because the queue was full. Any thread. */
    uint64_t getDroppedCount() const noexcept { return dropped.load(std::memory_order_relaxed); }
    /** Records the insert thread has taken from the queue and summed so far. Any thread. */
    uint64_t getProcessedCount() const noexcept { return processed.load(std::memory_order_relaxed); }
    /** Passes of the insert thread's loop so far. Any thread. */
    uint64_t getInsertPassCount() const noexcept { return insertPasses.load(std::memory_order_relaxed); }
    /** Passes of the upload thread's loop so far. Any thread. */
    uint64_t getUploadPassCount() const noexcept { return uploadPasses.load(std::memory_order_relaxed); }
    /** Whether the database is open. Any thread. */
    bool hasDatabase() const;

protected:
    /** Reserved to getInstance and makeUnshared (through ReportHandlerMakeSharedEnabler). */
    ReportHandler(std::shared_ptr<ReportUploader> uploader, std::shared_ptr<ReportHandlerEnvironment> environment);

private:
    void threadFuncInsertLocalDb();
    bool tryProcessSingleEntry(ReportHandlerEnvironment::Clock::time_point now);
    void threadFuncUploadToQV();
    bool uploadPass();

    void openDatabase(ReportHandlerEnvironment::Clock::time_point now);
    void recoverRowsOfDeadHandlers(DbStorage& storage);
    void storePendingEntries(DbStorage& storage);
    ReportEntry makeEntry(const PluginProcReport& report);
    bool matches(const ReportEntry& entry, const PluginProcReport& report);
    void insertEntry(ReportEntry& entry, const char* tag);
    void storeEntry(ReportEntry& entry, const char* tag);
    void closeEntry(ReportEntry entry, const char* tag);
    void writeOpenEntries();
    bool runDatabaseJob(const std::function<void(DbStorage&)>& job, int delayMs, const char* tag);
    const std::string& emailOfGeneration(uint64_t generation);
    std::shared_ptr<DbStorage> currentDb() const;
    std::shared_ptr<const MostRecentCacheItem> currentCache() const;
    void setCache(std::shared_ptr<const MostRecentCacheItem> item);

    std::shared_ptr<ReportUploader> uploader;
    std::shared_ptr<ReportHandlerEnvironment> environment;
    std::atomic<int32_t> nextPluginInstanceId{0};
    Vantor::BoundedRecordQueue<PluginProcReport> reportQueue;
    std::atomic<bool> stopThreads{false};
    std::atomic<uint64_t> dropped{0};
    std::atomic<uint64_t> processed{0};
    std::atomic<uint64_t> insertPasses{0};
    std::atomic<uint64_t> uploadPasses{0};
    std::thread insertThread;
    std::thread uploadThread;
    /** Guards `entries`, `pendingClosed` and the query's cache filling. */
    std::mutex mutex;
    /** Guards `db` and `mostRecentCache`, which both threads and the query's callers read. */
    mutable std::mutex pointerLock;
    std::shared_ptr<DbStorage> db;
    std::unique_ptr<SharedFileLock> livenessLock;
    std::unordered_map<int32_t, ReportEntry> entries;
    /** Closed entries worth a row that could not be stored yet (no database). */
    std::vector<ReportEntry> pendingClosed;
    ReportHandlerEnvironment::Clock::time_point lastPeriodicUpdate;
    ReportHandlerEnvironment::Clock::time_point lastOpenAttempt;
    ReportHandlerEnvironment::Clock::time_point lastUpload;
    ReportHandlerEnvironment::Clock::time_point lastCountCheck;
    std::shared_ptr<const MostRecentCacheItem> mostRecentCache;
    /** The insert thread's last account lookup. */
    uint64_t cachedGeneration = 0;
    std::string cachedEmail;
    bool hasCachedEmail = false;
};

/** Makes `ReportHandler`'s protected construction reachable by std::make_shared. */
struct ReportHandlerMakeSharedEnabler : ReportHandler
{
    ReportHandlerMakeSharedEnabler(std::shared_ptr<ReportUploader> uploader,
                                   std::shared_ptr<ReportHandlerEnvironment> environment)
        : ReportHandler(std::move(uploader), std::move(environment))
    {}
};
