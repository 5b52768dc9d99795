#include "services/exchange/juce/PopularPacksManager.h"

#include "services/exchange/juce/AutoLoginManager.h"

PopularPacksManager::PopularPacksManager(AutoLoginManager* managerOwner) : BaseManagerExtension(managerOwner) {}

PopularPacksManager::~PopularPacksManager() = default;

void PopularPacksManager::requestPopularPacksCheck(bool)
{
    if (!enabled.load())
        return;
    queueJob(checking, [this] { runCheck(); });
}

void PopularPacksManager::runCheck()
{
    owner->refreshLoginIfNeeded(false);
    MirrexClient::PopularPacksResponse response;
    if (owner->getClient().getPopularPacks(response).wasOk() && localValueStore)
        localValueStore("local_def", "qv_popular_packs", response.packs);
    owner->sendActionMessage("POPULAR_PACKS_UPDATED");
    checking.store(0);
}
