#include "cabinet/resources/ZelvikResourceLoader.h"

#include "app_framework/PluginProperties.h"
#include "core/HeapBlock.h"
#include "core/MemoryOutputStream.h"
#include "core/ZipFile.h"

/** One opened archive with the bytes of every entry extracted so far. The blocks never move once stored, so their
    addresses stay valid and unique for the process, which is what JUCE's image cache keys on. */
class ZelvikResourceLoader::Archive
{
public:
    explicit Archive(const Vantor::File& file) : zip(file) {}

    /** The entry's bytes, extracted on the first request; null when the archive has no entry of that name. */
    const Vantor::HeapBlock<unsigned char>* getEntry(const Vantor::String& name)
    {
        const std::lock_guard<std::mutex> guard(lock);
        const std::string key = name.toStdString();
        if (const auto found = entries.find(key); found != entries.end())
            return found->second.get();
        if (zip.getEntry(name) == nullptr)
            return nullptr;
        // A member that fails to extract keeps an empty block, which decodes to a null image.
        auto block = std::make_unique<Vantor::HeapBlock<unsigned char>>();
        Vantor::MemoryOutputStream stream(*block);
        (void)zip.extract(name, stream);
        return entries.emplace(key, std::move(block)).first->second.get();
    }

private:
    std::mutex lock;
    Vantor::ZipFile zip;
    std::map<std::string, std::unique_ptr<Vantor::HeapBlock<unsigned char>>> entries;
};

ZelvikResourceLoader::ZelvikResourceLoader() = default;
ZelvikResourceLoader::~ZelvikResourceLoader() = default;

ZelvikResourceLoader& ZelvikResourceLoader::getInstance()
{
    static ZelvikResourceLoader loader;
    return loader;
}

juce::Image ZelvikResourceLoader::getImage(const Vantor::String& archiveName, const Vantor::String& entryName)
{
    return loadImage(PluginProperties::getInstance().getResourcesFolder(), archiveName, entryName);
}

juce::Image ZelvikResourceLoader::loadImage(const Vantor::File& folder, const Vantor::String& archiveName,
                                            const Vantor::String& entryName)
{
    Archive* archive = nullptr;
    {
        const std::lock_guard<std::mutex> guard(lock);
        const std::string key = archiveName.toStdString();
        auto found = archives.find(key);
        if (found == archives.end()) {
            const Vantor::String fileName =
                archiveName + "." + PluginProperties::getInstance().getResourceFileExtension();
            found = archives.emplace(key, std::make_unique<Archive>(folder.getSafeChildFile(fileName))).first;
        }
        archive = found->second.get();
    }

    const Vantor::HeapBlock<unsigned char>* bytes = archive->getEntry(entryName);
    if (bytes == nullptr || bytes->size() == 0)
        return {};
    return juce::ImageCache::getFromMemory(bytes->data(), static_cast<int>(bytes->size()));
}

int ZelvikResourceLoader::getNumArchivesOpened()
{
    const std::lock_guard<std::mutex> guard(lock);
    return static_cast<int>(archives.size());
}
