#pragma once

#include "services/exchange/juce/BaseManagerExtension.h"
#include "services/exchange/juce/LocalValueStore.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

/** Fetches the product data of the namespace "assistant" with the automatic session on request and keeps it, as
    data only, under "qv_assistant_broadcast_data" in the local namespace "local_def": an object of "_namespace",
    "expire_in_seconds", "last_modified" and "value", or JSON null after a failed check. Every check ends with the
    action message "ASSISTANT_BROADCAST_DATA_UPDATED" through the owner. Built disabled; it has no timer and no
    operation that enables it.
*/
class ProductDataBroadcastManager : public BaseManagerExtension
{
public:
    /** A disabled manager of `owner`. */
    explicit ProductDataBroadcastManager(AutoLoginManager* owner);
    ~ProductDataBroadcastManager() override;

    /** On an enabled manager, queues a check unless one is queued or running; otherwise nothing. Any thread. */
    void requestAssistantBroadcastDataCheck(bool unused);

    /** Replaces where the answer is kept. Before the checks start. */
    void setLocalValueStore(LocalValueStore store) { localValueStore = std::move(store); }

    /** The error text of the last failed check; empty after a successful one. Only while no job of the owner's
        pool runs. */
    const std::optional<std::string>& getLastError() const noexcept { return lastError; }

private:
    void runCheck();

    std::atomic<int32_t> checking{0};
    std::optional<std::string> lastError;
    LocalValueStore localValueStore;
};
