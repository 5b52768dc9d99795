#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

class AutoLoginManager;

/** The common base of the service extension managers that the automatic sign-in manager carries as its bases. Each
    manager uses its owner's client, single-thread worker pool and action broadcaster, and acts on requests only once
    enabled; the managers are built disabled.
*/
class BaseManagerExtension
{
public:
    /** A disabled manager of `owner`, the object whose base it is. */
    explicit BaseManagerExtension(AutoLoginManager* owner) : owner(owner) {}
    virtual ~BaseManagerExtension() = default;

    BaseManagerExtension(const BaseManagerExtension&) = delete;
    BaseManagerExtension& operator=(const BaseManagerExtension&) = delete;

    /** Whether the manager acts on requests. Any thread. */
    bool isEnabled() const noexcept { return enabled.load(); }

    /** Enables the manager without starting anything (tests: the managers without a timer have no other way). Any
        thread. */
    void enableForTesting() noexcept { enabled.store(true); }

protected:
    /** Adds `job` to the owner's worker pool unless `checking` says that a job of this manager is queued or
        running; the job must clear `checking` when it ends. Any thread; allocates. */
    void queueJob(std::atomic<int32_t>& checking, std::function<void()> job);

    /** The object whose base this manager is. */
    AutoLoginManager* const owner;
    /** The manager acts on requests (set from the message thread, read from any). */
    std::atomic<bool> enabled{false};
};
