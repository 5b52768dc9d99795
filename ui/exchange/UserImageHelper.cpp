/*
 * Fetches a user's picture through the image cache and paints it as a disc. setUserImage either
 * gets the picture at once or leaves the helper waiting for the cache's message, which
 * actionListenerCallback answers by asking the cache again. Both paths end in the ready flag,
 * which another thread can poll through waitUntilImageIsReady.
 */
#include "ui/exchange/UserImageHelper.h"

#include <chrono>
#include <thread>

UserImageHelperBase::UserImageHelperBase(MirrexManager& managerToUse) : manager(managerToUse) {}

UserImageHelperBase::~UserImageHelperBase()
{
    cache->removeActionListener(this);
}

void UserImageHelperBase::setUserImage(const std::string& key, const std::string& url)
{
    // Without a binding the folder and the limit keep their values, at first an empty File and 0
    // ms.
    if (const MirrexPluginInterface* binding = manager.getPluginInterface()) {
        const MirrexServiceConfig config = binding->getServiceConfig();
        cacheFolder = config.imageCacheFolder;
        waitLimitMs.store(config.profileImageWaitMs, std::memory_order_relaxed);
    }
    if (key.empty() || url.empty() || cacheFolder == juce::File()) {
        markReady();
        return;
    }
    // Stored before the request, because actionListenerCallback compares the message with imageKey
    // and asks again with both.
    imageKey = key;
    imageUrl = url;
    if (const juce::Image* picture = cache->getImage(imageKey, imageUrl, this, cacheFolder)) {
        image = CachedResampledImage::create(*picture);
        markReady();
    }
}

void UserImageHelperBase::actionListenerCallback(const juce::String& message)
{
    if (imageKey.empty() || message.toStdString() != imageKey)
        return;
    if (const juce::Image* picture = cache->getImage(imageKey, imageUrl, this, cacheFolder))
        image = CachedResampledImage::create(*picture);
    // Set even when no picture came, or a waiting thread would use up its whole limit after a
    // failed download.
    markReady();
    asyncRepaintInternalRedirect();
    cache->removeActionListener(this);
}

bool UserImageHelperBase::waitUntilImageIsReady()
{
    // A limit of 0 still looks once: a ready picture gives true, otherwise the first pass returns
    // false.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(waitLimitMs.load(std::memory_order_relaxed));
    while (!isImageReady()) {
        if (juce::Thread::currentThreadShouldExit() || std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void UserImageHelperBase::drawUserImage(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour ringColour)
{
    {
        // Ends the circular clip before the ring is drawn, since the clip would cut off the
        // outline's outer half.
        const juce::Graphics::ScopedSaveState saved(g);
        juce::Path circle;
        circle.addEllipse(area);
        g.reduceClipRegion(circle);
        g.fillAll(juce::Colour(0xff222222));
        // No placeholder drawable is embedded, so a user without a picture keeps the plain disc.
        if (isImageReady() && image != nullptr && image->isValid())
            image->draw(g, area.toNearestInt());
    }
    g.setColour(ringColour);
    g.drawEllipse(area, 1.0f);
}

template <class ComponentType>
UserImageHelper<ComponentType>::UserImageHelper(MirrexManager& managerToUse, const juce::String& componentName)
    : UserImageHelperBase(managerToUse), ComponentType(componentName)
{}

template <class ComponentType>
void UserImageHelper<ComponentType>::asyncRepaintInternalRedirect()
{
    // The component may be deleted before the message runs, so the pointer is tested again there.
    juce::MessageManager::callAsync([component = juce::Component::SafePointer<juce::Component>(this)] {
        if (component != nullptr)
            component->repaint();
    });
}

// The template's bodies are in this .cpp, so another component type needs its own instantiation
// here to link.
template class UserImageHelper<juce::Button>;
