#pragma once

#include "services/exchange/juce/ProfileImageCache.h"
#include "testing/exchange/MirrexTestServer.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace Vantor::testing {

/** The bytes of a `width` x `height` picture in `format` ("png" or "jpeg"), filled with `colour`, or with noise when
    `noise` is set (so that PNG cannot shrink it). */
inline std::string makePictureBytes(int width, int height, juce::Colour colour, const std::string& format = "png",
                                    bool noise = false)
{
    juce::Image picture(juce::Image::ARGB, width, height, false);
    if (noise) {
        juce::Random random(7);
        juce::Image::BitmapData pixels(picture, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.setPixelColour(x, y, juce::Colour(static_cast<juce::uint32>(random.nextInt()) | 0xff000000u));
    } else {
        picture.clear(picture.getBounds(), colour);
    }
    juce::MemoryOutputStream out;
    if (format == "jpeg")
        juce::JPEGImageFormat().writeImageToStream(picture, out);
    else
        juce::PNGImageFormat().writeImageToStream(picture, out);
    return std::string(static_cast<const char*>(out.getData()), out.getDataSize());
}

/** A path of the test server that answers `bytes` as a picture without checking any header. */
inline void servePicture(MirrexTestServer& server, const std::string& path, std::string bytes,
                         MirrexTestFault fault = {})
{
    fault.answer = MirrexTestAnswer{200, std::move(bytes), "image/png", {}};
    server.setFault(path, std::move(fault));
}

/** An action listener that records every message it gets, on the message thread. */
class RecordingActionListener : public juce::ActionListener
{
public:
    void actionListenerCallback(const juce::String& message) override
    {
        std::lock_guard guard(mutex);
        messages.push_back(message.toStdString());
        changed.notify_all();
    }

    /** Waits up to `timeout` until `count` messages arrived; the messages so far. */
    std::vector<std::string> waitFor(std::size_t count,
                                     std::chrono::milliseconds timeout = std::chrono::milliseconds(5000))
    {
        std::unique_lock guard(mutex);
        changed.wait_for(guard, timeout, [&] { return messages.size() >= count; });
        return messages;
    }

    std::vector<std::string> received()
    {
        std::lock_guard guard(mutex);
        return messages;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> messages;
};

} // namespace Vantor::testing
