#include "services/local/FileLock.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

FileLock::FileLock(std::string lockPath, int timeoutMs) : path(std::move(lockPath))
{
    if (!acquire(timeoutMs)) {
        if (fd >= 0)
            ::close(fd);
        throw std::runtime_error("Failed to acquire file lock");
    }
}

FileLock::~FileLock()
{
    if (fd >= 0)
        ::close(fd); // closing the last descriptor releases the lock
}

bool FileLock::acquire(int timeoutMs)
{
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        if (fd < 0)
            fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            held = true;
            return true;
        }
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        if (elapsed.count() >= timeoutMs)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(retryIntervalMs));
    }
}
