#include "services/exchange/juce/AnnouncementManager.h"

#include "services/exchange/juce/AutoLoginManager.h"

AnnouncementManager::AnnouncementManager(AutoLoginManager* managerOwner) : BaseManagerExtension(managerOwner) {}

AnnouncementManager::~AnnouncementManager()
{
    stopTimer();
}

void AnnouncementManager::timerCallback()
{
    restartAndQueueCheck();
}

void AnnouncementManager::requestNotificationCheck(bool)
{
    if (!enabled.load())
        return;
    restartAndQueueCheck();
}

void AnnouncementManager::restartAndQueueCheck()
{
    enabled.store(true);
    startTimer(checkIntervalMs);
    queueJob(checking, [this] { runCheck(); });
}

void AnnouncementManager::runCheck()
{
    owner->refreshLoginIfNeeded(false);
    MirrexClient::NotificationsResponse response;
    if (owner->getClient().getNotifications(response).wasOk()) {
        int32_t unseen = 0;
        for (const MirrexClient::Notification& notification : response.notifications)
            unseen += notification.seen ? 0 : 1;
        unseenCount.store(unseen);
        notifications = std::move(response.notifications);
    } else {
        unseenCount.store(0);
        notifications.clear();
    }
    loaded.store(true);
    owner->sendActionMessage("NUM_NOTIFICATIONS_UPDATED");
    checking.store(0);
}

void AnnouncementManager::markAllNotificationsSeen()
{
    owner->getWorkerPool().addJob([this] {
        owner->refreshLoginIfNeeded(false);
        std::vector<MirrexClient::NotificationKey> keys;
        for (const MirrexClient::Notification& notification : notifications)
            if (!notification.seen)
                keys.push_back({notification.id, notification.notificationType});
        owner->getClient().markNotificationsSeen(keys, nullptr);
        restartAndQueueCheck();
    });
}
