#pragma once

#include "core/Runnable.h"
#include "core/Thread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Vantor {

/** The one background thread of the process that rebuilds cabinet responses, so that blending, resampling and
    convolver set-up (all of which allocate) never run on the audio thread.

    Each client (a radial cabinet processor) registers once and keeps a request slot here for its whole life. A
    client that needs a new response records what to build on its own side, counts a new request and calls wake,
    which never blocks: at most one futex wake of the sleeping worker, no lock. The worker then asks every
    registered client whether it has a pending request and lets it build on the worker thread; it makes no pass
    that no wake asked for. Builds of one client never overlap: the worker and runPendingNow (the test hook) both
    build under the slot's build lock, which only non-audio threads take.

    The worker exists while a registration exists: the first registration creates it and starts its thread, the last
    one to go stops it. Registering, unregistering and runPendingNow lock and may wait; never on the audio thread.
*/
class CabinetRebuildWorker : private Runnable
{
    struct Slot;

public:
    /** What the worker calls on a registered client. */
    class Client
    {
    public:
        virtual ~Client() = default;

        /** Whether a request is waiting that buildPending would serve. Any thread; lock-free. */
        virtual bool hasPendingRebuild() const noexcept = 0;

        /** Builds and publishes the newest request. Called on the worker thread or in runPendingNow, never twice at
            once for one client; may allocate. */
        virtual void buildPending() = 0;
    };

    /** A client's place at the worker: registers on construction, unregisters on destruction, after waiting for a
        build of this client that is in progress. Construction and destruction lock; never on the audio thread. */
    class Registration
    {
    public:
        /** Registers client (not owned; it must outlive the registration) with the process's worker, creating and
            starting the worker when none exists. Allocates. */
        explicit Registration(Client& client);

        /** Unregisters; waits until a build of this client that has started has finished. */
        ~Registration();

        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;

        /** Asks the worker to look at the requests. Any thread, the audio thread included: never blocks, never
            allocates. */
        void wake() noexcept;

        /** Builds this client's pending request on the calling thread, after a build the worker may be running for
            it, and answers whether one was pending. For tests and benchmarks that need a response at an exact block;
            locks, so never on the audio thread. */
        bool runPendingNow();

    private:
        std::shared_ptr<CabinetRebuildWorker> worker;
        Client* client;
        Slot* slot;
    };

    ~CabinetRebuildWorker() override;

    CabinetRebuildWorker(const CabinetRebuildWorker&) = delete;
    CabinetRebuildWorker& operator=(const CabinetRebuildWorker&) = delete;

    /** The worker of the process while one is registered, otherwise null. Any thread but the audio thread. */
    static std::shared_ptr<CabinetRebuildWorker> getRunning();

    /** Builds every registered client's pending request on the calling thread, each after a build the worker may be
        running for it, so that every request posted before the call is published when it returns. For tests and
        benchmarks that compare processors block by block; locks, so never on the audio thread. */
    static void buildAllPendingNow();

private:
    CabinetRebuildWorker();

    static std::shared_ptr<CabinetRebuildWorker> acquire();

    Slot* registerClient(Client& client);
    void unregisterClient(Slot& slot);
    void wake() noexcept;
    void serveOnePass();
    void run() override;

    Thread thread;
    std::mutex slotsMutex;
    // Slots are never freed before the worker, so a slot stays valid while its build lock is held; a slot whose
    // client unregistered is reused by the next registration.
    std::vector<std::unique_ptr<Slot>> slots;
    std::atomic<uint32_t> wakeCount{0};
    std::atomic<bool> exiting{false};
};

} // namespace Vantor
