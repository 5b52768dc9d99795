#include "services/exchange/juce/BaseManagerExtension.h"

#include "services/exchange/juce/AutoLoginManager.h"

void BaseManagerExtension::queueJob(std::atomic<int32_t>& checking, std::function<void()> job)
{
    if (checking.exchange(1) == 0)
        owner->getWorkerPool().addJob(std::move(job));
}
