#include "cabinet/CabinetRebuildWorker.h"

#include <exception>

namespace Vantor {

struct CabinetRebuildWorker::Slot
{
    // Written under the worker's slot lock; null while the slot is free.
    Client* client = nullptr;
    // Held by whoever builds for this slot's client, so builds of one client never overlap.
    std::mutex building;
};

namespace {

struct SharedWorker
{
    std::mutex mutex;
    std::weak_ptr<CabinetRebuildWorker> worker;
};

SharedWorker& sharedWorker()
{
    static SharedWorker shared;
    return shared;
}

} // namespace

CabinetRebuildWorker::Registration::Registration(Client& client)
    : worker(CabinetRebuildWorker::acquire()), client(&client), slot(worker->registerClient(client))
{}

CabinetRebuildWorker::Registration::~Registration()
{
    worker->unregisterClient(*slot);
}

void CabinetRebuildWorker::Registration::wake() noexcept
{
    worker->wake();
}

bool CabinetRebuildWorker::Registration::runPendingNow()
{
    const std::lock_guard<std::mutex> build(slot->building);
    if (!client->hasPendingRebuild())
        return false;
    client->buildPending();
    return true;
}

CabinetRebuildWorker::CabinetRebuildWorker() : thread(String("Cabinet rebuild"), this) {}

CabinetRebuildWorker::~CabinetRebuildWorker()
{
    exiting.store(true, std::memory_order_release);
    wake();
    thread.stop(-1);
}

std::shared_ptr<CabinetRebuildWorker> CabinetRebuildWorker::getRunning()
{
    SharedWorker& shared = sharedWorker();
    const std::lock_guard<std::mutex> lock(shared.mutex);
    return shared.worker.lock();
}

void CabinetRebuildWorker::buildAllPendingNow()
{
    if (const std::shared_ptr<CabinetRebuildWorker> worker = getRunning())
        worker->serveOnePass();
}

std::shared_ptr<CabinetRebuildWorker> CabinetRebuildWorker::acquire()
{
    SharedWorker& shared = sharedWorker();
    const std::lock_guard<std::mutex> lock(shared.mutex);
    std::shared_ptr<CabinetRebuildWorker> worker = shared.worker.lock();
    if (worker == nullptr) {
        worker = std::shared_ptr<CabinetRebuildWorker>(new CabinetRebuildWorker());
        worker->thread.startThread();
        shared.worker = worker;
    }
    return worker;
}

CabinetRebuildWorker::Slot* CabinetRebuildWorker::registerClient(Client& client)
{
    const std::lock_guard<std::mutex> lock(slotsMutex);
    for (const std::unique_ptr<Slot>& slot : slots) {
        if (slot->client == nullptr) {
            slot->client = &client;
            return slot.get();
        }
    }
    slots.push_back(std::make_unique<Slot>());
    slots.back()->client = &client;
    return slots.back().get();
}

void CabinetRebuildWorker::unregisterClient(Slot& slot)
{
    {
        const std::lock_guard<std::mutex> lock(slotsMutex);
        slot.client = nullptr;
    }
    // The worker takes a slot's build lock only while it holds the slot lock and sees the client, so once this lock
    // is ours no build of the client is running and none can start.
    const std::lock_guard<std::mutex> build(slot.building);
}

void CabinetRebuildWorker::wake() noexcept
{
    wakeCount.fetch_add(1, std::memory_order_release);
    wakeCount.notify_one();
}

void CabinetRebuildWorker::serveOnePass()
{
    for (size_t i = 0;; ++i) {
        std::unique_lock<std::mutex> lock(slotsMutex);
        if (i >= slots.size())
            return;
        Slot& slot = *slots[i];
        if (slot.client == nullptr || !slot.client->hasPendingRebuild())
            continue;
        const std::lock_guard<std::mutex> build(slot.building);
        Client* client = slot.client;
        lock.unlock();
        // A build on the client's own thread (runPendingNow) may have served the request while this pass waited for
        // the slot; building again would only repeat it.
        if (!client->hasPendingRebuild())
            continue;
        try {
            client->buildPending();
        } catch (const std::exception&) {
            // Out of memory: the request stays pending and the next wake tries again; the old response keeps
            // sounding meanwhile.
        }
    }
}

void CabinetRebuildWorker::run()
{
    // Sleeps until the first wake: every request comes with one, and a pass that no request asked for would only
    // race a build the client makes on its own thread.
    uint32_t seen = 0;
    for (;;) {
        // Returns at once when a wake came during the last pass, so no request waits for the next one.
        wakeCount.wait(seen, std::memory_order_acquire);
        // The count is taken before the exit flag is read: a wake counted after this load makes the next wait return,
        // and one counted before it comes with whatever it announced, the destructor's exit flag included. Read the
        // other way round, the destructor's wake could fall between the two reads and the worker would sleep for
        // good while the destructor waits for it.
        seen = wakeCount.load(std::memory_order_acquire);
        if (exiting.load(std::memory_order_acquire) || thread.threadShouldExit())
            return;
        serveOnePass();
    }
}

} // namespace Vantor
