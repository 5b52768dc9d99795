#pragma once

#include "services/local/SqlConnection.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

/** The local enciphered database shared by every process of the product on this machine: the tables "report" (usage
    rows) and "config_namespaces" (configuration namespaces). One instance per process, shared by its users and alive
    while one holds it. It keeps one connection, serialised by its lock; the users of the tables run their statements
    through an `ExclusiveTransaction` or `withConnection`. Opening takes a lock file so that one process at a time
    checks the schema and repairs a damaged file. Every member blocks on the database and may allocate; none is for
    the audio thread. Log lines go to standard output.
*/
class DbStorage
{
public:
    /** How long an opening waits for another process's check of the file. */
    static constexpr int defaultLockTimeoutMs = 20000;
    /** Repair rounds (replacing a damaged file) before an opening gives up. */
    static constexpr int maxRepairRounds = 3;
    /** Busy or locked answers tolerated during one opening before it gives up. */
    static constexpr int maxBusyAttemptsWhileOpening = 20;

    ~DbStorage();

    DbStorage(const DbStorage&) = delete;
    DbStorage& operator=(const DbStorage&) = delete;

    /** The living instance, or a new one opened on `databasePath` (its folder is created when missing). Answers an
        empty pointer, after logging the reason, when the database cannot be opened; the caller runs without storage
        and asks again later. Any thread; blocks up to `lockTimeoutMs` and more while another process holds the
        database. */
    static std::shared_ptr<DbStorage> getInstance(const std::string& databasePath,
                                                  int lockTimeoutMs = defaultLockTimeoutMs);

    /** Runs `job` until it returns without throwing, logging each std::exception and sleeping `delayMs` after it;
        throws std::runtime_error "runWithRetriesAndExceptionHandling (tag) failed" after `maxAttempts` failed runs
        (−1: no limit; 0: throws without running). Other exception types pass through. Blocks its thread. */
    static void runWithRetriesAndExceptionHandling(const std::function<void()>& job, int delayMs, int maxAttempts,
                                                   const std::string& tag);

    /** Replaces the sleep between retries (tests only; null restores the real sleep). Not thread-safe against
        retries running at the same time. */
    static void setRetrySleepForTesting(void (*sleep)(int delayMs));

    /** An exclusive transaction on the storage's connection, holding the storage's lock from construction to
        destruction so that no other thread's statement lands in it. The begin is retried 5 times, 1000 ms apart;
        the construction throws when it cannot begin. A transaction that was not committed through
        `closeTransactionIfOpen` is rolled back on destruction: a job that throws leaves nothing behind. */
    class ExclusiveTransaction
    {
    public:
        explicit ExclusiveTransaction(DbStorage& db);
        ~ExclusiveTransaction();

        ExclusiveTransaction(const ExclusiveTransaction&) = delete;
        ExclusiveTransaction& operator=(const ExclusiveTransaction&) = delete;

        /** The connection on which the transaction runs. */
        SqlConnection& connection() noexcept { return *storage.connection; }

        /** Whether the begin succeeded (true after any successful construction). */
        bool began = false;

    private:
        DbStorage& storage;
        std::unique_lock<std::recursive_mutex> lock;
    };

    /** Commits the transaction open on the connection, if any; a failure is logged and dropped (the open
        transaction's destructor then rolls it back). Never throws. */
    void closeTransactionIfOpen() noexcept;

    /** Whether a transaction is open on the connection. */
    bool isInTransaction();

    /** Runs the file's integrity check: true when it answers one row "ok"; otherwise logs the count and the rows and
        answers false. Throws `SqlError` when the check cannot run. */
    bool checkIntegrity();

    /** Brings both tables to their declared columns (re-creating a table that differs, losing its rows) under the
        lock file, and replaces a file that is not a database of this key, is corrupt or fails the integrity check:
        it is moved aside as path + ".damaged" and a new empty one is made, at most `maxRepairRounds` times. Busy and
        locked answers are retried; any other failure throws and leaves the file as it is. */
    void syncSchemaOrRecreate();

    /** Runs `work` with the connection under the storage's lock, outside any other thread's transaction. */
    template <typename Work>
    decltype(auto) withConnection(Work&& work)
    {
        const std::lock_guard<std::recursive_mutex> guard(mutex);
        return work(*connection);
    }

    /** The database file's path. */
    const std::string& getPath() const noexcept { return path; }

    /** Writes one line to standard output, whole even when threads log at once. Any thread. */
    static void log(const std::string& line);

protected:
    DbStorage() = default;
    /** Opens the file and runs the schema check and repair; throws what ends the opening. */
    void constructor(const std::string& databasePath, int lockTimeoutMs);

private:
    void openConnection();
    void syncTables();
    void moveDamagedFileAside();

    std::string path;
    int lockTimeoutMs = defaultLockTimeoutMs;
    std::recursive_mutex mutex;
    std::unique_ptr<SqlConnection> connection;
};

/** Makes `DbStorage`'s protected construction reachable by std::make_shared. */
struct DbStorageMakeSharedEnabler : DbStorage
{
    DbStorageMakeSharedEnabler(const std::string& databasePath, int lockTimeoutMs);
};
