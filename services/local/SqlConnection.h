#pragma once

#include "services/local/SqlStatement.h"

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;

/** One open connection to an enciphered database file. The key is handed over right after opening, before any
    statement reads the file; a missing file is created (with owner-only permissions, its folder must exist). Used by
    one thread at a time; every call may allocate and touches the file; failures throw `SqlError`.
*/
class SqlConnection
{
public:
    /** How long one statement waits for another connection's lock before it reports busy. */
    static constexpr int busyTimeoutMs = 1000;

    /** Opens (or creates) the file at the UTF-8 `path` and applies `key`, a passphrase of 64 hexadecimal digits.
        Opening does not read the file yet: a wrong key or a damaged file shows with the first statement. */
    SqlConnection(const std::string& path, std::string_view key);
    ~SqlConnection();

    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;

    /** Prepares constant SQL text; values go in through the statement's `bind`. */
    SqlStatement prepare(std::string_view sql);
    /** Runs constant SQL text that takes no values (one or more statements). */
    void execute(const std::string& sql);

    /** The row id of the last successful insert on this connection. */
    int64_t lastInsertRowId() const;
    /** Whether no transaction is open on this connection. */
    bool isAutocommit() const;

private:
    sqlite3* db = nullptr;
};
