#pragma once

#include "services/exchange/juce/BaseManagerExtension.h"
#include "services/exchange/juce/MirrexClient.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <vector>

/** Fetches the list of downloadable packs with the automatic session and, once enabled, again every 24 hours. The
    list is kept as data only: nothing here downloads or opens a pack. Every check ends with the action message
    "DOWNLOADABLE_CONTENT_UPDATED" through the owner. Built disabled with its timer stopped.
*/
class DownloadableContentManager : public BaseManagerExtension, public juce::Timer
{
public:
    /** The period of the checks. */
    static constexpr int checkIntervalMs = 86400000;

    /** A disabled manager of `owner`, timer stopped, list empty. */
    explicit DownloadableContentManager(AutoLoginManager* owner);
    /** Stops the timer. */
    ~DownloadableContentManager() override;

    /** Enables the manager, restarts the 24-hour period and queues a check. Message thread. */
    void timerCallback() override;

    /** On an enabled manager, as timerCallback; otherwise nothing. Any thread. */
    void requestDownloadableContentCheck(bool unused);

    /** Whether a check has finished. Any thread. */
    bool isLoaded() const noexcept { return loaded.load(); }
    /** The packs of the last successful check; empty after a failed one. Only while no job of the owner's pool
        runs. */
    const std::vector<MirrexClient::DownloadablePack>& getPacks() const noexcept { return packs; }

private:
    void restartAndQueueCheck();
    void runCheck();

    std::vector<MirrexClient::DownloadablePack> packs;
    std::atomic<bool> loaded{false};
    std::atomic<int32_t> checking{0};
};
