#include "services/exchange/juce/MirrexManager.h"

#include "services/exchange/juce/AutoLoginManager.h"
#include "services/exchange/juce/AutoLoginReportUploader.h"
#include "services/local/ReportHandler.h"

MirrexManager::MirrexManager(std::unique_ptr<MirrexPluginInterface> binding) : binding(std::move(binding)) {}

MirrexManager::~MirrexManager() = default;

std::shared_ptr<IPluginProcReportHandler> MirrexManager::getReportHandler() const
{
    // Without a binding there is no service configuration: the handler then counts but stores and sends nothing.
    std::shared_ptr<ReportUploader> uploader;
    if (binding != nullptr)
        uploader = std::make_shared<AutoLoginReportUploader>(AutoLoginManager::getInstance(*binding));
    return ReportHandler::getInstance(std::move(uploader));
}
