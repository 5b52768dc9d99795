#include "services/local/DbStorage.h"
#include "services/local/FileLock.h"
#include "services/local/SqlError.h"
#include "services/local/tests/ExchangeDbPeerProcess.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using Vantor::testing::ExchangeDbPeerProcess;
namespace fs = std::filesystem;

std::atomic<int> sleepCount{0};

void countSleep(int)
{
    sleepCount.fetch_add(1, std::memory_order_relaxed);
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

std::vector<std::string> columnNames(DbStorage& db, const std::string& query)
{
    return db.withConnection([&](SqlConnection& connection) {
        std::vector<std::string> names;
        SqlStatement statement = connection.prepare(query);
        while (statement.step())
            names.push_back(statement.columnText(1));
        return names;
    });
}

int64_t countRows(DbStorage& db, const std::string& query)
{
    return db.withConnection([&](SqlConnection& connection) {
        SqlStatement statement = connection.prepare(query);
        statement.step();
        return statement.columnInt64(0);
    });
}

const std::vector<std::string> namespaceColumns = {"mNamespace", "mItems", "mUserId", "mDirty"};
const std::vector<std::string> reportColumns = {
    "mPrimaryId",       "mUserEmail",        "mPackName",      "mTotalUsec",      "mSamplerate",
    "mTotalNumSamples", "mPluginInstanceId", "mInitialTstamp", "mLastCallTstamp", "mEntryState"};

void insertNamespaceRow(SqlConnection& connection, const std::string& user, const std::string& name)
{
    connection
        .prepare("INSERT INTO \"config_namespaces\" (\"mNamespace\", \"mItems\", \"mUserId\", \"mDirty\") "
                 "VALUES (?1, '{}', ?2, 0)")
        .bind(1, name)
        .bind(2, user)
        .run();
}

// Makes a sound database at `path` through the storage itself, then lets `change` work on its connection.
void makeDatabase(const std::string& path, const std::function<void(SqlConnection&)>& change)
{
    const std::shared_ptr<DbStorage> db = DbStorage::getInstance(path);
    ASSERT_NE(db, nullptr);
    db->withConnection(change);
}

class DbStorageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sleepCount = 0;
        DbStorage::setRetrySleepForTesting(&countSleep);
    }
    void TearDown() override { DbStorage::setRetrySleepForTesting(nullptr); }

    Vantor::testing::TempFolder folder;
    const std::string path = folder.child("Oskevar/.dbqv");
};

struct DamagedFileCase
{
    const char* name;
    std::function<void(const std::string& path)> damage;
    std::vector<std::string> expectedLines;
};

class DbStorageDamagedFileTest : public DbStorageTest, public ::testing::WithParamInterface<DamagedFileCase>
{};

TEST_P(DbStorageDamagedFileTest, IsMovedAsideAndReplacedByAnEmptyDatabase)
{
    fs::create_directories(fs::path(path).parent_path());
    GetParam().damage(path);
    const std::string damagedContent = readFile(path);
    ASSERT_FALSE(damagedContent.empty());

    ::testing::internal::CaptureStdout();
    const std::shared_ptr<DbStorage> db = DbStorage::getInstance(path);
    const std::string output = ::testing::internal::GetCapturedStdout();

    ASSERT_NE(db, nullptr) << output;
    for (const std::string& line : GetParam().expectedLines)
        EXPECT_NE(output.find(line), std::string::npos) << "missing \"" << line << "\" in:\n" << output;
    EXPECT_EQ(readFile(path + ".damaged"), damagedContent);
    EXPECT_EQ(columnNames(*db, "PRAGMA table_info(\"config_namespaces\")"), namespaceColumns);
    EXPECT_EQ(columnNames(*db, "PRAGMA table_info(\"report\")"), reportColumns);
    EXPECT_EQ(countRows(*db, "SELECT COUNT(*) FROM \"config_namespaces\""), 0);
    EXPECT_EQ(countRows(*db, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'kept'"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DbStorageDamagedFileTest,
    ::testing::Values(
        DamagedFileCase{"OtherKey",
                        [](const std::string& path) {
                            SqlConnection other(path, std::string(64, '0'));
                            other.execute("CREATE TABLE kept (a); INSERT INTO kept VALUES (1);");
                        },
                        {"file is encrypted or is not a database - Trying to move database file aside"}},
        DamagedFileCase{"TextFile",
                        [](const std::string& path) {
                            std::string text;
                            for (int i = 0; i < 200; ++i)
                                text += "line " + std::to_string(i) + " of a text file\n";
                            writeFile(path, text);
                        },
                        {"file is encrypted or is not a database - Trying to move database file aside"}},
        DamagedFileCase{"FlippedPage",
                        [](const std::string& path) {
                            makeDatabase(path, [](SqlConnection& connection) {
                                connection.execute("CREATE TABLE kept (a)");
                                for (int i = 0; i < 50; ++i)
                                    insertNamespaceRow(connection, "user" + std::to_string(i), std::string(60, 'n'));
                            });
                            std::string bytes = readFile(path);
                            ASSERT_GT(bytes.size(), 3000u);
                            for (std::size_t i = 2100; i < 2140; ++i)
                                bytes[i] = static_cast<char>(~bytes[i]);
                            writeFile(path, bytes);
                        },
                        {" - Trying to move database file aside"}},
        DamagedFileCase{
            "SeveralIntegrityRows",
            [](const std::string& path) {
                // An index declared on another column than the one it was filled from: every page is
                // sound, but its entries disagree with the table.
                makeDatabase(path, [](SqlConnection& connection) {
                    connection.execute("CREATE TABLE kept (a, b); CREATE INDEX kept_a ON kept (a);"
                                       "INSERT INTO kept VALUES (1, 10), (2, 20), (3, 30);"
                                       "PRAGMA writable_schema = ON;"
                                       "UPDATE sqlite_master SET sql = 'CREATE INDEX kept_a ON kept (b)'"
                                       " WHERE name = 'kept_a';"
                                       "PRAGMA writable_schema = OFF;");
                });
            },
            {"Integrity check results: 3\nrow 1 missing from index kept_a\nrow 2 missing from index kept_a\n"
             "row 3 missing from index kept_a\nIntegrity check failed - Trying to move database file "
             "aside\n"}}),
    [](const ::testing::TestParamInfo<DamagedFileCase>& info) { return std::string(info.param.name); });

TEST_F(DbStorageTest, NewFileIsPrivateAndKeyedSoAnotherKeyCannotReadIt)
{
    {
        const std::shared_ptr<DbStorage> db = DbStorage::getInstance(path);
        ASSERT_NE(db, nullptr);
    }
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    SqlConnection other(path, std::string(64, 'a'));
    try {
        other.execute("SELECT COUNT(*) FROM sqlite_master");
        FAIL() << "another key read the file";
    } catch (const SqlError& e) {
        EXPECT_TRUE(e.isDamage()) << e.what();
    }
}

TEST_F(DbStorageTest, FailureThatIsNotDamageLeavesThePathAloneAndAnswersNoStorage)
{
    fs::create_directories(path); // a folder where the file should be: it cannot be opened, nor is it damaged
    ::testing::internal::CaptureStdout();
    const std::shared_ptr<DbStorage> db = DbStorage::getInstance(path);
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(db, nullptr);
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_FALSE(fs::exists(path + ".damaged"));
    EXPECT_NE(output.find("Failed to open the local database: "), std::string::npos) << output;
    EXPECT_EQ(output.find("Trying to move"), std::string::npos) << output;
}

TEST_F(DbStorageTest, DamagedFileThatCannotBeMovedAsideEndsTheOpeningWithoutLooping)
{
    fs::create_directories(fs::path(path).parent_path());
    writeFile(path, std::string(4096, 'x'));
    fs::create_directories(path + ".damaged/occupied"); // a folder in the way: the move fails
    ::testing::internal::CaptureStdout();
    const std::shared_ptr<DbStorage> db = DbStorage::getInstance(path);
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(db, nullptr);
    EXPECT_EQ(readFile(path), std::string(4096, 'x'));
    EXPECT_NE(output.find("Failed to move db file aside: " + path + "\n"), std::string::npos) << output;
}

TEST_F(DbStorageTest, OpeningWaitsForAnotherProcessTransactionInsteadOfReplacingTheFile)
{
    makeDatabase(path, [](SqlConnection&) {});
    ExchangeDbPeerProcess peer({"transaction", path, "1500"});
    ASSERT_EQ(peer.readLine(), "ready");

    ::testing::internal::CaptureStdout();
    const std::shared_ptr<DbStorage> db = DbStorage::getInstance(path);
    const std::string output = ::testing::internal::GetCapturedStdout();

    ASSERT_NE(db, nullptr) << output;
    EXPECT_EQ(peer.wait(), 0);
    EXPECT_FALSE(fs::exists(path + ".damaged"));
    EXPECT_EQ(output.find("Trying to move"), std::string::npos) << output;
    // The peer's write is there: the opening went on after its commit, on the same file.
    EXPECT_EQ(countRows(*db, "SELECT COUNT(*) FROM \"config_namespaces\" WHERE \"mUserId\" = 'peer'"), 1);
}

TEST_F(DbStorageTest, LockHeldPastTheTimeoutAnswersNoStorage)
{
    makeDatabase(path, [](SqlConnection&) {});
    ExchangeDbPeerProcess peer({"lock", path + ".orvanelock", "60000"});
    ASSERT_EQ(peer.readLine(), "ready");

    EXPECT_THROW(FileLock(path + ".orvanelock", 0), std::runtime_error);
    ::testing::internal::CaptureStdout();
    const std::shared_ptr<DbStorage> db = DbStorage::getInstance(path, 300);
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(db, nullptr);
    EXPECT_NE(output.find("Failed to acquire file lock"), std::string::npos) << output;
}

struct LeftLockCase
{
    const char* name;
    bool killHolder;
};

class FileLockLeftBehindTest : public DbStorageTest, public ::testing::WithParamInterface<LeftLockCase>
{};

TEST_P(FileLockLeftBehindTest, IsTakenAtOnce)
{
    fs::create_directories(folder.path() / "Oskevar");
    const std::string lockPath = path + ".orvanelock";
    if (GetParam().killHolder) {
        ExchangeDbPeerProcess peer({"lock", lockPath, "60000"});
        ASSERT_EQ(peer.readLine(), "ready");
        peer.kill();
        EXPECT_EQ(peer.wait(), -1);
    } else {
        writeFile(lockPath, "left behind");
    }
    ASSERT_TRUE(fs::exists(lockPath));
    const FileLock lock(lockPath, 0); // one attempt only
    EXPECT_TRUE(lock.isHeld());
    ExchangeDbPeerProcess second({"lock", lockPath, "0"});
    EXPECT_EQ(second.readLine(), "");
    EXPECT_EQ(second.wait(), 1);
}

INSTANTIATE_TEST_SUITE_P(Holders, FileLockLeftBehindTest,
                         ::testing::Values(LeftLockCase{"FileLeftBehind", false}, LeftLockCase{"HolderKilled", true}),
                         [](const ::testing::TestParamInfo<LeftLockCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(DbStorageTest, TableWithOtherColumnsIsRecreatedAndTheOtherTableKeepsItsRows)
{
    makeDatabase(path, [](SqlConnection& connection) {
        insertNamespaceRow(connection, "user", "favourites");
        connection.execute("DROP TABLE \"report\"");
        connection.execute("CREATE TABLE \"report\" (\"mPrimaryId\" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
                           "\"mUserEmail\" TEXT NOT NULL, \"mPackName\" TEXT NOT NULL, \"mTotalUsec\" INTEGER NOT "
                           "NULL, \"mSamplerate\" INTEGER NOT NULL, \"mTotalNumSamples\" INTEGER NOT NULL, "
                           "\"mPluginInstanceId\" INTEGER NOT NULL, \"mInitialTstamp\" INTEGER NOT NULL, "
                           "\"mLastCallTstamp\" INTEGER NOT NULL, \"mEntryState\" INTEGER NOT NULL, \"mExtra\" TEXT)");
        connection.execute("INSERT INTO \"report\" VALUES (NULL, 'a', 'b', 1, 2, 3, 4, 5, 6, 7, 'x')");
    });
    // The instance above was the last holder's: this is a new one, with a new schema check.
    const std::shared_ptr<DbStorage> db = DbStorage::getInstance(path);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(columnNames(*db, "PRAGMA table_info(\"report\")"), reportColumns);
    EXPECT_EQ(countRows(*db, "SELECT COUNT(*) FROM \"report\""), 0);
    EXPECT_EQ(countRows(*db, "SELECT COUNT(*) FROM \"config_namespaces\" WHERE \"mNamespace\" = 'favourites'"), 1);
    EXPECT_FALSE(fs::exists(path + ".damaged"));
}

TEST_F(DbStorageTest, InstanceIsSharedWhileHeld)
{
    const std::shared_ptr<DbStorage> first = DbStorage::getInstance(path);
    const std::shared_ptr<DbStorage> second = DbStorage::getInstance(path);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
}

struct RetryCase
{
    const char* name;
    int maxAttempts;
    int failuresBeforeSuccess; // −1: always fails
    int expectedRuns;
    int expectedLines;
    bool expectedThrow;
};

class DbStorageRetryTest : public DbStorageTest, public ::testing::WithParamInterface<RetryCase>
{};

TEST_P(DbStorageRetryTest, RunsLogsSleepsAndGivesUpAsBounded)
{
    const RetryCase& c = GetParam();
    int runs = 0;
    const auto job = [&] {
        ++runs;
        if (c.failuresBeforeSuccess < 0 || runs <= c.failuresBeforeSuccess)
            throw std::runtime_error("busy " + std::to_string(runs));
    };
    ::testing::internal::CaptureStdout();
    std::string thrown;
    try {
        DbStorage::runWithRetriesAndExceptionHandling(job, 1000, c.maxAttempts, "tag");
    } catch (const std::runtime_error& e) {
        thrown = e.what();
    }
    const std::string output = ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(runs, c.expectedRuns);
    EXPECT_EQ(sleepCount.load(), c.expectedLines);
    std::string expectedOutput;
    for (int i = 1; i <= c.expectedLines; ++i)
        expectedOutput += "Exception in runWithRetriesAndExceptionHandling (tag): busy " + std::to_string(i) + "\n";
    EXPECT_EQ(output, expectedOutput);
    EXPECT_EQ(thrown, c.expectedThrow ? "runWithRetriesAndExceptionHandling (tag) failed" : "");
}

INSTANTIATE_TEST_SUITE_P(Attempts, DbStorageRetryTest,
                         ::testing::Values(RetryCase{"FiveAttemptsAlwaysFailing", 5, -1, 5, 5, true},
                                           RetryCase{"UnlimitedUntilThirdRunSucceeds", -1, 2, 3, 2, false},
                                           RetryCase{"ZeroAttemptsNeverRuns", 0, -1, 0, 0, true},
                                           RetryCase{"SuccessAtOnce", 5, 0, 1, 0, false}),
                         [](const ::testing::TestParamInfo<RetryCase>& info) { return std::string(info.param.name); });

TEST_F(DbStorageTest, RetryLetsOtherExceptionTypesThrough)
{
    int runs = 0;
    EXPECT_THROW(DbStorage::runWithRetriesAndExceptionHandling(
                     [&] {
                         ++runs;
                         throw 7;
                     },
                     1000, 5, "tag"),
                 int);
    EXPECT_EQ(runs, 1);
}

TEST_F(DbStorageTest, TransactionOfAThrowingJobWritesNothing)
{
    const std::shared_ptr<DbStorage> db = DbStorage::getInstance(path);
    ASSERT_NE(db, nullptr);
    EXPECT_THROW(
        {
            DbStorage::ExclusiveTransaction transaction(*db);
            ASSERT_TRUE(transaction.began);
            insertNamespaceRow(transaction.connection(), "user", "first");
            insertNamespaceRow(transaction.connection(), "user", "first"); // the key exists: the job throws
            db->closeTransactionIfOpen();
        },
        SqlError);
    EXPECT_FALSE(db->isInTransaction());
    EXPECT_EQ(countRows(*db, "SELECT COUNT(*) FROM \"config_namespaces\""), 0);

    {
        DbStorage::ExclusiveTransaction transaction(*db);
        insertNamespaceRow(transaction.connection(), "user", "first");
        EXPECT_TRUE(db->isInTransaction());
        db->closeTransactionIfOpen();
    }
    EXPECT_EQ(countRows(*db, "SELECT COUNT(*) FROM \"config_namespaces\""), 1);
}

TEST_F(DbStorageTest, ClosingWithNoTransactionOpenDoesNothing)
{
    const std::shared_ptr<DbStorage> db = DbStorage::getInstance(path);
    ASSERT_NE(db, nullptr);
    ::testing::internal::CaptureStdout();
    db->closeTransactionIfOpen();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(db->isInTransaction());
}

TEST_F(DbStorageTest, BeginFailsAfterFiveAttemptsWhileAnotherProcessHoldsTheDatabase)
{
    makeDatabase(path, [](SqlConnection&) {});
    const std::shared_ptr<DbStorage> db = DbStorage::getInstance(path);
    ASSERT_NE(db, nullptr);
    ExchangeDbPeerProcess peer({"transaction", path, "60000"});
    ASSERT_EQ(peer.readLine(), "ready");

    ::testing::internal::CaptureStdout();
    std::string thrown;
    try {
        DbStorage::ExclusiveTransaction transaction(*db);
    } catch (const std::runtime_error& e) {
        thrown = e.what();
    }
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(thrown, "runWithRetriesAndExceptionHandling (ExclusiveTransaction-begin_exclusive_transaction) failed");
    EXPECT_EQ(sleepCount.load(), 5);
    EXPECT_NE(output.find("database is locked"), std::string::npos) << output;
    EXPECT_FALSE(db->isInTransaction());
}

} // namespace
