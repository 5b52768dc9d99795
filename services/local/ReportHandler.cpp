#include "services/local/ReportHandler.h"

#include "services/local/DbStorage.h"
#include "services/local/SharedFileLock.h"
#include "services/local/SqlConnection.h"

#include <exception>
#include <random>
#include <stdexcept>
#include <string_view>

namespace {

using namespace std::chrono_literals;

constexpr auto idleSleep = 100ms;
constexpr auto periodicWriteInterval = 300s;
constexpr auto reopenInterval = 60s;
constexpr auto uploadInterval = 360s;
constexpr auto countInterval = 15s;
constexpr int64_t minimumRowsForUpload = 10;
constexpr int64_t rowsPerUpload = 50;
constexpr int defaultQueryLimit = 100;
/** 25 minutes of audio: an entry past this is closed and the instance's next report starts a new one. */
constexpr uint32_t retireAfterUsec = 1500000000u;
/** A closing write keeps the row only past this: shorter stretches are not worth reporting. */
constexpr uint32_t keepRowAboveUsec = 999999u;
constexpr int retryAttempts = 5;

int64_t countClosedRows(SqlConnection& connection, const std::string& account)
{
    SqlStatement count =
        connection.prepare("SELECT COUNT(*) FROM \"report\" WHERE \"mEntryState\" = ?1 AND \"mUserEmail\" = ?2");
    count.bind(1, int64_t{ReportEntry::stateClosed}).bind(2, account);
    return count.step() ? count.columnInt64(0) : 0;
}

// Commits the storage's open transaction; a commit that did not happen throws, so that the transaction's
// destructor rolls the work back and the caller sees the failure.
void commit(DbStorage& storage, SqlConnection& connection)
{
    storage.closeTransactionIfOpen();
    if (!connection.isAutocommit())
        throw std::runtime_error("The transaction could not be committed");
}

} // namespace

std::shared_ptr<ReportHandler> ReportHandler::getInstance(std::shared_ptr<ReportUploader> uploader)
{
    static std::mutex instanceMutex;
    static std::weak_ptr<ReportHandler> instance;
    const std::lock_guard<std::mutex> guard(instanceMutex);
    if (std::shared_ptr<ReportHandler> living = instance.lock())
        return living;
    std::shared_ptr<ReportHandler> made =
        std::make_shared<ReportHandlerMakeSharedEnabler>(std::move(uploader), nullptr);
    instance = made;
    return made;
}

std::shared_ptr<ReportHandler> ReportHandler::makeUnshared(std::shared_ptr<ReportUploader> uploader,
                                                           std::shared_ptr<ReportHandlerEnvironment> environment)
{
    return std::make_shared<ReportHandlerMakeSharedEnabler>(std::move(uploader), std::move(environment));
}

ReportHandler::ReportHandler(std::shared_ptr<ReportUploader> reportUploader,
                             std::shared_ptr<ReportHandlerEnvironment> handlerEnvironment)
    : uploader(std::move(reportUploader)),
      environment(handlerEnvironment != nullptr ? std::move(handlerEnvironment)
                                                : ReportHandlerEnvironment::getDefault()),
      reportQueue(queueCapacity)
{
    const auto now = environment->now();
    lastPeriodicUpdate = lastOpenAttempt = lastUpload = lastCountCheck = now;

    std::random_device device;
    std::mt19937 generator(device());
    nextPluginInstanceId.store(std::uniform_int_distribution<int32_t>(100, 999999)(generator));

    if (uploader != nullptr)
        openDatabase(now);

    insertThread = environment->startThread([this] { threadFuncInsertLocalDb(); });
    try {
        uploadThread = environment->startThread([this] { threadFuncUploadToQV(); });
    } catch (...) {
        stopThreads.store(true);
        insertThread.join();
        throw;
    }
}

ReportHandler::~ReportHandler()
{
    stopThreads.exchange(true);
    if (insertThread.joinable())
        insertThread.join();
    if (uploadThread.joinable())
        uploadThread.join();
}

bool ReportHandler::hasDatabase() const
{
    return currentDb() != nullptr;
}

std::shared_ptr<DbStorage> ReportHandler::currentDb() const
{
    const std::lock_guard<std::mutex> guard(pointerLock);
    return db;
}

std::shared_ptr<const ReportHandler::MostRecentCacheItem> ReportHandler::currentCache() const
{
    const std::lock_guard<std::mutex> guard(pointerLock);
    return mostRecentCache;
}

void ReportHandler::setCache(std::shared_ptr<const MostRecentCacheItem> item)
{
    const std::lock_guard<std::mutex> guard(pointerLock);
    mostRecentCache = std::move(item);
}

int32_t ReportHandler::getNextPluginInstanceId()
{
    return nextPluginInstanceId.fetch_add(1, std::memory_order_relaxed);
}

bool ReportHandler::handleReport(const PluginProcReport& record) noexcept
{
    PluginProcReport copy = record;
    if (reportQueue.tryPush(copy))
        return true;
    dropped.fetch_add(1, std::memory_order_relaxed);
    return false;
}

void ReportHandler::openDatabase(ReportHandlerEnvironment::Clock::time_point now)
{
    lastOpenAttempt = now;
    const std::string path = uploader->getDatabasePath();
    std::shared_ptr<DbStorage> storage = DbStorage::getInstance(path);
    if (storage == nullptr) {
        DbStorage::log("ReportHandler: the database is not available; usage is summed in memory");
        return;
    }
    try {
        auto lock = std::make_unique<SharedFileLock>(path + ".orvanelive");
        // Alone means that no other handler lives: rows left open or claimed were left by processes that died.
        if (lock->tryLockAlone())
            recoverRowsOfDeadHandlers(*storage);
        lock->lockShared();
        livenessLock = std::move(lock);
    } catch (const std::exception& e) {
        DbStorage::log(std::string("ReportHandler: liveness lock failed: ") + e.what());
    }
    {
        const std::lock_guard<std::mutex> guard(pointerLock);
        db = storage;
    }
    storePendingEntries(*storage);
}

void ReportHandler::recoverRowsOfDeadHandlers(DbStorage& storage)
{
    try {
        DbStorage::runWithRetriesAndExceptionHandling(
            [&storage] {
                DbStorage::ExclusiveTransaction transaction(storage);
                SqlConnection& connection = transaction.connection();
                for (ReportEntry& row : ReportEntry::selectByState(connection, ReportEntry::stateOpen)) {
                    row.mEntryState = ReportEntry::stateClosed;
                    if (row.mTotalUsec > keepRowAboveUsec)
                        row.update(connection);
                    else
                        row.remove(connection);
                }
                connection.prepare("UPDATE \"report\" SET \"mEntryState\" = ?1 WHERE \"mEntryState\" = ?2")
                    .bind(1, int64_t{ReportEntry::stateClosed})
                    .bind(2, int64_t{ReportEntry::stateClaimed})
                    .run();
                commit(storage, connection);
            },
            100, retryAttempts, "ReportHandler-recover");
    } catch (const std::exception& e) {
        DbStorage::log(std::string("ReportHandler: ") + e.what());
    }
}

void ReportHandler::storePendingEntries(DbStorage&)
{
    for (auto& [id, entry] : entries)
        if (entry.mPrimaryId < 0)
            storeEntry(entry, "ReportHandler-storePending");
    std::vector<ReportEntry> waiting;
    waiting.swap(pendingClosed);
    for (ReportEntry& entry : waiting)
        closeEntry(std::move(entry), "ReportHandler-storePending");
}

bool ReportHandler::runDatabaseJob(const std::function<void(DbStorage&)>& job, int delayMs, const char* tag)
{
    const std::shared_ptr<DbStorage> storage = currentDb();
    if (storage == nullptr)
        return false;
    try {
        DbStorage::runWithRetriesAndExceptionHandling([&] { job(*storage); }, delayMs, retryAttempts, tag);
        return true;
    } catch (const std::exception& e) {
        // The work is given up, never the thread: the next pass goes on with the next report.
        DbStorage::log(std::string("ReportHandler: ") + e.what());
        return false;
    }
}

const std::string& ReportHandler::emailOfGeneration(uint64_t generation)
{
    if (!hasCachedEmail || generation != cachedGeneration) {
        cachedEmail = uploader != nullptr ? uploader->getEmailOfGeneration(generation) : std::string();
        cachedGeneration = generation;
        hasCachedEmail = true;
    }
    return cachedEmail;
}

ReportEntry ReportHandler::makeEntry(const PluginProcReport& report)
{
    ReportEntry entry;
    entry.mUserEmail = emailOfGeneration(report.accountGeneration);
    entry.mPackName = std::string(report.getPackName());
    entry.mSamplerate = report.sampleRate > 0 ? static_cast<uint32_t>(report.sampleRate) : 0u;
    entry.mTotalNumSamples = static_cast<uint32_t>(report.numSamples);
    entry.mTotalUsec = ReportEntry::microsecondsOf(entry.mTotalNumSamples, entry.mSamplerate);
    entry.mPluginInstanceId = report.pluginInstanceId;
    entry.mInitialTstamp = entry.mLastCallTstamp = report.timestamp;
    return entry;
}

bool ReportHandler::matches(const ReportEntry& entry, const PluginProcReport& report)
{
    const uint32_t rate = report.sampleRate > 0 ? static_cast<uint32_t>(report.sampleRate) : 0u;
    return entry.mSamplerate == rate && entry.mPluginInstanceId == report.pluginInstanceId &&
           entry.mPackName == report.getPackName() && entry.mUserEmail == emailOfGeneration(report.accountGeneration);
}

void ReportHandler::insertEntry(ReportEntry& entry, const char* tag)
{
    entry.mEntryState = ReportEntry::stateOpen;
    if (runDatabaseJob(
            [&entry](DbStorage& storage) { storage.withConnection([&](SqlConnection& c) { entry.insert(c); }); }, 100,
            tag))
        setCache(nullptr);
}

void ReportHandler::storeEntry(ReportEntry& entry, const char* tag)
{
    if (entry.mPrimaryId < 0) {
        if (runDatabaseJob(
                [&entry](DbStorage& storage) { storage.withConnection([&](SqlConnection& c) { entry.insert(c); }); },
                100, tag))
            setCache(nullptr);
        return;
    }
    runDatabaseJob([&entry](DbStorage& storage) { storage.withConnection([&](SqlConnection& c) { entry.update(c); }); },
                   100, tag);
}

void ReportHandler::closeEntry(ReportEntry entry, const char* tag)
{
    entry.mEntryState = ReportEntry::stateClosed;
    if (entry.mTotalUsec <= keepRowAboveUsec) {
        if (entry.mPrimaryId >= 0)
            runDatabaseJob([&entry](DbStorage& s) { s.withConnection([&](SqlConnection& c) { entry.remove(c); }); },
                           100, tag);
        return;
    }
    storeEntry(entry, tag);
    // Without a row (no database, or its insert failed) the totals wait for the database.
    if (entry.mPrimaryId < 0)
        pendingClosed.push_back(std::move(entry));
}

void ReportHandler::writeOpenEntries()
{
    for (auto& [id, entry] : entries)
        storeEntry(entry, "tryProcessSingleEntry-update1");
    if (!pendingClosed.empty() && currentDb() != nullptr) {
        std::vector<ReportEntry> waiting;
        waiting.swap(pendingClosed);
        for (ReportEntry& entry : waiting)
            closeEntry(std::move(entry), "tryProcessSingleEntry-update1");
    }
}

bool ReportHandler::tryProcessSingleEntry(ReportHandlerEnvironment::Clock::time_point)
{
    PluginProcReport report;
    if (!reportQueue.tryPop(report))
        return false;
    {
        const std::lock_guard<std::mutex> guard(mutex);
        auto it = entries.find(report.pluginInstanceId);
        if (it != entries.end() && matches(it->second, report)) {
            ReportEntry& entry = it->second;
            entry.mTotalNumSamples += static_cast<uint32_t>(report.numSamples);
            entry.mTotalUsec = ReportEntry::microsecondsOf(entry.mTotalNumSamples, entry.mSamplerate);
            entry.mLastCallTstamp = report.timestamp;
        } else {
            const bool replacing = it != entries.end();
            if (replacing) {
                closeEntry(std::move(it->second), "tryProcessSingleEntry-update2");
                entries.erase(it);
            }
            ReportEntry fresh = makeEntry(report);
            insertEntry(fresh, replacing ? "tryProcessSingleEntry-insert1" : "tryProcessSingleEntry-insert2");
            it = entries.insert_or_assign(report.pluginInstanceId, std::move(fresh)).first;
        }
        if (it->second.mTotalUsec > retireAfterUsec) {
            ReportEntry retired = std::move(it->second);
            entries.erase(it);
            retired.mEntryState = ReportEntry::stateClosed;
            storeEntry(retired, "tryProcessSingleEntry-update3");
            if (retired.mPrimaryId < 0)
                pendingClosed.push_back(std::move(retired));
        }
    }
    processed.fetch_add(1, std::memory_order_relaxed);
    return true;
}

void ReportHandler::threadFuncInsertLocalDb()
{
    while (!stopThreads.load()) {
        bool worked = false;
        try {
            const auto now = environment->now();
            worked = tryProcessSingleEntry(now);
            if (now - lastPeriodicUpdate >= periodicWriteInterval) {
                const std::lock_guard<std::mutex> guard(mutex);
                writeOpenEntries();
                lastPeriodicUpdate = environment->now();
            }
            if (uploader != nullptr && currentDb() == nullptr && now - lastOpenAttempt >= reopenInterval) {
                const std::lock_guard<std::mutex> guard(mutex);
                openDatabase(now);
            }
        } catch (const std::exception& e) {
            DbStorage::log(std::string("ReportHandler insert thread: ") + e.what());
        }
        insertPasses.fetch_add(1, std::memory_order_relaxed);
        if (!worked)
            environment->sleepFor(idleSleep);
    }

    for (;;) {
        try {
            if (!tryProcessSingleEntry(environment->now()))
                break;
        } catch (const std::exception& e) {
            DbStorage::log(std::string("ReportHandler insert thread: ") + e.what());
        }
    }

    const std::lock_guard<std::mutex> guard(mutex);
    for (auto& [id, entry] : entries)
        if (entry.mEntryState == ReportEntry::stateOpen)
            closeEntry(std::move(entry), "threadFuncInsertLocal-update");
    entries.clear();
}

void ReportHandler::threadFuncUploadToQV()
{
    while (!stopThreads.load()) {
        bool worked = false;
        try {
            worked = uploadPass();
        } catch (const std::exception& e) {
            DbStorage::log(std::string("ReportHandler upload thread: ") + e.what());
        }
        uploadPasses.fetch_add(1, std::memory_order_relaxed);
        if (!worked)
            environment->sleepFor(idleSleep);
    }
}

bool ReportHandler::uploadPass()
{
    if (uploader == nullptr)
        return false;
    const std::string account = uploader->getAccountText();
    const auto now = environment->now();
    if (now - lastUpload < uploadInterval || now - lastCountCheck < countInterval || account.empty())
        return false;
    const std::shared_ptr<DbStorage> storage = currentDb();
    if (storage == nullptr)
        return false;

    lastCountCheck = now;
    int64_t count = 0;
    DbStorage::runWithRetriesAndExceptionHandling(
        [&] { count = storage->withConnection([&](SqlConnection& c) { return countClosedRows(c, account); }); }, 1000,
        retryAttempts, "threadFuncUpload-count");
    if (count < minimumRowsForUpload)
        return false;

    // The batch is claimed in one short transaction and sent with no lock held, so that neither this process's
    // insert thread nor other processes' writers wait for the service.
    std::vector<ReportEntry> batch;
    {
        DbStorage::ExclusiveTransaction transaction(*storage);
        SqlConnection& connection = transaction.connection();
        if (countClosedRows(connection, account) >= minimumRowsForUpload) {
            SqlStatement select = connection.prepare(std::string("SELECT ") + ReportEntry::columnList() +
                                                     " FROM \"report\" WHERE \"mEntryState\" = ?1 AND "
                                                     "\"mUserEmail\" = ?2 ORDER BY \"mPrimaryId\" LIMIT ?3");
            select.bind(1, int64_t{ReportEntry::stateClosed}).bind(2, account).bind(3, rowsPerUpload);
            while (select.step())
                batch.push_back(ReportEntry::read(select));
            SqlStatement claim =
                connection.prepare("UPDATE \"report\" SET \"mEntryState\" = ?1 WHERE \"mPrimaryId\" = ?2");
            for (const ReportEntry& row : batch) {
                claim.bind(1, int64_t{ReportEntry::stateClaimed}).bind(2, row.mPrimaryId).run();
                claim.reset();
            }
        }
        commit(*storage, connection);
    }
    if (batch.empty())
        return true;

    uploader->refreshLoginIfNeeded();
    lastUpload = environment->now();
    const bool sent = uploader->postUsageReports(batch);

    DbStorage::runWithRetriesAndExceptionHandling(
        [&] {
            DbStorage::ExclusiveTransaction transaction(*storage);
            SqlConnection& connection = transaction.connection();
            for (ReportEntry row : batch) {
                if (sent) {
                    // Only the latest uploaded row per pack and account stays, as the record of its last use.
                    connection
                        .prepare("DELETE FROM \"report\" WHERE \"mEntryState\" = ?1 AND \"mPackName\" = ?2 AND "
                                 "\"mUserEmail\" = ?3")
                        .bind(1, int64_t{ReportEntry::stateUploaded})
                        .bind(2, row.mPackName)
                        .bind(3, row.mUserEmail)
                        .run();
                    row.mEntryState = ReportEntry::stateUploaded;
                    row.update(connection);
                } else {
                    connection
                        .prepare("UPDATE \"report\" SET \"mEntryState\" = ?1 WHERE \"mPrimaryId\" = ?2 AND "
                                 "\"mEntryState\" = ?3")
                        .bind(1, int64_t{ReportEntry::stateClosed})
                        .bind(2, row.mPrimaryId)
                        .bind(3, int64_t{ReportEntry::stateClaimed})
                        .run();
                }
            }
            commit(*storage, connection);
        },
        100, retryAttempts, "threadFuncUpload-settle");
    return true;
}

std::vector<std::string> ReportHandler::getMostRecentlyUsedPackNames(bool firstFlag, bool secondFlag, int limit)
{
    const std::string account = uploader != nullptr ? uploader->getAccountText() : std::string();
    const std::shared_ptr<const MostRecentCacheItem> cached = currentCache();
    if (cached != nullptr && cached->firstFlag == firstFlag && cached->secondFlag == secondFlag &&
        cached->limit == limit && cached->account == account)
        return cached->packNames;
    if ((!firstFlag && !secondFlag) || limit == 0 || account.empty())
        return {};
    const int effectiveLimit = limit >= 0 ? limit : defaultQueryLimit;
    const std::shared_ptr<DbStorage> storage = currentDb();
    if (storage == nullptr)
        return {};

    const std::lock_guard<std::mutex> guard(mutex);
    std::vector<std::string> names;
    DbStorage::runWithRetriesAndExceptionHandling(
        [&] {
            names.clear();
            storage->withConnection([&](SqlConnection& connection) {
                SqlStatement query = connection.prepare(
                    "SELECT CASE WHEN INSTR(\"mPackName\", CHAR(31)) > 0 "
                    "THEN SUBSTR(\"mPackName\", 1, INSTR(\"mPackName\", CHAR(31)) - 1) ELSE \"mPackName\" END "
                    "AS \"PackNameAlias\" FROM \"report\" WHERE \"mUserEmail\" = ?1 GROUP BY \"PackNameAlias\" "
                    "ORDER BY MAX(\"mLastCallTstamp\") DESC LIMIT ?2");
                query.bind(1, account).bind(2, int64_t{effectiveLimit});
                while (query.step())
                    names.push_back(query.columnText(0));
            });
        },
        100, retryAttempts, "getMostRecentlyUsedPackNames-get");
    auto item = std::make_shared<MostRecentCacheItem>();
    item->firstFlag = firstFlag;
    item->secondFlag = secondFlag;
    item->limit = effectiveLimit;
    item->account = account;
    item->packNames = names;
    setCache(std::move(item));
    return names;
}
