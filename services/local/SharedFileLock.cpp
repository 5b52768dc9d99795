/*
 * Keeps a flock lock on one descriptor, opened by the constructor and closed by the destructor,
 * and repeats either request when a signal interrupts it.
 */
#include "services/local/SharedFileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <unistd.h>

SharedFileLock::SharedFileLock(std::string lockPath) : path(std::move(lockPath))
{
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("Failed to open lock file: " + path);
}

SharedFileLock::~SharedFileLock()
{
    // Closing the descriptor releases its lock.
    ::close(fd);
}

bool SharedFileLock::tryLockAlone()
{
    int result;
    while ((result = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    // A lock held elsewhere fails with EWOULDBLOCK, which ends the loop and gives false, as any
    // other error does.
    return result == 0;
}

void SharedFileLock::lockShared()
{
    int result;
    while ((result = ::flock(fd, LOCK_SH)) != 0 && errno == EINTR) {
    }
    if (result != 0)
        throw std::runtime_error("Failed to lock file: " + path);
}
