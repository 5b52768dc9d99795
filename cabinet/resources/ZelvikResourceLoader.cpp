#include "cabinet/resources/ZelvikResourceLoader.h"

#include "app_framework/PluginProperties.h"
#include "cabinet/ZelvikResourceFolders.h"
#include "core/MemoryOutputStream.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>

namespace {

/** What a PNG header says about its picture: the size, and whether JUCE's decoder gives it an alpha channel (an
    alpha colour type or a transparency chunk before the pixel data). */
struct PngHeader
{
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
};

uint32_t bigEndian32(const unsigned char* bytes)
{
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | uint32_t{bytes[3]};
}

std::optional<PngHeader> readPngHeader(const unsigned char* bytes, size_t size)
{
    static constexpr unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The signature, then the IHDR chunk: length 13, type, width, height, depth, colour type, ...
    if (size < 33 || std::memcmp(bytes, signature, 8) != 0 || bigEndian32(bytes + 8) != 13 ||
        std::memcmp(bytes + 12, "IHDR", 4) != 0)
        return std::nullopt;
    const uint32_t width = bigEndian32(bytes + 16);
    const uint32_t height = bigEndian32(bytes + 20);
    // JUCE's own decoder refuses nothing of this size; a larger claim is a damaged header.
    constexpr uint32_t maxSide = 1u << 15;
    if (width == 0 || height == 0 || width > maxSide || height > maxSide)
        return std::nullopt;
    PngHeader header{static_cast<int>(width), static_cast<int>(height), (bytes[25] & 4) != 0};
    for (size_t at = 33; !header.hasAlpha && at + 8 <= size;) {
        const uint32_t length = bigEndian32(bytes + at);
        if (std::memcmp(bytes + at + 4, "IDAT", 4) == 0 || length > size)
            break;
        header.hasAlpha = std::memcmp(bytes + at + 4, "tRNS", 4) == 0;
        at += 12 + static_cast<size_t>(length);
    }
    return header;
}

/** An image whose pixels are decoded from compressed bytes (kept elsewhere, never moved) the first time anything
    reads, draws or copies them. Every operation is handed to the decoded image, which lives as long as this. */
class DeferredPixelData final : public juce::ImagePixelData
{
public:
    DeferredPixelData(const PngHeader& header, const Vantor::HeapBlock<unsigned char>& bytes,
                      std::atomic<int>& decodeCount)
        : juce::ImagePixelData(header.hasAlpha ? juce::Image::ARGB : juce::Image::RGB, header.width, header.height),
          bytes(bytes), decodeCount(decodeCount)
    {}

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        return decoded().getPixelData()->createLowLevelContext();
    }

    juce::ImagePixelData::Ptr clone() override { return decoded().getPixelData()->clone(); }

    std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<juce::SoftwareImageType>(); }

    void initialiseBitmapData(juce::Image::BitmapData& bitmap, int x, int y,
                              juce::Image::BitmapData::ReadWriteMode mode) override
    {
        decoded().getPixelData()->initialiseBitmapData(bitmap, x, y, mode);
    }

    /** The kept pixels once they have been decoded; otherwise a fresh decode that nothing keeps. */
    juce::Image decodedOrOnce()
    {
        if (isDecoded.load(std::memory_order_acquire))
            return decoded();
        return decode();
    }

private:
    juce::Image decode() const
    {
        juce::Image image = juce::ImageFileFormat::loadFrom(bytes.data(), static_cast<size_t>(bytes.size()));
        // The size and format are promised by the header: pixels that do not keep the promise are not used.
        if (image.isValid() && image.getFormat() != pixelFormat)
            image = image.convertedToFormat(pixelFormat);
        if (!image.isValid() || image.getWidth() != width || image.getHeight() != height)
            image = juce::Image(pixelFormat, width, height, true, juce::SoftwareImageType());
        return image;
    }

    juce::Image& decoded()
    {
        std::call_once(once, [this] {
            pixels = decode();
            decodeCount.fetch_add(1, std::memory_order_relaxed);
            isDecoded.store(true, std::memory_order_release);
        });
        return pixels;
    }

    const Vantor::HeapBlock<unsigned char>& bytes;
    std::atomic<int>& decodeCount;
    std::once_flag once;
    std::atomic<bool> isDecoded{false};
    juce::Image pixels;
};

} // namespace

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
    const std::scoped_lock guard(imageLock);
    if (const auto found = images.find(bytes); found != images.end())
        return found->second;
    juce::Image image;
    if (const std::optional<PngHeader> header = readPngHeader(bytes->data(), static_cast<size_t>(bytes->size())))
        image = juce::Image(*new DeferredPixelData(*header, *bytes, numDecoded));
    else
        // Not a PNG: decoded now, as before, or a null image when it is no picture at all.
        image = juce::ImageFileFormat::loadFrom(bytes->data(), static_cast<size_t>(bytes->size()));
    return images.emplace(bytes, image).first->second;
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

juce::Image ZelvikResourceLoader::getPixelsForOneUse(const juce::Image& image)
{
    if (auto* deferred = dynamic_cast<DeferredPixelData*>(image.getPixelData()))
        return deferred->decodedOrOnce();
    return image;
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
