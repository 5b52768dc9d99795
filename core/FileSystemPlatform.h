#pragma once

#include <cstdint>
#include <memory>
#include <string>

/** The operating-system calls behind files, folders and file streams, and nothing else.

    Every call takes UTF-8 path bytes and answers a system error number (0 on success) read directly after the failing
    call, so callers never depend on a thread-wide "last error" surviving other work. Nothing here allocates unless it
    returns a std::string or a folder search. Any thread may call these functions; none takes a lock.
*/
namespace Vantor::platform {

/** An open file of the operating system. */
using FileHandle = int;

/** The handle value that names no open file. */
inline constexpr FileHandle invalidFileHandle = -1;

/** What the file system reports for a path. */
struct PathStatus
{
    bool exists = false;
    bool isDirectory = false;
    /** Size in bytes of a file; 0 for a folder or a missing path. */
    int64_t sizeBytes = 0;
};

/** Where a seek counts from. */
enum class SeekOrigin
{
    start,
    end
};

/** Status of the path, following symbolic links; a missing or unreadable path answers exists false. */
PathStatus queryPath(const char* path) noexcept;

/** Opens a file for writing, creating it (read and write for everyone the process's mask allows) when it is missing
    and keeping its contents when it exists. */
int openForWriting(const char* path, FileHandle& handle) noexcept;

/** Creates a new, empty file beside `targetPath` with a unique name and opens it for writing; `temporaryPath`
    receives its path. When the target exists, the new file takes over its permission bits. */
int createTemporarySibling(const char* targetPath, FileHandle& handle, std::string& temporaryPath);

/** Opens an existing file for reading. */
int openForReading(const char* path, FileHandle& handle) noexcept;

/** Opens an existing regular file for reading and stores its size in bytes at opening in `sizeBytes`. Whatever else
    the path names (a folder, a pipe, a device, a socket) is closed again and refused with EINVAL (EISDIR for a
    folder); the open itself never waits, so a pipe without a writer cannot block the caller. */
int openRegularFileForReading(const char* path, FileHandle& handle, int64_t& sizeBytes) noexcept;

/** Moves the file pointer and reports where it ends up in `newPosition` (unchanged on failure). */
int seek(FileHandle handle, int64_t offset, SeekOrigin origin, int64_t& newPosition) noexcept;

/** Writes all `numBytes`, retrying after interruptions and partial writes; `written` counts what reached the file
    even when a later part failed. */
int writeBytes(FileHandle handle, const void* data, int64_t numBytes, int64_t& written) noexcept;

/** Reads up to `numBytes`, stopping early only at the end of the file; `bytesRead` counts what arrived. */
int readBytes(FileHandle handle, void* data, int64_t numBytes, int64_t& bytesRead) noexcept;

/** Asks the system to put the file's data on the storage device before answering. */
int syncFile(FileHandle handle) noexcept;

/** Cuts or extends the file to `lengthBytes`. */
int truncateFile(FileHandle handle, int64_t lengthBytes) noexcept;

/** Closes the handle; the handle is gone whatever the answer. */
int closeFile(FileHandle handle) noexcept;

/** Creates one folder (its parent must exist). */
int makeDirectory(const char* path) noexcept;

/** Removes an empty folder. */
int removeDirectory(const char* path) noexcept;

/** Removes a file (never a folder). */
int removeFile(const char* path) noexcept;

/** Renames `from` to `to` in one step, replacing a file at `to`, then syncs the folder that holds `to` so the new
    name survives a power loss. Both must lie on one file system. */
int renameReplacing(const char* from, const char* to) noexcept;

/** The system's readable text for an error number, in the process's language. */
std::string errorText(int errorNumber);

/** The current working folder; empty when it cannot be read. */
std::string currentWorkingDirectory();

/** The folder for temporary files: $TMPDIR when it is set and absolute, else /tmp. */
std::string temporaryDirectory();

/** The running program's executable file; empty when it cannot be read. */
std::string executableFile();

/** The binary file that holds this code: the plug-in's shared library when the code runs inside a plug-in, the
    program's executable otherwise; empty when it cannot be determined. */
std::string ownBinaryFile();

/** The value of an environment variable; empty when it is unset. Not safe against another thread changing the
    environment at the same moment. */
std::string environmentVariable(const char* name);

/** The home folder of the user running the process from the password database; empty when there is none. */
std::string passwordDatabaseHome();

/** An open listing of one folder, in the order the file system returns its entries ("." and ".." included). */
class DirectorySearch
{
public:
    /** Opens the listing; isOpen() tells whether that worked. */
    explicit DirectorySearch(const char* folder);
    ~DirectorySearch();

    DirectorySearch(const DirectorySearch&) = delete;
    DirectorySearch& operator=(const DirectorySearch&) = delete;

    bool isOpen() const noexcept { return stream != nullptr; }

    /** Stores the next entry's name in `name` and answers true, or answers false when the listing has ended. */
    bool nextName(std::string& name);

private:
    void* stream = nullptr;
};

} // namespace Vantor::platform
