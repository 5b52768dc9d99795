// A second process for the database tests. Commands:
//   lock <lock file> <hold ms>                 takes the file lock, prints "ready", holds it, exits
//   transaction <db> <hold ms>                 opens the database, begins an exclusive transaction, writes a row,
//                                              prints "ready", holds it, commits, exits
//   set-item <db> <user> <namespace> <key> <json value> <timestamp>
//                                              builds the namespace, sets and persists one item, prints "done"
// Exits 2 on bad arguments and 1 when the work fails.
#include "services/local/ConfigNamespace.h"
#include "services/local/DbStorage.h"
#include "services/local/FileLock.h"

#include <chrono>
#include <cstdio>
#include <exception>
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
    } catch (const std::exception& e) {
        std::fprintf(stderr, "exchange_db_peer: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "exchange_db_peer: bad arguments\n");
    return 2;
}
