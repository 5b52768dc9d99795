/*
 * Finds pictures by name in two places. Model and common images come from the resource loader's
 * archives, with JUCE strings converted on the way. The logo goes through a small table from file
 * name to resource name, then getNamedResource for the bytes, and the decoded drawable is cached.
 * The cache owns the drawables, so callers must not delete them.
 */
#include "ui/toolkit/ZelvikImages.h"

#include "cabinet/resources/ZelvikResourceLoader.h"

#include <OrvaneBinaryData.h>

#include <map>
#include <memory>

namespace {

Vantor::String toVantor(const juce::String& text)
{
    return Vantor::String(text.toRawUTF8());
}

// The compiled-in images by file name, beside the resource name the table is looked up by.
struct EmbeddedImage
{
    const char* fileName;
    const char* resourceName;
};

constexpr EmbeddedImage embeddedImages[] = {{"OrvaneLogo.png", "OrvaneLogo_png"}};

} // namespace

juce::Image getModelImage(const juce::String& fileName, Zelvik::Model::Value model)
{
    const Zelvik::Model::Descriptor* descriptor = Zelvik::Model::getDescriptor(model);
    if (descriptor == nullptr)
        return {};
    return ZelvikResourceLoader::getInstance().getImage(toVantor(descriptor->name), toVantor(fileName));
}

juce::Image getCommonsImage(const juce::String& fileName)
{
    return ZelvikResourceLoader::getInstance().getImage(Vantor::String("Commons"), toVantor(fileName));
}

juce::Drawable* getLogoDrawable(const std::string& fileName)
{
    static std::map<std::string, std::unique_ptr<juce::Drawable>> cache;
    // A cached null also counts as found, so bytes that failed to decode are not tried again.
    if (const auto found = cache.find(fileName); found != cache.end())
        return found->second.get();

    for (const EmbeddedImage& image : embeddedImages) {
        // One side is a std::string, so this compares the characters and not the pointers.
        if (fileName != image.fileName)
            continue;
        int size = 0;
        const char* bytes = getNamedResource(image.resourceName, size);
        std::unique_ptr<juce::Drawable> drawable =
            bytes != nullptr ? juce::Drawable::createFromImageData(bytes, static_cast<size_t>(size)) : nullptr;
        // The pointer is read from the stored entry, as the local one is empty after the move.
        return cache.emplace(fileName, std::move(drawable)).first->second.get();
    }
    // Unknown names are not cached, so the map cannot outgrow the table.
    return nullptr;
}

const char* getNamedResource(const char* resourceName, int& dataSizeInBytes)
{
    // Cleared first, so the early return below leaves a defined size.
    dataSizeInBytes = 0;
    if (resourceName == nullptr || *resourceName == 0)
        return nullptr;
    return OrvaneBinaryData::getNamedResource(resourceName, dataSizeInBytes);
}

const juce::AffineTransform& getHalfScaleTransform()
{
    static const juce::AffineTransform transform = juce::AffineTransform::scale(0.5f);
    return transform;
}
