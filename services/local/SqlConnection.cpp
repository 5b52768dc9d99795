// The library's codec entry points are declared only with this defined; its build flags do not define it.
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include "services/local/SqlConnection.h"
#include "services/local/SqlError.h"

#include <fcntl.h>
#include <unistd.h>

SqlConnection::SqlConnection(const std::string& path, std::string_view key)
{
    // The library creates a missing file with its default permissions; making it first keeps it private. Its
    // journal takes the permissions of the file it belongs to.
    if (const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600); fd >= 0)
        ::close(fd);

    const int opened = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (opened != SQLITE_OK) {
        const SqlError error(db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(opened), opened & 0xff);
        sqlite3_close(db);
        throw error;
    }
    if (const int keyed = sqlite3_key(db, key.data(), static_cast<int>(key.size())); keyed != SQLITE_OK) {
        const SqlError error(sqlite3_errmsg(db), keyed & 0xff);
        sqlite3_close(db);
        throw error;
    }
    sqlite3_busy_timeout(db, busyTimeoutMs);
}

SqlConnection::~SqlConnection()
{
    sqlite3_close(db);
}

SqlStatement SqlConnection::prepare(std::string_view sql)
{
    return SqlStatement(db, sql);
}

void SqlConnection::execute(const std::string& sql)
{
    char* message = nullptr;
    const int result = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    if (result != SQLITE_OK) {
        const std::string text = message != nullptr ? message : sqlite3_errstr(result);
        sqlite3_free(message);
        throw SqlError(text, result & 0xff);
    }
}

int64_t SqlConnection::lastInsertRowId() const
{
    return static_cast<int64_t>(sqlite3_last_insert_rowid(db));
}

bool SqlConnection::isAutocommit() const
{
    return sqlite3_get_autocommit(db) != 0;
}
