#pragma once

#include "services/exchange/juce/MirrexManager.h"
#include "services/exchange/juce/tests/AutoLoginTestSupport.h"
#include "services/exchange/juce/tests/ProfileImageTestSupport.h"
#include "testing/TempFolder.h"
#include "testing/exchange/MirrexTestServer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace juce {
// The message loop's own step, defined by the platform layer; declared here because the build has no modal loops.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace Vantor::testing {

/** Runs the message loop until `done` holds or `timeout` has passed; true when it holds. Message thread. */
inline bool pumpUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::milliseconds(5000))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(2);
    }
    return true;
}

/** Delivers every message already queued. Message thread. */
inline void pumpPending(std::chrono::milliseconds duration = std::chrono::milliseconds(50))
{
    const auto deadline = std::chrono::steady_clock::now() + duration;
    pumpUntil([&] { return std::chrono::steady_clock::now() >= deadline; }, duration * 2);
}

/** A test server, a cache folder in a fresh temporary folder and a manager whose binding points at both. */
struct ProfileTestBench
{
    explicit ProfileTestBench(int imageWaitMs = 10000)
    {
        MirrexServiceConfig config("test_product", juce::String(server.baseUrl()), "Test Product", "1.0.4", "3",
                                   juce::File(root.child("login")), juce::File(root.child("db")),
                                   juce::File(root.child("img_cache")));
        config.timeoutMs = 2000;
        config.profileImageWaitMs = imageWaitMs;
        manager = std::make_unique<MirrexManager>(std::make_unique<TestMirrexBinding>(config));
    }

    juce::File cacheFolder() const { return juce::File(root.child("img_cache")); }
    std::string url(const std::string& path) const { return server.baseUrl() + path; }

    /** Writes `bytes` as the cached file of `key`. */
    void writeCachedFile(const std::string& key, const std::string& bytes) const
    {
        cacheFolder().createDirectory();
        cacheFolder().getChildFile(profileImageFileName(key)).replaceWithData(bytes.data(), bytes.size());
    }

    TempFolder root;
    MirrexTestServer server;
    std::unique_ptr<MirrexManager> manager;
};

/** The colour at the centre of a snapshot of `component`. */
inline juce::Colour centrePixel(juce::Component& component)
{
    const juce::Image snapshot = component.createComponentSnapshot(component.getLocalBounds(), false);
    return snapshot.getPixelAt(component.getWidth() / 2, component.getHeight() / 2);
}

} // namespace Vantor::testing
