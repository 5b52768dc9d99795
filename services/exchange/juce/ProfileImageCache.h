#pragma once

#include "services/exchange/MirrexCurlTransport.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

/** The name of the file that holds the picture of `key` inside the cache folder: the key itself when it has 1 to 100
    characters of "A-Z a-z 0-9 . _ -" and is neither "." nor "..", otherwise "k_" followed by the hexadecimal MD5 of
    its UTF-8 bytes. Never a path. Any thread. */
juce::String profileImageFileName(const std::string& key);

/** The largest width and height of a profile picture that is decoded. */
constexpr int maxProfileImageSide = 4096;

/** The picture held by `size` bytes when they are a whole PNG, JPEG or GIF of at most `maxSide` pixels a side; a
    null image for anything else. Any thread; allocates the picture. */
juce::Image decodeProfileImage(const void* data, std::size_t size, int maxSide = maxProfileImageSide);

/** The profile pictures of the service's users, by image key: decoded pictures stay in memory for the cache's life,
    downloaded files stay in the cache folder across runs, and a missing picture is fetched once however many views
    ask for it. Views are juce::ActionListeners; the cache sends them the key when its download has ended, also when
    it failed (the key then holds a null picture for the cache's life and is not fetched again).

    Downloads run one at a time on the cache's own worker through the service transport (https, or http to this
    machine; answers of at most maxDownloadBytes). The bytes are written to a temporary file in the folder and
    renamed into place only when they hold a picture, so a file of the folder is always a whole picture. Shared
    through juce::SharedResourcePointer by every manager of a process.
*/
class ProfileImageCache : public juce::ActionBroadcaster
{
public:
    /** Largest answer accepted for one picture, in bytes. */
    static constexpr std::size_t maxDownloadBytes = 5u * 1024u * 1024u;

    /** Two empty maps; the worker starts with the first download. Message thread. */
    ProfileImageCache();

    /** Cancels a running download and stops the worker without waiting for the network; nothing that the cache
        posted acts afterwards. Message thread. */
    ~ProfileImageCache() override;

    ProfileImageCache(const ProfileImageCache&) = delete;
    ProfileImageCache& operator=(const ProfileImageCache&) = delete;

    /** The picture of `key`: from memory, else decoded from its file in `folder` (created when missing), else none
        while its download (started now, or already running) fetches `url`; `listener` is then registered and gets
        the key as an action message when the download ends. The pointer stays valid while the cache lives; copy the
        picture at once. A null picture means the key failed or its file was undecodable (that file is removed). The
        message thread, or another thread holding the message-manager lock; may read a file and allocates. */
    const juce::Image* getImage(const std::string& key, const std::string& url, juce::ActionListener* listener,
                                const juce::File& folder);

private:
    struct Download
    {
        std::string url;
        juce::File file;
        bool finished = false;
    };

    void startWorkerIfNeeded();
    void runWorker();
    bool fetch(const std::string& url, const juce::File& file);
    /** The end of the download of `key`: marks a failed key, tells the listeners and posts the erase of its entry.
        Worker thread. */
    void finished(const std::string& key, bool success);

    std::mutex lock;
    std::unordered_map<std::string, juce::Image> images;
    std::unordered_map<std::string, Download> downloads;
    std::deque<std::string> pending;
    std::condition_variable wake;
    std::atomic<bool> stopping{false};
    MirrexCurlTransport transport;
    std::thread worker;

    JUCE_DECLARE_WEAK_REFERENCEABLE(ProfileImageCache)
    /** Made once at construction, so the worker only copies it. */
    juce::WeakReference<ProfileImageCache> selfReference;
};
