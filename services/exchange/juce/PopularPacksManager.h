#pragma once

#include "services/exchange/juce/BaseManagerExtension.h"
#include "services/exchange/juce/LocalValueStore.h"

#include <atomic>
#include <cstdint>

/** Fetches the product's most popular packs with the automatic session on request and keeps the answer, as data
    only, under "qv_popular_packs" in the local namespace "local_def"; a failed check keeps the previous value. Every
    check ends with the action message "POPULAR_PACKS_UPDATED" through the owner. Built disabled; it has no timer and
    no operation that enables it.
*/
class PopularPacksManager : public BaseManagerExtension
{
public:
    /** A disabled manager of `owner`. */
    explicit PopularPacksManager(AutoLoginManager* owner);
    ~PopularPacksManager() override;

    /** On an enabled manager, queues a check unless one is queued or running; otherwise nothing. Any thread. */
    void requestPopularPacksCheck(bool unused);

    /** Replaces where the answer is kept. Before the checks start. */
    void setLocalValueStore(LocalValueStore store) { localValueStore = std::move(store); }

private:
    void runCheck();

    std::atomic<int32_t> checking{0};
    LocalValueStore localValueStore;
};
