#include "cabinet/resources/ZelvikResourceLoader.h"

#include "app_framework/PluginProperties.h"
#include "cabinet/ZelvikResourceFolders.h"
#include "core/MemoryOutputStream.h"

#include <mutex>

ZelvikResourceLoader::Archive::Archive(const Vantor::File& file) : zip(file) {}

const Vantor::HeapBlock<unsigned char>* ZelvikResourceLoader::Archive::getEntry(const Vantor::String& name)
{
    const std::scoped_lock guard(lock);
    const std::string key = name.toStdString();
    if (const auto found = entries.find(key); found != entries.end())
        return found->second.get();
    if (zip.getEntry(name) == nullptr)
        return nullptr;
    // An entry that fails to extract keeps an empty block, which decodes to a null image and is not read again.
    auto block = std::make_unique<Vantor::HeapBlock<unsigned char>>();
    {
        Vantor::MemoryOutputStream stream(*block);
        if (zip.extract(name, stream).failed())
            block = std::make_unique<Vantor::HeapBlock<unsigned char>>();
    }
    numExtracted.fetch_add(1, std::memory_order_relaxed);
    return entries.emplace(key, std::move(block)).first->second.get();
}

ZelvikResourceLoader::ZelvikResourceLoader() = default;
ZelvikResourceLoader::~ZelvikResourceLoader() = default;

ZelvikResourceLoader& ZelvikResourceLoader::getInstance()
{
    static ZelvikResourceLoader loader;
    return loader;
}

template <typename FileOf>
ZelvikResourceLoader::Archive& ZelvikResourceLoader::archiveNamed(const Vantor::String& archiveName, FileOf fileOf)
{
    const std::scoped_lock guard(lock);
    const std::string key = archiveName.toStdString();
    if (const auto found = archives.find(key); found != archives.end())
        return *found->second;
    ownedArchives.push_back(std::make_unique<Archive>(fileOf()));
    Archive* archive = ownedArchives.back().get();
    archives.emplace(key, archive);
    return *archive;
}

juce::Image ZelvikResourceLoader::imageOf(Archive& archive, const Vantor::String& entryName)
{
    const Vantor::HeapBlock<unsigned char>* bytes = archive.getEntry(entryName);
    if (bytes == nullptr || bytes->size() <= 0 || bytes->size() > std::numeric_limits<int>::max())
        return {};
    // The block's address is the cache's key; it stays the same block for the rest of the process.
    return juce::ImageCache::getFromMemory(bytes->data(), static_cast<int>(bytes->size()));
}

juce::Image ZelvikResourceLoader::getImage(const Vantor::String& archiveName, const Vantor::String& entryName)
{
    Archive& archive =
        archiveNamed(archiveName, [&] { return ZelvikResourceFolders::findResourceArchive(archiveName); });
    return imageOf(archive, entryName);
}

juce::Image ZelvikResourceLoader::loadImage(const Vantor::File& folder, const Vantor::String& archiveName,
                                            const Vantor::String& entryName)
{
    Archive& archive = archiveNamed(archiveName, [&] {
        return folder.getSafeChildFile(archiveName + "." + PluginProperties::getInstance().getResourceFileExtension());
    });
    return imageOf(archive, entryName);
}

int ZelvikResourceLoader::getNumArchivesOpened()
{
    const std::scoped_lock guard(lock);
    return static_cast<int>(ownedArchives.size());
}

int ZelvikResourceLoader::getNumEntriesExtracted()
{
    const std::scoped_lock guard(lock);
    int total = 0;
    for (const auto& archive : ownedArchives)
        total += archive->getNumExtracted();
    return total;
}
