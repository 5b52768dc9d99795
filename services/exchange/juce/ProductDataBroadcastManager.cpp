#include "services/exchange/juce/ProductDataBroadcastManager.h"

#include "services/exchange/juce/AutoLoginManager.h"

ProductDataBroadcastManager::ProductDataBroadcastManager(AutoLoginManager* managerOwner)
    : BaseManagerExtension(managerOwner)
{}

ProductDataBroadcastManager::~ProductDataBroadcastManager() = default;

void ProductDataBroadcastManager::requestAssistantBroadcastDataCheck(bool)
{
    if (!enabled.load())
        return;
    queueJob(checking, [this] { runCheck(); });
}

void ProductDataBroadcastManager::runCheck()
{
    owner->refreshLoginIfNeeded(false);
    MirrexClient::ProductDataResponse response;
    const juce::Result result = owner->getClient().getAssistantBroadcastData(response);
    nlohmann::json stored;
    if (result.wasOk()) {
        lastError.reset();
        stored = {{"_namespace", response.data.namespaceName},
                  {"expire_in_seconds", response.data.expireInSeconds},
                  {"last_modified", response.data.lastModified},
                  {"value", response.data.value}};
    } else {
        lastError = result.getErrorMessage().toStdString();
    }
    if (localValueStore)
        localValueStore("local_def", "qv_assistant_broadcast_data", stored);
    owner->sendActionMessage("ASSISTANT_BROADCAST_DATA_UPDATED");
    checking.store(0);
}
