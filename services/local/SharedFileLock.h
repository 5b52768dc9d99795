#pragma once

#include <string>

/** An advisory lock on a file that any number of holders share, which one holder can take alone only while nobody
    else holds it: the usage-report handlers of every process hold it shared while they live, so a handler that gets
    it alone knows that no other handler is running. The lock dies with its holder's process. Touches the file
    system; never blocks for long (a shared request waits only for a sole holder's brief work).
*/
class SharedFileLock
{
public:
    /** Opens (creating owner-only when missing) the lock file at `path`; holds nothing yet. Throws
        std::runtime_error when the file cannot be opened. */
    explicit SharedFileLock(std::string path);
    /** Releases whatever is held. */
    ~SharedFileLock();

    SharedFileLock(const SharedFileLock&) = delete;
    SharedFileLock& operator=(const SharedFileLock&) = delete;

    /** Takes the lock alone when nobody else holds it, without waiting; true when taken. */
    bool tryLockAlone();
    /** Holds the lock shared (turning a sole hold into a shared one), waiting while another holds it alone. Throws
        std::runtime_error on failure. */
    void lockShared();

private:
    std::string path;
    int fd = -1;
};
