#pragma once

#include "services/local/BoundedRecordQueue.h"
#include "services/local/IPluginProcReportHandler.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

/** The process-wide usage-report handler, in its first form: it hands out instance ids and takes the records into a
    bounded, preallocated lock-free queue that one worker thread drains. Until the local database and its upload
    exist the worker discards what it drains; nothing is stored or sent.
*/
class ReportHandler final : public IPluginProcReportHandler
{
public:
    /** The number of records the queue holds before it drops: several seconds of small blocks from a few
        processors between two drains. */
    static constexpr std::size_t defaultCapacity = 8192;

    /** The process's handler, created on first use under a mutex and kept alive by the holders of the answer; when
        the last holder lets go it is destroyed and the next request makes a new one. Any thread; may allocate. */
    static std::shared_ptr<IPluginProcReportHandler> getShared();

    /** Preallocates the queue for `capacity` records (rounded up to a power of two) and starts the worker.
        Allocates. */
    explicit ReportHandler(std::size_t capacity = defaultCapacity);

    /** Stops and joins the worker; records still queued are discarded. */
    ~ReportHandler() override;

    int32_t getNextPluginInstanceId() override;
    void handleReport(PluginProcReport& record) noexcept override;

    /** Records dropped because the queue was full. Any thread. */
    uint64_t getDroppedCount() const noexcept { return dropped.load(std::memory_order_relaxed); }
    /** Records the worker has drained (and discarded) so far. Any thread. */
    uint64_t getDrainedCount() const noexcept { return drained.load(std::memory_order_relaxed); }

private:
    void drainUntilStopped();

    Vantor::BoundedRecordQueue<PluginProcReport> queue;
    std::atomic<int32_t> nextInstanceId{0};
    std::atomic<uint64_t> dropped{0};
    std::atomic<uint64_t> drained{0};
    std::mutex stopMutex;
    std::condition_variable stopCondition;
    bool stopping = false;
    std::thread worker;
};
