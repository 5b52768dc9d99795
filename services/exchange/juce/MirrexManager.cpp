#include "services/exchange/juce/MirrexManager.h"

#include "services/local/ReportHandler.h"

MirrexManager::MirrexManager(std::unique_ptr<MirrexPluginInterface> binding) : binding(std::move(binding)) {}

MirrexManager::~MirrexManager() = default;

std::shared_ptr<IPluginProcReportHandler> MirrexManager::getReportHandler() const
{
    return ReportHandler::getShared();
}
