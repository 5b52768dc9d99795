#pragma once

#include "services/exchange/MirrexAnswer.h"
#include "services/exchange/MirrexHttpTransport.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>

/** Asks the maker's version service, once, for the latest version of the product, holds it beside the installed
    version and forms the installer's download address.

    The process-wide checker (getInstance) is made on first use and asks at once on a worker thread it owns; there is
    no retry and no second check in the process. Every failure is silent: the latest version stays as it was (empty
    at first) and isUpToDate keeps answering true. The worker publishes its result under a mutex, so a reader sees
    either the old text or the whole new one. The destructor cancels a request in flight and joins the worker, so
    nothing is written into a destroyed checker. The getters may be called from any thread.
*/
class ZelvikVersionChecker
{
public:
    /** The systems an installer is published for. */
    enum class Platform
    {
        windows,
        macOS,
        linuxOS
    };

    /** Where the service and the installers are. The defaults are reserved names that resolve nowhere. */
    struct Settings
    {
        /** The version service, without a final "/". */
        juce::String versionServiceUrl{"https://versions.orvane.invalid"};
        /** The folders of the installers of each system, each ending in "/". */
        juce::String windowsDownloadUrl{"https://downloads.orvane.invalid/windows/"};
        juce::String macOSDownloadUrl{"https://downloads.orvane.invalid/macos/"};
        juce::String linuxDownloadUrl{"https://downloads.orvane.invalid/linux/"};
    };

    /** What the product is called and which version runs. */
    struct Product
    {
        /** The application name, as in the installers' file names. */
        juce::String name;
        /** The installed version text. */
        juce::String installedVersion;
        /** The product's identifier at the version service. */
        juce::String productId;
    };

    /** The connection time-out of the query, in milliseconds. */
    static constexpr int connectTimeoutMs = 5000;
    /** The limit on the whole query, in milliseconds. */
    static constexpr int transferTimeoutMs = 20000;
    /** The largest answer accepted, in bytes. */
    static constexpr std::size_t maxAnswerBytes = 64u * 1024u;
    /** The longest version text accepted. */
    static constexpr int maxVersionLength = static_cast<int>(mirrexMaxVersionLength);

    /** The result of a query that got no whole answer. */
    static const char* const serverErrorText;
    /** The result of a query whose answer was not a version. */
    static const char* const unexpectedResponseText;

    /** The process-wide checker; the first call makes it from the product's descriptor, the settings set so far
        and a transport over libcurl, which starts the check. Thread-safe; the first call allocates. */
    static ZelvikVersionChecker& getInstance();

    /** Sets the settings and the transport (null: libcurl, see makeTransport) the process-wide checker will be made
        with; false, changing nothing, once it exists. For tests and development builds. Any thread. */
    static bool configureInstance(Settings settings, std::shared_ptr<MirrexHttpTransport> transport);

    /** A transport over libcurl with this class's time-outs and answer limit. Allocates. */
    static std::shared_ptr<MirrexHttpTransport> makeTransport();

    /** A checker of `product` that asks through `transport` (not null) at the given addresses; with `startCheck`
        it starts its worker at once, as the process-wide one does. Allocates. */
    ZelvikVersionChecker(Product product, Settings settings, std::shared_ptr<MirrexHttpTransport> transport,
                         bool startCheck);

    /** Cancels the request in flight, if any, and waits for the worker to end. */
    ~ZelvikVersionChecker();

    ZelvikVersionChecker(const ZelvikVersionChecker&) = delete;
    ZelvikVersionChecker& operator=(const ZelvikVersionChecker&) = delete;

    /** Asks the service once (blocking the calling thread). On success `latest` gets the reported version (empty
        when the answer names none) and the result is empty; otherwise `latest` is left alone and the result is
        serverErrorText (no whole answer) or unexpectedResponseText (any status but 200, an answer over the limit,
        an answer readMirrexVersionAnswer does not take: not text, nested too deep, not a JSON object, or a
        "version" that is not a string of 1 to 32 letters, digits, "." and "-"). Any thread; allocates. */
    juce::String queryLatestVersion(juce::String& latest);

    /** True while no newer version than the installed one is known. Any thread. */
    bool isUpToDate() const;

    /** The installer address of this system for the latest version. Any thread; allocates. */
    juce::String getDownloadUrl() const;

    /** The latest version known; empty until a check succeeds with a version. Any thread. */
    juce::String getLatestVersion() const;
    /** The installed version. Any thread. */
    const juce::String& getInstalledVersion() const noexcept { return product.installedVersion; }

    /** True once the worker has ended (or when none was started). Any thread. */
    bool isCheckFinished() const noexcept { return finished.load(std::memory_order_acquire); }

    /** Compares two versions by their dot-separated parts, a missing part counting as 0: two numeric parts by their
        value, any other pair as text. Negative, 0 or positive as `a` is older than, equal to or newer than `b`. */
    static int compareVersions(const juce::String& a, const juce::String& b);

    /** Whether `version` is 1 to 32 letters, digits, "." and "-". */
    static bool isAcceptableVersion(const juce::String& version);

    /** The installer address on `platform`: `base` + `name` + " " + `version` + " Installer.exe" (Windows), ".pkg"
        (macOS) or ".tar.gz" (Linux), every blank then replaced by "+". */
    static juce::String getDownloadUrl(Platform platform, const juce::String& base, const juce::String& name,
                                       const juce::String& version);

    /** Whether an address may be handed to the browser: https, with a host and without a user part. */
    static bool isOpenableDownloadUrl(const juce::String& url);

    /** The system this build runs on. */
    static Platform currentPlatform() noexcept;

private:
    void runCheck();

    const Product product;
    const Settings settings;
    const std::shared_ptr<MirrexHttpTransport> transport;
    mutable std::mutex resultMutex;
    juce::String latestVersion;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> finished{true};
    std::thread worker;
};
