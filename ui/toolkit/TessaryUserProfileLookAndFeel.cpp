/*
 * Hands out one shared look-and-feel and remembers it only weakly, so it dies with its last
 * outside holder.
 */
#include "ui/toolkit/TessaryUserProfileLookAndFeel.h"

#include <mutex>

std::shared_ptr<TessaryUserProfileLookAndFeel> TessaryUserProfileLookAndFeel::getShared()
{
    static std::mutex mutex;
    static std::weak_ptr<TessaryUserProfileLookAndFeel> shared;

    // The lock joins the check and the replacement, so two callers cannot each make an instance.
    const std::lock_guard<std::mutex> lock(mutex);
    std::shared_ptr<TessaryUserProfileLookAndFeel> instance = shared.lock();
    if (instance == nullptr) {
        // std::make_shared could not reach the private constructor.
        instance.reset(new TessaryUserProfileLookAndFeel());
        shared = instance;
    }
    return instance;
}
