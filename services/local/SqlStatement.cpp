// The library's codec entry points are declared only with this defined; its build flags do not define it.
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include "services/local/SqlError.h"
#include "services/local/SqlStatement.h"

#include <utility>

bool SqlError::isBusy() const noexcept
{
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

bool SqlError::isDamage() const noexcept
{
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

bool SqlError::isGeneric() const noexcept
{
    return code == SQLITE_ERROR;
}

SqlStatement::SqlStatement(sqlite3* connection, std::string_view sql) : db(connection)
{
    // The length is passed, so the view needs no terminator. Only the first statement of the text
    // is compiled. On failure SQLite leaves the handle null, so throwing from here leaks nothing.
    check(sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement, nullptr));
}

SqlStatement::~SqlStatement()
{
    sqlite3_finalize(statement);
}

// The source keeps a null handle, which its destructor may finalize harmlessly, so the statement
// is finalized once.
SqlStatement::SqlStatement(SqlStatement&& other) noexcept
    : db(other.db), statement(std::exchange(other.statement, nullptr))
{}

SqlStatement& SqlStatement::bind(int index, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text before returning, so the view may refer to a
    // temporary.
    check(sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
    return *this;
}

SqlStatement& SqlStatement::bind(int index, int64_t value)
{
    check(sqlite3_bind_int64(statement, index, static_cast<sqlite3_int64>(value)));
    return *this;
}

bool SqlStatement::step()
{
    const int result = sqlite3_step(statement);
    if (result == SQLITE_ROW)
        return true;
    if (result == SQLITE_DONE)
        return false;
    // Resetting reports the statement's own error and leaves it ready to run again.
    sqlite3_reset(statement);
    check(result);
    return false;
}

void SqlStatement::run()
{
    while (step()) {
    }
}

void SqlStatement::reset()
{
    // The result is ignored because it only repeats the error of the last step, which step() has
    // already thrown.
    sqlite3_reset(statement);
}

int SqlStatement::columnCount() const
{
    return sqlite3_column_count(statement);
}

std::string SqlStatement::columnText(int index) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
    if (text == nullptr)
        return {};
    // The size is asked for after the text, since fetching the text may convert the value and
    // change its byte count. Using it keeps embedded zero bytes.
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, index)));
}

int64_t SqlStatement::columnInt64(int index) const
{
    return static_cast<int64_t>(sqlite3_column_int64(statement, index));
}

bool SqlStatement::columnIsNull(int index) const
{
    return sqlite3_column_type(statement, index) == SQLITE_NULL;
}

void SqlStatement::check(int resultCode) const
{
    if (resultCode == SQLITE_OK)
        return;
    const char* message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(resultCode);
    // The low byte drops the extended detail: 261 (SQLITE_BUSY_RECOVERY) becomes 5 (SQLITE_BUSY),
    // which isBusy() recognises.
    throw SqlError(message, resultCode & 0xff);
}
