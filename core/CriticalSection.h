#pragma once

#include "core/Uncopyable.h"

#include <mutex>

namespace Vantor {

/** A lock that the thread holding it may enter again; each enter needs its own exit.

    Owners of objects shared between threads hold one beside the object. It meets the standard library's Lockable
    requirements, so std::scoped_lock and std::unique_lock work with it. Never used on the audio thread.
*/
class CriticalSection : private Uncopyable
{
public:
    CriticalSection() = default;

    /** Waits until no other thread holds the lock, then holds it (once more, when this thread already does). */
    void enter() { mutex.lock(); }

    /** Holds the lock when no other thread does; answers whether it now holds it. Never waits. */
    bool tryEnter() { return mutex.try_lock(); }

    /** Gives up one hold; only the holding thread calls it. */
    void exit() { mutex.unlock(); }

    /** enter, for the standard library's lock helpers. */
    void lock() { enter(); }
    /** tryEnter, for the standard library's lock helpers. */
    bool try_lock() { return tryEnter(); }
    /** exit, for the standard library's lock helpers. */
    void unlock() { exit(); }

private:
    std::recursive_mutex mutex;
};

} // namespace Vantor
