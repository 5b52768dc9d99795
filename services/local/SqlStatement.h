#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

/** One prepared statement of an `SqlConnection`: values are bound by index (from 1), rows are stepped through and
    their columns read by index (from 0). The statement must not outlive its connection. Used by one thread at a
    time, under the owning storage's lock; every call may allocate; failures throw `SqlError`.
*/
class SqlStatement
{
public:
    /** Prepares constant SQL text on a connection; throws `SqlError` when the text does not compile. */
    SqlStatement(sqlite3* connection, std::string_view sql);
    ~SqlStatement();

    SqlStatement(SqlStatement&& other) noexcept;
    SqlStatement& operator=(SqlStatement&&) = delete;
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    /** Binds a text (copied) to parameter `index`. */
    SqlStatement& bind(int index, std::string_view text);
    /** Binds a signed 64-bit integer to parameter `index`. */
    SqlStatement& bind(int index, int64_t value);

    /** Runs the statement to its next row: true when a row is ready to read, false when the statement is done. */
    bool step();
    /** Steps until done, for statements that return no rows. */
    void run();
    /** Makes the statement ready to run again; the bound values stay. */
    void reset();

    /** The number of columns of the current row. */
    int columnCount() const;
    /** Column `index` of the current row as text (empty for NULL). */
    std::string columnText(int index) const;
    /** Column `index` of the current row as a signed 64-bit integer (0 for NULL). */
    int64_t columnInt64(int index) const;
    /** Whether column `index` of the current row is NULL. */
    bool columnIsNull(int index) const;

private:
    void check(int resultCode) const;

    sqlite3* db;
    sqlite3_stmt* statement = nullptr;
};
