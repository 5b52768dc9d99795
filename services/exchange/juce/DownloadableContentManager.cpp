#include "services/exchange/juce/DownloadableContentManager.h"

#include "services/exchange/juce/AutoLoginManager.h"

DownloadableContentManager::DownloadableContentManager(AutoLoginManager* managerOwner)
    : BaseManagerExtension(managerOwner)
{}

DownloadableContentManager::~DownloadableContentManager()
{
    stopTimer();
}

void DownloadableContentManager::timerCallback()
{
    restartAndQueueCheck();
}

void DownloadableContentManager::requestDownloadableContentCheck(bool)
{
    if (!enabled.load())
        return;
    restartAndQueueCheck();
}

void DownloadableContentManager::restartAndQueueCheck()
{
    enabled.store(true);
    startTimer(checkIntervalMs);
    queueJob(checking, [this] { runCheck(); });
}

void DownloadableContentManager::runCheck()
{
    owner->refreshLoginIfNeeded(false);
    MirrexClient::DownloadablePacksResponse response;
    if (owner->getClient().getDownloadablePacks(response).wasOk())
        packs = std::move(response.packs);
    else
        packs.clear();
    loaded.store(true);
    owner->sendActionMessage("DOWNLOADABLE_CONTENT_UPDATED");
    checking.store(0);
}
