#include "services/exchange/ui/UserImageHelper.h"

#include <chrono>
#include <thread>

UserImageHelperBase::UserImageHelperBase(MirrexManager& managerToUse) : manager(managerToUse) {}

UserImageHelperBase::~UserImageHelperBase()
{
    manager.getProfileImageCache().removeActionListener(this);
}

juce::File UserImageHelperBase::getCacheFolder() const
{
    const MirrexPluginInterface* binding = manager.getPluginInterface();
    return binding != nullptr ? binding->getServiceConfig().imageCacheFolder : juce::File();
}

void UserImageHelperBase::setUserImage(const std::string& key, const std::string& url)
{
    if (key.empty() || url.empty()) {
        markReady();
        return;
    }
    imageKey = key;
    imageUrl = url;
    const juce::File folder = getCacheFolder();
    if (folder == juce::File()) {
        markReady();
        return;
    }
    if (const juce::Image* picture = manager.getProfileImageCache().getImage(imageKey, imageUrl, this, folder)) {
        image = CachedResampledImage::create(*picture);
        markReady();
    }
}

void UserImageHelperBase::actionListenerCallback(const juce::String& message)
{
    if (message.toStdString() != imageKey)
        return;
    ProfileImageCache& cache = manager.getProfileImageCache();
    if (const juce::Image* picture = cache.getImage(imageKey, imageUrl, this, getCacheFolder()))
        image = CachedResampledImage::create(*picture);
    markReady();
    asyncRepaintInternalRedirect();
    cache.removeActionListener(this);
}

bool UserImageHelperBase::waitUntilImageIsReady()
{
    const MirrexPluginInterface* binding = manager.getPluginInterface();
    const int limitMs = binding != nullptr ? binding->getServiceConfig().profileImageWaitMs : 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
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
    juce::MessageManager::callAsync([component = juce::Component::SafePointer<juce::Component>(this)] {
        if (component != nullptr)
            component->repaint();
    });
}

template class UserImageHelper<juce::Button>;
