#include "services/local/ReportHandler.h"

#include <chrono>

namespace {

constexpr auto drainInterval = std::chrono::milliseconds(20);

} // namespace

std::shared_ptr<IPluginProcReportHandler> ReportHandler::getShared()
{
    static std::mutex mutex;
    static std::weak_ptr<IPluginProcReportHandler> shared;
    const std::lock_guard<std::mutex> lock(mutex);
    std::shared_ptr<IPluginProcReportHandler> handler = shared.lock();
    if (handler == nullptr) {
        handler = std::make_shared<ReportHandler>();
        shared = handler;
    }
    return handler;
}

ReportHandler::ReportHandler(std::size_t capacity) : queue(capacity), worker([this] { drainUntilStopped(); }) {}

ReportHandler::~ReportHandler()
{
    {
        const std::lock_guard<std::mutex> lock(stopMutex);
        stopping = true;
    }
    stopCondition.notify_all();
    worker.join();
}

int32_t ReportHandler::getNextPluginInstanceId()
{
    return nextInstanceId.fetch_add(1, std::memory_order_relaxed);
}

void ReportHandler::handleReport(PluginProcReport& record) noexcept
{
    if (!queue.tryPush(record))
        dropped.fetch_add(1, std::memory_order_relaxed);
}

void ReportHandler::drainUntilStopped()
{
    // The audio threads never signal (that would mean a lock on their side): the worker polls.
    PluginProcReport record;
    for (;;) {
        uint64_t count = 0;
        while (queue.tryPop(record))
            ++count;
        drained.fetch_add(count, std::memory_order_relaxed);

        std::unique_lock<std::mutex> lock(stopMutex);
        if (stopCondition.wait_for(lock, drainInterval, [this] { return stopping; }))
            return;
    }
}
