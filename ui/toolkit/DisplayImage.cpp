#include "ui/toolkit/DisplayImage.h"

#include "cabinet/resources/ZelvikResourceLoader.h"
#include "ui/toolkit/CachedResampledImage.h"
#include "ui/toolkit/LanczosResizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

/** `rows` rows of `width` pixels starting at row `top` of `data`, packed: a pointer into the bitmap itself when its
    rows are already packed, otherwise into `scratch`. */
const uint8_t* packedRows(const juce::Image::BitmapData& data, int top, int rows, int width, int channels,
                          std::vector<uint8_t>& scratch)
{
    const int rowBytes = width * channels;
    if (data.pixelStride == channels && data.lineStride == rowBytes)
        return data.getLinePointer(top);
    scratch.resize(static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(rows));
    for (int y = 0; y < rows; ++y) {
        const uint8_t* from = data.getLinePointer(top + y);
        uint8_t* to = scratch.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(rowBytes);
        for (int x = 0; x < width; ++x)
            std::memcpy(to + x * channels, from + x * data.pixelStride, static_cast<std::size_t>(channels));
    }
    return scratch.data();
}

/** The filter's overshoot can leave a colour above its alpha, which premultiplied pixels cannot hold. */
void clampToAlpha(juce::Image::BitmapData& data, int top, int rows, int width)
{
    for (int y = top; y < top + rows; ++y)
        for (int x = 0; x < width; ++x) {
            auto* pixel = reinterpret_cast<juce::PixelARGB*>(data.getPixelPointer(x, y));
            const juce::uint8 alpha = pixel->getAlpha();
            if (pixel->getRed() > alpha || pixel->getGreen() > alpha || pixel->getBlue() > alpha)
                pixel->setARGB(alpha, std::min(pixel->getRed(), alpha), std::min(pixel->getGreen(), alpha),
                               std::min(pixel->getBlue(), alpha));
        }
}

juce::Image resampleFrames(const juce::Image& source, int numFrames, int frameWidth, int frameHeight)
{
    const int channels = resampledChannelsOf(source.getFormat());
    const juce::Image pixels = ZelvikResourceLoader::getPixelsForOneUse(source);
    const int sourceWidth = pixels.getWidth();
    const int sourceFrameHeight = pixels.getHeight() / numFrames;
    if (channels == 0 || sourceFrameHeight < 1)
        return {};

    juce::Image result(source.getFormat(), frameWidth, frameHeight * numFrames, false, juce::NativeImageType());
    const juce::Image::BitmapData from(pixels, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData to(result, juce::Image::BitmapData::writeOnly);
    const bool packedResult = to.pixelStride == channels && to.lineStride == frameWidth * channels;
    std::vector<uint8_t> sourceScratch;
    std::vector<uint8_t> resultScratch(
        packedResult ? 0 : static_cast<std::size_t>(frameWidth) * static_cast<std::size_t>(frameHeight * channels));
    LanczosResizer resizer;
    for (int frame = 0; frame < numFrames; ++frame) {
        const uint8_t* in =
            packedRows(from, frame * sourceFrameHeight, sourceFrameHeight, sourceWidth, channels, sourceScratch);
        uint8_t* out = packedResult ? to.getLinePointer(frame * frameHeight) : resultScratch.data();
        resizer.resize(in, sourceWidth, sourceFrameHeight, out, frameWidth, frameHeight, channels);
        if (!packedResult)
            for (int y = 0; y < frameHeight; ++y)
                for (int x = 0; x < frameWidth; ++x)
                    std::memcpy(to.getPixelPointer(x, frame * frameHeight + y),
                                out + (static_cast<std::size_t>(y) * static_cast<std::size_t>(frameWidth) +
                                       static_cast<std::size_t>(x)) *
                                          static_cast<std::size_t>(channels),
                                static_cast<std::size_t>(channels));
    }
    if (channels == 4)
        clampToAlpha(to, 0, frameHeight * numFrames, frameWidth);
    return result;
}

using Key = std::tuple<const juce::ImagePixelData*, int, int, int>;

/** A copy is made from the whole decoded picture, which is freed at once; glibc keeps such freed blocks in its heap
    (its mmap threshold grows with the first large block freed), so without this the process would stay as large as
    if it had kept every picture it copied. The free pages go back after each copy, so that a paint that makes
    several copies never holds more than one decoded picture at a time. */
void returnFreedPages()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace

struct DisplayImage::Copy
{
    Copy(Key copyKey, juce::Image copySource, juce::Image copyPixels)
        : key(copyKey), source(std::move(copySource)), pixels(std::move(copyPixels))
    {}
    ~Copy();

    Key key;
    // Kept so that the key's pixel data stays the same object while the copy lives.
    juce::Image source;
    juce::Image pixels;
};

struct DisplayImage::Registry
{
    std::map<Key, std::weak_ptr<const Copy>> copies;
};

DisplayImage::Registry& DisplayImage::registry()
{
    // Never destroyed, so that a holder that outlives the statics still finds it.
    static auto* const held = new Registry();
    return *held;
}

DisplayImage::Copy::~Copy()
{
    registry().copies.erase(key);
}

DisplayImage::DisplayImage() = default;
DisplayImage::~DisplayImage() = default;
DisplayImage::DisplayImage(DisplayImage&&) noexcept = default;
DisplayImage& DisplayImage::operator=(DisplayImage&&) noexcept = default;

juce::Image DisplayImage::get(const juce::Image& source, int numFrames, int frameWidth, int frameHeight)
{
    if (!source.isValid() || numFrames < 1 || frameWidth < 1 || frameHeight < 1 ||
        resampledChannelsOf(source.getFormat()) == 0) {
        held.reset();
        return {};
    }
    const Key key{source.getPixelData(), numFrames, frameWidth, frameHeight};
    if (held != nullptr && held->key == key)
        return held->pixels;

    if (const auto found = registry().copies.find(key); found != registry().copies.end())
        if (std::shared_ptr<const Copy> shared = found->second.lock()) {
            held = std::move(shared);
            return held->pixels;
        }
    // The copy this holder had goes first, so that a window changing size never holds both sizes.
    held.reset();
    juce::Image pixels = resampleFrames(source, numFrames, frameWidth, frameHeight);
    returnFreedPages();
    if (!pixels.isValid())
        return {};
    auto made = std::make_shared<const Copy>(key, source, std::move(pixels));
    registry().copies[key] = made;
    held = std::move(made);
    return held->pixels;
}

void DisplayImage::release() noexcept
{
    held.reset();
}

std::vector<std::pair<int, int>> DisplayImage::getSizesHeld()
{
    std::vector<std::pair<int, int>> sizes;
    for (const auto& entry : registry().copies)
        if (const std::shared_ptr<const Copy> copy = entry.second.lock())
            sizes.emplace_back(copy->pixels.getWidth(), copy->pixels.getHeight());
    return sizes;
}

int devicePixelsOf(float logicalLength, float scale) noexcept
{
    return std::max(1, static_cast<int>(std::lround(logicalLength * scale)));
}

void drawAtDisplaySize(juce::Graphics& g, DisplayImage& holder, const juce::Image& source, juce::Rectangle<float> area,
                       juce::RectanglePlacement placement)
{
    if (!source.isValid() || area.isEmpty())
        return;
    const juce::Rectangle<float> target = placement.appliedTo(source.getBounds().toFloat(), area);
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int width = devicePixelsOf(target.getWidth(), scale);
    const int height = devicePixelsOf(target.getHeight(), scale);
    if (width >= source.getWidth() || height >= source.getHeight()) {
        holder.release();
        g.drawImage(source, area, placement);
        return;
    }
    const juce::Image copy = holder.get(source, 1, width, height);
    if (!copy.isValid())
        return;
    const juce::Graphics::ScopedSaveState state(g);
    g.setImageResamplingQuality(juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed(copy, juce::AffineTransform::scale(target.getWidth() / static_cast<float>(width),
                                                              target.getHeight() / static_cast<float>(height))
                                     .translated(target.getX(), target.getY()));
}
