#include "services/exchange/juce/ProfileImageCache.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace {

constexpr std::size_t maxPlainKeyLength = 100;

bool isPlainKey(const std::string& key)
{
    if (key.empty() || key.size() > maxPlainKeyLength || key == "." || key == "..")
        return false;
    for (const char c : key) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '_' || c == '-';
        if (!plain)
            return false;
    }
    return true;
}

std::uint32_t bigEndian16(const std::uint8_t* p)
{
    return (std::uint32_t(p[0]) << 8) | p[1];
}
std::uint32_t bigEndian32(const std::uint8_t* p)
{
    return (bigEndian16(p) << 16) | bigEndian16(p + 2);
}

std::uint32_t crc32(const std::uint8_t* p, std::size_t size)
{
    std::uint32_t crc = 0xffffffffu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= p[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xffffffffu;
}

// JUCE's PNG reader, built against the system's libpng, crashes on a chunk that fails its checksum instead of
// reporting an error, so a PNG is decoded only when every chunk is whole, its checksum holds and IEND ends it.
bool hasWholeChunks(const std::uint8_t* p, std::size_t size)
{
    std::size_t at = 8;
    while (at + 12 <= size) {
        const std::size_t length = bigEndian32(p + at);
        if (length > size - at - 12)
            return false;
        if (crc32(p + at + 4, length + 4) != bigEndian32(p + at + 8 + length))
            return false;
        if (std::equal(p + at + 4, p + at + 8, "IEND"))
            return at + 12 + length == size;
        at += 12 + length;
    }
    return false;
}

// The size that the file's header announces, read before decoding so that a small file claiming a huge picture
// never makes the decoder allocate it.
std::optional<std::pair<std::uint32_t, std::uint32_t>> announcedSize(const std::uint8_t* p, std::size_t size)
{
    static constexpr std::array<std::uint8_t, 8> pngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size >= 24 && std::equal(pngSignature.begin(), pngSignature.end(), p)) {
        if (!hasWholeChunks(p, size))
            return std::nullopt;
        return std::make_pair(bigEndian32(p + 16), bigEndian32(p + 20));
    }
    // A cut JPEG or GIF still decodes, its missing rows filled in; their end markers tell a whole file.
    std::size_t end = size;
    while (end > 0 && p[end - 1] == 0)
        --end;
    if (size >= 10 && p[0] == 'G' && p[1] == 'I' && p[2] == 'F' && p[end - 1] == 0x3b)
        return std::make_pair(std::uint32_t(p[6]) | (std::uint32_t(p[7]) << 8),
                              std::uint32_t(p[8]) | (std::uint32_t(p[9]) << 8));
    if (size >= 4 && p[0] == 0xff && p[1] == 0xd8 && end >= 4 && p[end - 2] == 0xff && p[end - 1] == 0xd9) {
        std::size_t at = 2;
        while (at + 4 <= size) {
            if (p[at] != 0xff)
                return std::nullopt;
            const std::uint8_t marker = p[at + 1];
            if (marker == 0xff) {
                ++at;
                continue;
            }
            const std::size_t length = bigEndian16(p + at + 2);
            const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
            if (frame) {
                if (at + 9 > size)
                    return std::nullopt;
                return std::make_pair(bigEndian16(p + at + 7), bigEndian16(p + at + 5));
            }
            at += 2 + length;
        }
    }
    return std::nullopt;
}

bool isLoopbackOrHttps(const std::string& url)
{
    const juce::URL parsed(juce::String::fromUTF8(url.c_str()));
    const juce::String scheme = parsed.getScheme().toLowerCase();
    if (scheme == "https")
        return true;
    if (scheme != "http")
        return false;
    const juce::String host = parsed.getDomain().toLowerCase();
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]" || host == "::1";
}

} // namespace

juce::String profileImageFileName(const std::string& key)
{
    if (isPlainKey(key))
        return juce::String::fromUTF8(key.c_str(), static_cast<int>(key.size()));
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    EVP_Digest(key.data(), key.size(), digest.data(), &length, EVP_md5(), nullptr);
    return "k_" + juce::String::toHexString(digest.data(), static_cast<int>(length), 0);
}

juce::Image decodeProfileImage(const void* data, std::size_t size, int maxSide)
{
    if (data == nullptr)
        return {};
    const auto dimensions = announcedSize(static_cast<const std::uint8_t*>(data), size);
    if (!dimensions || dimensions->first < 1 || dimensions->second < 1 || dimensions->first > std::uint32_t(maxSide) ||
        dimensions->second > std::uint32_t(maxSide))
        return {};

    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;
    juce::GIFImageFormat gif;
    for (juce::ImageFileFormat* format : std::array<juce::ImageFileFormat*, 3>{&png, &jpeg, &gif}) {
        juce::MemoryInputStream probe(data, size, false);
        if (!format->canUnderstand(probe))
            continue;
        juce::MemoryInputStream in(data, size, false);
        juce::Image picture = format->decodeImage(in);
        if (!picture.isValid() || picture.getWidth() > maxSide || picture.getHeight() > maxSide)
            return {};
        return picture;
    }
    return {};
}

ProfileImageCache::ProfileImageCache()
    : transport([] {
          MirrexCurlTransport::Settings settings;
          settings.maxResponseBytes = maxDownloadBytes;
          return settings;
      }()),
      selfReference(this)
{}

ProfileImageCache::~ProfileImageCache()
{
    {
        std::lock_guard guard(lock);
        stopping.store(true, std::memory_order_relaxed);
    }
    wake.notify_all();
    if (worker.joinable())
        worker.join();
}

const juce::Image* ProfileImageCache::getImage(const std::string& key, const std::string& url,
                                               juce::ActionListener* listener, const juce::File& folder)
{
    std::lock_guard guard(lock);
    if (!folder.isDirectory())
        folder.createDirectory();
    const juce::File file = folder.getChildFile(profileImageFileName(key));

    if (const auto found = images.find(key); found != images.end())
        return &found->second;

    const auto download = downloads.find(key);
    const bool downloading = download != downloads.end() && !download->second.finished;
    if (!downloading && file.existsAsFile()) {
        juce::Image picture;
        juce::MemoryBlock bytes;
        if (file.getSize() <= static_cast<juce::int64>(maxDownloadBytes) && file.loadFileAsData(bytes))
            picture = decodeProfileImage(bytes.getData(), bytes.getSize());
        if (!picture.isValid())
            file.deleteFile();
        return &images.insert_or_assign(key, std::move(picture)).first->second;
    }

    addActionListener(listener);
    if (download != downloads.end())
        return nullptr;

    downloads.emplace(key, Download{url, file, false});
    if (!isLoopbackOrHttps(url)) {
        // Refused without a request; it ends like a failed download, so the waiting views still hear of it.
        images.insert_or_assign(key, juce::Image());
        downloads.erase(key);
        sendActionMessage(juce::String::fromUTF8(key.c_str(), static_cast<int>(key.size())));
        return nullptr;
    }
    pending.push_back(key);
    startWorkerIfNeeded();
    wake.notify_all();
    return nullptr;
}

void ProfileImageCache::startWorkerIfNeeded()
{
    if (!worker.joinable())
        worker = std::thread([this] { runWorker(); });
}

void ProfileImageCache::runWorker()
{
    for (;;) {
        std::string key;
        Download job;
        {
            std::unique_lock guard(lock);
            wake.wait(guard, [this] { return stopping.load(std::memory_order_relaxed) || !pending.empty(); });
            if (stopping.load(std::memory_order_relaxed))
                return;
            key = std::move(pending.front());
            pending.pop_front();
            const auto found = downloads.find(key);
            if (found == downloads.end())
                continue;
            job = found->second;
        }
        const bool success = fetch(job.url, job.file);
        if (stopping.load(std::memory_order_relaxed))
            return;
        finished(key, success);
    }
}

bool ProfileImageCache::fetch(const std::string& url, const juce::File& file)
{
    MirrexHttpRequest request;
    request.method = "GET";
    request.url = url;
    request.cancel = &stopping;
    const MirrexHttpResponse response = transport.perform(request);
    if (!response.isComplete() || response.statusCode != 200)
        return false;
    if (!decodeProfileImage(response.body.data(), response.body.size()).isValid())
        return false;

    // The temporary name holds "~", which no cache file name does, so it never stands for a picture.
    const juce::File folder = file.getParentDirectory();
    folder.createDirectory();
    const juce::File temporary =
        folder.getChildFile(file.getFileName() + "~" + juce::String::toHexString(juce::Random().nextInt64()));
    if (!temporary.replaceWithData(response.body.data(), response.body.size())) {
        temporary.deleteFile();
        return false;
    }
    if (!temporary.moveFileTo(file)) {
        temporary.deleteFile();
        return false;
    }
    return true;
}

void ProfileImageCache::finished(const std::string& key, bool success)
{
    std::lock_guard guard(lock);
    const auto found = downloads.find(key);
    if (found == downloads.end() || found->second.finished)
        return;
    found->second.finished = true;
    if (!success)
        images.insert_or_assign(key, juce::Image());
    sendActionMessage(juce::String::fromUTF8(key.c_str(), static_cast<int>(key.size())));
    juce::MessageManager::callAsync([cache = selfReference, key] {
        if (ProfileImageCache* self = cache.get()) {
            std::lock_guard eraseGuard(self->lock);
            self->downloads.erase(key);
        }
    });
}
