#include "services/local/DbStorage.h"
#include "services/local/FileLock.h"
#include "services/local/SqlError.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <thread>
#include <vector>

#ifndef VANTOR_DB_KEY
#error "VANTOR_DB_KEY must be defined by the build"
#endif

namespace {

constexpr std::string_view databaseKey = VANTOR_DB_KEY;
static_assert(databaseKey.size() == 64, "the database key is 64 hexadecimal digits");

struct ColumnInfo
{
    std::string name;
    std::string type;
    bool notNull;
    int primaryKeyIndex;

    bool operator==(const ColumnInfo&) const = default;
};

struct TableDeclaration
{
    const char* name;
    const char* columnsQuery;
    const char* createStatement;
    std::vector<ColumnInfo> columns;
};

const std::vector<TableDeclaration>& tableDeclarations()
{
    // "config_namespaces" is checked first, then "report". No column has a default value.
    static const std::vector<TableDeclaration> tables = {
        {"config_namespaces",
         "PRAGMA table_info(\"config_namespaces\")",
         "CREATE TABLE \"config_namespaces\" (\"mNamespace\" TEXT NOT NULL, \"mItems\" TEXT NOT NULL, "
         "\"mUserId\" TEXT NOT NULL, \"mDirty\" INTEGER NOT NULL, PRIMARY KEY(\"mUserId\", \"mNamespace\"))",
         {{"mNamespace", "TEXT", true, 2},
          {"mItems", "TEXT", true, 0},
          {"mUserId", "TEXT", true, 1},
          {"mDirty", "INTEGER", true, 0}}},
        {"report",
         "PRAGMA table_info(\"report\")",
         "CREATE TABLE \"report\" (\"mPrimaryId\" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
         "\"mUserEmail\" TEXT NOT NULL, \"mPackName\" TEXT NOT NULL, \"mTotalUsec\" INTEGER NOT NULL, "
         "\"mSamplerate\" INTEGER NOT NULL, \"mTotalNumSamples\" INTEGER NOT NULL, "
         "\"mPluginInstanceId\" INTEGER NOT NULL, \"mInitialTstamp\" INTEGER NOT NULL, "
         "\"mLastCallTstamp\" INTEGER NOT NULL, \"mEntryState\" INTEGER NOT NULL)",
         {{"mPrimaryId", "INTEGER", true, 1},
          {"mUserEmail", "TEXT", true, 0},
          {"mPackName", "TEXT", true, 0},
          {"mTotalUsec", "INTEGER", true, 0},
          {"mSamplerate", "INTEGER", true, 0},
          {"mTotalNumSamples", "INTEGER", true, 0},
          {"mPluginInstanceId", "INTEGER", true, 0},
          {"mInitialTstamp", "INTEGER", true, 0},
          {"mLastCallTstamp", "INTEGER", true, 0},
          {"mEntryState", "INTEGER", true, 0}}},
    };
    return tables;
}

class IntegrityFailure : public std::runtime_error
{
public:
    IntegrityFailure() : std::runtime_error("Integrity check failed") {}
};

void realSleep(int delayMs)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
}

std::atomic<void (*)(int)> retrySleep{&realSleep};

// Moves `from` to `to`, replacing `to`; a missing `from` is not a failure.
bool moveReplacing(const std::string& from, const std::string& to)
{
    return std::rename(from.c_str(), to.c_str()) == 0 || errno == ENOENT;
}

} // namespace

DbStorage::~DbStorage() = default;

DbStorageMakeSharedEnabler::DbStorageMakeSharedEnabler(const std::string& databasePath, int lockTimeoutMs)
{
    constructor(databasePath, lockTimeoutMs);
}

std::shared_ptr<DbStorage> DbStorage::getInstance(const std::string& databasePath, int lockTimeoutMs)
{
    static std::mutex instanceMutex;
    static std::weak_ptr<DbStorage> instance;

    const std::lock_guard<std::mutex> guard(instanceMutex);
    if (std::shared_ptr<DbStorage> living = instance.lock())
        return living;
    try {
        std::shared_ptr<DbStorage> made = std::make_shared<DbStorageMakeSharedEnabler>(databasePath, lockTimeoutMs);
        instance = made;
        return made;
    } catch (const std::exception& e) {
        log(std::string("Failed to open the local database: ") + e.what());
        return {};
    }
}

void DbStorage::constructor(const std::string& databasePath, int timeoutMs)
{
    path = databasePath;
    lockTimeoutMs = timeoutMs;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder);
    syncSchemaOrRecreate();
}

void DbStorage::openConnection()
{
    // The key text lives in a local copy only while the connection takes it.
    std::array<char, databaseKey.size()> key{};
    std::memcpy(key.data(), databaseKey.data(), key.size());
    try {
        connection = std::make_unique<SqlConnection>(path, std::string_view(key.data(), key.size()));
    } catch (...) {
        explicit_bzero(key.data(), key.size());
        throw;
    }
    explicit_bzero(key.data(), key.size());
}

void DbStorage::runWithRetriesAndExceptionHandling(const std::function<void()>& job, int delayMs, int maxAttempts,
                                                   const std::string& tag)
{
    for (int attempt = 0;; ++attempt) {
        if (maxAttempts != -1 && attempt >= maxAttempts)
            throw std::runtime_error("runWithRetriesAndExceptionHandling (" + tag + ") failed");
        try {
            job();
            return;
        } catch (const std::exception& e) {
            log("Exception in runWithRetriesAndExceptionHandling (" + tag + "): " + e.what());
        }
        retrySleep.load(std::memory_order_relaxed)(delayMs);
    }
}

void DbStorage::setRetrySleepForTesting(void (*sleep)(int delayMs))
{
    retrySleep.store(sleep != nullptr ? sleep : &realSleep, std::memory_order_relaxed);
}

DbStorage::ExclusiveTransaction::ExclusiveTransaction(DbStorage& db) : storage(db), lock(db.mutex)
{
    runWithRetriesAndExceptionHandling(
        [this] {
            connection().execute("BEGIN EXCLUSIVE TRANSACTION");
            began = true;
        },
        1000, 5, "ExclusiveTransaction-begin_exclusive_transaction");
}

DbStorage::ExclusiveTransaction::~ExclusiveTransaction()
{
    if (!began || connection().isAutocommit())
        return;
    try {
        connection().execute("ROLLBACK");
    } catch (const std::exception& e) {
        log(std::string("Exception in ExclusiveTransaction rollback: ") + e.what());
    }
}

void DbStorage::closeTransactionIfOpen() noexcept
{
    try {
        const std::lock_guard<std::recursive_mutex> guard(mutex);
        if (connection != nullptr && !connection->isAutocommit())
            connection->execute("COMMIT");
    } catch (const std::exception& e) {
        try {
            log(std::string("Exception in closeTransactionIfOpen: ") + e.what());
        } catch (...) {
        }
    }
}

bool DbStorage::isInTransaction()
{
    const std::lock_guard<std::recursive_mutex> guard(mutex);
    return connection != nullptr && !connection->isAutocommit();
}

bool DbStorage::checkIntegrity()
{
    const std::lock_guard<std::recursive_mutex> guard(mutex);
    std::vector<std::string> rows;
    SqlStatement check = connection->prepare("PRAGMA integrity_check");
    while (check.step())
        rows.push_back(check.columnText(0));
    if (rows.size() == 1 && rows.front() == "ok")
        return true;
    log("Integrity check results: " + std::to_string(rows.size()));
    for (const std::string& row : rows)
        log(row);
    return false;
}

void DbStorage::syncTables()
{
    for (const TableDeclaration& declaration : tableDeclarations()) {
        std::vector<ColumnInfo> found;
        SqlStatement columns = connection->prepare(declaration.columnsQuery);
        while (columns.step()) {
            if (!columns.columnIsNull(4))
                found.push_back({"", "", false, -1}); // a default value never matches the declaration
            else
                found.push_back({columns.columnText(1), columns.columnText(2), columns.columnInt64(3) != 0,
                                 static_cast<int>(columns.columnInt64(5))});
        }
        if (found == declaration.columns)
            continue;
        if (!found.empty())
            connection->execute(std::string("DROP TABLE \"") + declaration.name + "\"");
        connection->execute(declaration.createStatement);
    }
}

void DbStorage::moveDamagedFileAside()
{
    connection.reset();
    // A journal left beside the damaged file would otherwise be played back into its replacement.
    if (!moveReplacing(path, path + ".damaged") || !moveReplacing(path + "-journal", path + ".damaged-journal")) {
        log("Failed to move db file aside: " + path);
        throw std::runtime_error("Failed to move db file aside: " + path);
    }
}

void DbStorage::syncSchemaOrRecreate()
{
    const FileLock lock(path + ".orvanelock", lockTimeoutMs);
    int busyAnswers = 0;
    int repairs = 0;
    for (;;) {
        try {
            const std::lock_guard<std::recursive_mutex> guard(mutex);
            if (connection == nullptr)
                openConnection();
            syncTables();
            if (!checkIntegrity())
                throw IntegrityFailure();
            break;
        } catch (const SqlError& e) {
            // Each busy answer has already waited for the connection's busy timeout.
            if (e.isBusy() && ++busyAnswers < maxBusyAttemptsWhileOpening)
                continue;
            // The statements of this step are constant and apply to any sound file, so a generic error here is
            // the cipher's report of a page that fails its authentication.
            if (!e.isDamage() && !e.isGeneric())
                throw;
            log(std::string(e.what()) + " - Trying to move database file aside");
        } catch (const IntegrityFailure& e) {
            log(std::string(e.what()) + " - Trying to move database file aside");
        }
        if (++repairs > maxRepairRounds)
            throw std::runtime_error("Database repair gave up after " + std::to_string(maxRepairRounds) + " rounds");
        const std::lock_guard<std::recursive_mutex> guard(mutex);
        moveDamagedFileAside();
    }
    closeTransactionIfOpen();
}

void DbStorage::log(const std::string& line)
{
    static std::mutex logMutex;
    const std::lock_guard<std::mutex> guard(logMutex);
    std::cout << line << std::endl;
}
