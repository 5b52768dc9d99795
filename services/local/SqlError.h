#pragma once

#include <stdexcept>
#include <string>

/** A failure reported by the database library: its text, and the primary result code that tells the callers
    whether to retry (busy, locked), repair (not a database, corrupt) or give up (anything else). */
class SqlError : public std::runtime_error
{
public:
    SqlError(const std::string& message, int resultCode) : std::runtime_error(message), code(resultCode) {}

    /** The primary result code (the extended code's low byte). */
    int resultCode() const noexcept { return code; }

    /** Another connection holds the file or a table: trying again later may succeed. */
    bool isBusy() const noexcept;
    /** The file is not a database of this key, or its pages are damaged: only replacing the file helps. */
    bool isDamage() const noexcept;
    /** The library's generic error: a statement that does not apply, or (with this cipher library) a page that
        fails its authentication when it is read. */
    bool isGeneric() const noexcept;

private:
    int code;
};
