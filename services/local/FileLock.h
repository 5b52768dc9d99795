#pragma once

#include <string>

/** An exclusive advisory lock on a file beside the database, shared with every process on the machine. The lock
    dies with its holder's process, so a file left behind by a crashed holder is taken at once; the file itself stays
    in place (removing it would let two processes lock two different files of the same name). Blocks its thread for up
    to the timeout; touches the file system.
*/
class FileLock
{
public:
    /** Time between two attempts to take the lock. */
    static constexpr int retryIntervalMs = 100;

    /** Takes the lock on `path` (created with owner-only permissions when missing), trying every 100 ms; throws
        std::runtime_error "Failed to acquire file lock" once `timeoutMs` have passed without it. */
    FileLock(std::string path, int timeoutMs);
    /** Releases the lock. */
    ~FileLock();

    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    /** Whether this object holds the lock (always true after a successful construction). */
    bool isHeld() const noexcept { return held; }
    /** The lock file's path. */
    const std::string& getPath() const noexcept { return path; }

private:
    bool acquire(int timeoutMs);

    std::string path;
    int fd = -1;
    bool held = false;
};
