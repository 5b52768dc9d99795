/*
 * Stamps each record with the instance id obtained at construction, then forwards it.
 */
#include "product/PluginProcessorReporter.h"

PluginProcessorReporter::PluginProcessorReporter(std::shared_ptr<IPluginProcReportHandler> sharedHandler)
    : handler(std::move(sharedHandler))
{
    // Tests the member, because the parameter has been moved from.
    if (handler != nullptr)
        pluginInstanceId = handler->getNextPluginInstanceId();
}

PluginProcessorReporter::~PluginProcessorReporter() = default;

void PluginProcessorReporter::report(PluginProcReport record) noexcept
{
    if (handler == nullptr)
        return;
    // Replaces whatever id the caller had set.
    record.pluginInstanceId = pluginInstanceId;
    handler->handleReport(record);
}
