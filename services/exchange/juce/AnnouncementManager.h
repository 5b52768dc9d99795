#pragma once

#include "services/exchange/juce/BaseManagerExtension.h"
#include "services/exchange/juce/MirrexClient.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <vector>

/** Fetches the product's announcements with the automatic session, counts those not yet seen and can mark them all
    seen; once enabled it checks again every 8 hours. Every check ends with the action message
    "NUM_NOTIFICATIONS_UPDATED" through the owner. Built disabled with its timer stopped.
*/
class AnnouncementManager : public BaseManagerExtension, public juce::Timer
{
public:
    /** The period of the checks. */
    static constexpr int checkIntervalMs = 28800000;

    /** A disabled manager of `owner`, timer stopped, count 0, list empty. */
    explicit AnnouncementManager(AutoLoginManager* owner);
    /** Stops the timer. */
    ~AnnouncementManager() override;

    /** Enables the manager, restarts the 8-hour period and queues a check. Message thread. */
    void timerCallback() override;

    /** On an enabled manager, as timerCallback; otherwise nothing. Any thread. */
    void requestNotificationCheck(bool unused);

    /** Queues a job that marks every unseen announcement of the last check seen (an empty list is sent too), then
        enables the manager, restarts the period and queues a check. Any thread. */
    void markAllNotificationsSeen();

    /** Unseen announcements of the last check; 0 after a failed one. Any thread. */
    int32_t getUnseenCount() const noexcept { return unseenCount.load(); }
    /** Whether a check has finished. Any thread. */
    bool isLoaded() const noexcept { return loaded.load(); }
    /** The announcements of the last successful check. Only while no job of the owner's pool runs. */
    const std::vector<MirrexClient::Notification>& getNotifications() const noexcept { return notifications; }

private:
    void restartAndQueueCheck();
    void runCheck();

    std::atomic<int32_t> unseenCount{0};
    std::atomic<bool> loaded{false};
    std::atomic<int32_t> checking{0};
    std::vector<MirrexClient::Notification> notifications;
};
