#pragma once

#include "services/local/IPluginProcReportHandler.h"
#include "services/local/PluginProcReport.h"

#include <cstdint>
#include <memory>

/** Hands one processor's usage records to the process-wide report handler. It holds the handler, which keeps it
    alive while the processor lives, and the instance id the handler gave this processor.
*/
class PluginProcessorReporter
{
public:
    /** Takes an instance id from `handler`; a null handler reports nothing. Message thread. */
    explicit PluginProcessorReporter(std::shared_ptr<IPluginProcReportHandler> handler);
    virtual ~PluginProcessorReporter();

    PluginProcessorReporter(const PluginProcessorReporter&) = delete;
    PluginProcessorReporter& operator=(const PluginProcessorReporter&) = delete;

    /** Stamps the record with this processor's instance id and hands it to the handler, which takes it over. Audio
        thread; lock-free, allocates nothing. */
    void report(PluginProcReport record) noexcept;

    /** The instance id given at construction (-1 without a handler). */
    int32_t getPluginInstanceId() const noexcept { return pluginInstanceId; }

    /** The shared handler (may be null). */
    const std::shared_ptr<IPluginProcReportHandler>& getHandler() const noexcept { return handler; }

private:
    std::shared_ptr<IPluginProcReportHandler> handler;
    int32_t pluginInstanceId = -1;
};
