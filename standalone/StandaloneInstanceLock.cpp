#include "standalone/StandaloneInstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

StandaloneInstanceLock::StandaloneInstanceLock(const juce::File& file)
{
    if (!file.getParentDirectory().createDirectory().wasOk())
        return;
    const int opened = ::open(file.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (opened < 0)
        return;
    // flock rather than fcntl: an fcntl lock belongs to the process, so a second lock in the same process would
    // succeed and closing any descriptor of the file would drop it.
    if (::flock(opened, LOCK_EX | LOCK_NB) != 0) {
        ::close(opened);
        return;
    }
    descriptor = opened;
}

StandaloneInstanceLock::~StandaloneInstanceLock()
{
    if (descriptor >= 0)
        ::close(descriptor);
}
