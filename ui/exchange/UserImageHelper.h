#pragma once

#include "services/exchange/juce/MirrexManager.h"
#include "ui/toolkit/CachedResampledImage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <string>

/** Shows one service user's profile picture as a round image: asks the manager's ProfileImageCache for it, waits
    for the cache's message when it has to be downloaded, and draws it clipped to a circle on a dark disc.

    The picture is known ("ready") once there is nothing to fetch, the picture was found, or the cache's message for
    the key arrived (also for a failed download, which leaves the disc plain). Construction and setUserImage run on
    the message thread or on a thread holding the message-manager lock; everything else except
    waitUntilImageIsReady runs on the message thread.
*/
class UserImageHelperBase : public juce::ActionListener
{
public:
    /** No picture, empty key and address, not ready. */
    explicit UserImageHelperBase(MirrexManager& manager);

    /** Leaves the cache's listeners, so a later message of the download never reaches this helper. */
    ~UserImageHelperBase() override;

    UserImageHelperBase(const UserImageHelperBase&) = delete;
    UserImageHelperBase& operator=(const UserImageHelperBase&) = delete;

    /** Takes the picture of `key` from the cache, or registers for its download from `url`. An empty key or address
        is ready at once with no picture. Allocates. */
    void setUserImage(const std::string& key, const std::string& url);

    /** The cache's message: for this helper's key, takes the picture now available (none when its download failed),
        becomes ready, repaints and leaves the cache's listeners. Other keys change nothing. Message thread. */
    void actionListenerCallback(const juce::String& message) override;

    /** Blocks until the picture is ready, the calling JUCE thread is asked to exit, or the manager's configured
        limit (profileImageWaitMs, read by setUserImage) has passed, looking every 10 ms. True when ready. Any thread
        but the message thread. */
    bool waitUntilImageIsReady();

    /** Whether the picture is known. Any thread. */
    bool isImageReady() const noexcept { return ready.load(std::memory_order_relaxed); }

    /** Fills the ellipse inscribed in `area` with 0xff222222, draws the picture over it when ready, and rings it
        with a 1-pixel outline in `ringColour`. Message thread; a new drawn size resamples the picture once. */
    void drawUserImage(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour ringColour);

protected:
    /** The picture shown, null when none. Message thread. */
    CachedResampledImage* getUserImage() const noexcept { return image.get(); }

    /** Replaces the picture shown. Message thread. */
    void setUserImageObject(std::unique_ptr<CachedResampledImage> newImage) { image = std::move(newImage); }

    /** The manager given at construction; it may be gone once the helper was handed to another thread. */
    MirrexManager& getManager() const noexcept { return manager; }

private:
    /** Repaints the owning component later, through the message queue, if it still exists. Message thread. */
    virtual void asyncRepaintInternalRedirect() = 0;

    void markReady() noexcept { ready.exchange(true); }

    std::unique_ptr<CachedResampledImage> image;
    MirrexManager& manager;
    /** The manager's cache, held here too: a panel handed between threads may outlive its manager, and leaving the
        cache's listeners must still be possible then. */
    juce::SharedResourcePointer<ProfileImageCache> cache;
    std::string imageKey;
    std::string imageUrl;
    /** Taken from the manager's configuration by setUserImage. */
    juce::File cacheFolder;
    std::atomic<int> waitLimitMs{0};
    std::atomic<bool> ready{false};
};

/** A UserImageHelperBase joined to a JUCE component class (used with juce::Button); the component's painting stays
    for the subclass to define. */
template <class ComponentType>
class UserImageHelper : public UserImageHelperBase, public ComponentType
{
public:
    /** The helper part with `manager` and the component part with `componentName`. */
    UserImageHelper(MirrexManager& manager, const juce::String& componentName);

private:
    void asyncRepaintInternalRedirect() override;
};

/** The button that shows a user's picture; its subclass decides how it looks. */
class UserImageHelperButton : public UserImageHelper<juce::Button>
{
public:
    using UserImageHelper<juce::Button>::UserImageHelper;
};
