// A second process for the database tests. Commands:
//   lock <lock file> <hold ms>                 takes the file lock, prints "ready", holds it, exits
//   transaction <db> <hold ms>                 opens the database, begins an exclusive transaction, writes a row,
//                                              prints "ready", holds it, commits, exits
//   set-item <db> <user> <namespace> <key> <json value> <timestamp>
//                                              builds the namespace, sets and persists one item, prints "done"
//   report-upload <db> <account> <run ms> <request ms>
//                                              runs a usage-report handler whose clock jumps 400 s at every reading
//                                              and whose upload takes <request ms>, prints "uploaded <row id> ..."
//                                              per upload, exits after the run
//   report-hold <db> <account>                 runs such a handler, leaves an entry of 2 s and one of 0.5 s open,
//                                              prints "open"; claims a batch of closed rows, prints "claimed" and
//                                              blocks in the upload (the two lines in either order)
// Exits 2 on bad arguments and 1 when the work fails.
#include "services/local/ConfigNamespace.h"
#include "services/local/DbStorage.h"
#include "services/local/FileLock.h"
#include "services/local/ReportHandler.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

namespace {

void ready(const char* word)
{
    std::printf("%s\n", word);
    std::fflush(stdout);
}

void hold(const char* milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(milliseconds)));
}

// A clock that moves 400 s ahead at every reading, so that every pass of the upload thread may upload.
class JumpingEnvironment final : public ReportHandlerEnvironment
{
public:
    Clock::time_point now() override { return Clock::now() + std::chrono::seconds(400) * readings.fetch_add(1); }
    void sleepFor(std::chrono::milliseconds) override { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }

private:
    std::atomic<int64_t> readings{0};
};

class PeerUploader final : public ReportUploader
{
public:
    PeerUploader(std::string path, std::string email, bool blockInUpload, int requestMs = 0)
        : path(std::move(path)), email(std::move(email)), blockInUpload(blockInUpload), requestMs(requestMs)
    {}

    std::string getDatabasePath() override { return path; }
    std::string getAccountText() override { return email; }
    std::string getEmailOfGeneration(uint64_t) override { return email; }
    void refreshLoginIfNeeded() override {}
    bool postUsageReports(const std::vector<ReportEntry>& rows) override
    {
        if (blockInUpload) {
            ready("claimed");
            std::unique_lock<std::mutex> lock(mutex);
            forever.wait(lock, [] { return false; });
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(requestMs));
        std::string line = "uploaded";
        for (const ReportEntry& row : rows)
            line += " " + std::to_string(row.mPrimaryId);
        ready(line.c_str());
        return true;
    }

private:
    std::string path;
    std::string email;
    bool blockInUpload;
    int requestMs;
    std::mutex mutex;
    std::condition_variable forever;
};

PluginProcReport peerReport(int32_t instance, int32_t samples)
{
    PluginProcReport report;
    report.setPackName("Amp 1");
    report.sampleRate = 1000000;
    report.numSamples = samples;
    report.pluginInstanceId = instance;
    report.accountGeneration = 1;
    return report;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    try {
        if (command == "lock" && argc == 4) {
            const FileLock lock(argv[2], 0);
            ready("ready");
            hold(argv[3]);
            return 0;
        }
        if (command == "transaction" && argc == 4) {
            const std::shared_ptr<DbStorage> db = DbStorage::getInstance(argv[2]);
            if (db == nullptr)
                return 1;
            DbStorage::ExclusiveTransaction transaction(*db);
            transaction.connection()
                .prepare("INSERT INTO \"config_namespaces\" (\"mNamespace\", \"mItems\", \"mUserId\", \"mDirty\") "
                         "VALUES (?1, ?2, ?3, ?4)")
                .bind(1, std::string("peer"))
                .bind(2, std::string("{}"))
                .bind(3, std::string("peer"))
                .bind(4, int64_t{0})
                .run();
            ready("ready");
            hold(argv[3]);
            db->closeTransactionIfOpen();
            return 0;
        }
        if (command == "set-item" && argc == 8) {
            const std::shared_ptr<DbStorage> db = DbStorage::getInstance(argv[2]);
            if (db == nullptr)
                return 1;
            ConfigNamespace space(argv[4], argv[3], true, *db);
            space.setItemAndPersist(*db, argv[5], nlohmann::json::parse(argv[6]), std::stoll(argv[7]));
            ready("done");
            return 0;
        }
        if (command == "report-upload" && argc == 6) {
            auto handler =
                ReportHandler::makeUnshared(std::make_shared<PeerUploader>(argv[2], argv[3], false, std::stoi(argv[5])),
                                            std::make_shared<JumpingEnvironment>());
            hold(argv[4]);
            return 0;
        }
        if (command == "report-hold" && argc == 4) {
            auto handler = ReportHandler::makeUnshared(std::make_shared<PeerUploader>(argv[2], argv[3], true),
                                                       std::make_shared<JumpingEnvironment>());
            handler->handleReport(peerReport(1, 2000000));
            handler->handleReport(peerReport(2, 500000));
            while (handler->getProcessedCount() < 2)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ready("open");
            // Blocks for good once the upload starts; the test kills the process or lets it be.
            for (;;)
                std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "exchange_db_peer: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "exchange_db_peer: bad arguments\n");
    return 2;
}
