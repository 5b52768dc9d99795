#pragma once

#include <juce_core/juce_core.h>

/** The standalone program's one-instance rule: an exclusive lock on a file, taken without waiting when the object is
    made and held until it is destroyed. The lock belongs to the open file, so a second lock on the same file fails
    also within one process, and the system drops it when the process ends in any way (no stale lock after a
    crash). The file is made, with its folder, when missing; its content is never read or written.

    The program keeps the file in the folder of its settings, so that the rule holds per user (and per redirected
    home, as in tests) rather than machine-wide. Message thread; the constructor touches the file system. */
class StandaloneInstanceLock
{
public:
    /** Tries once to take the lock on `file`. */
    explicit StandaloneInstanceLock(const juce::File& file);
    /** Releases the lock; the file stays. */
    ~StandaloneInstanceLock();

    StandaloneInstanceLock(const StandaloneInstanceLock&) = delete;
    StandaloneInstanceLock& operator=(const StandaloneInstanceLock&) = delete;

    /** Whether this object holds the lock: false when another holder has it or the file cannot be made. */
    bool isHeld() const noexcept { return descriptor >= 0; }

private:
    int descriptor = -1;
};
