/*
 * Filters a picture to requested pixel sizes and keeps the results in a map keyed by target size
 * and source area. Drawing turns a logical area into device pixels and asks for a copy of that
 * size; a miss clips the source, packs its rows, runs the Lanczos resizer and unpacks into a
 * native image. The cache grows with each new size and is emptied only on destruction.
 */
#include "ui/toolkit/CachedResampledImage.h"

#include "ui/toolkit/LanczosResizer.h"

#include <cmath>
#include <cstring>
#include <map>

namespace {

/** Copies `count` pixels of `channels` bytes between rows whose pixels lie `fromStride` and `toStride` bytes
    apart. */
void copyRow(const uint8_t* from, int fromStride, uint8_t* to, int toStride, int count, int channels)
{
    // With no padding between pixels on either side the row is one block, so a single copy does.
    if (fromStride == channels && toStride == channels) {
        std::memcpy(to, from, static_cast<std::size_t>(count * channels));
        return;
    }
    // Strides may exceed the pixel size, such as 3-byte RGB stored 4 bytes apart; only the colour
    // bytes are copied and the padding is left alone.
    for (int x = 0; x < count; ++x)
        std::memcpy(to + x * toStride, from + x * fromStride, static_cast<std::size_t>(channels));
}

} // namespace

int resampledChannelsOf(juce::Image::PixelFormat format) noexcept
{
    switch (format) {
    case juce::Image::ARGB:
        return 4;
    case juce::Image::RGB:
        return 3;
    case juce::Image::SingleChannel:
        return 1;
    default:
        return 0;
    }
}

juce::Image resampleImage(const juce::Image& source, int width, int height)
{
    const int channels = resampledChannelsOf(source.getFormat());
    if (channels == 0 || !source.isValid() || width < 1 || height < 1)
        return {};

    const int srcW = source.getWidth();
    const int srcH = source.getHeight();
    // The resizer is given no strides, so it gets rows without gaps, whatever layout the
    // platform's bitmap has.
    std::vector<uint8_t> packedSource(static_cast<std::size_t>(srcW * srcH * channels));
    {
        const juce::Image::BitmapData data(source, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < srcH; ++y)
            copyRow(data.getLinePointer(y), data.pixelStride,
                    packedSource.data() + static_cast<std::size_t>(y * srcW * channels), channels, srcW, channels);
    }

    std::vector<uint8_t> packedResult(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                                      static_cast<std::size_t>(channels));
    LanczosResizer().resize(packedSource.data(), srcW, srcH, packedResult.data(), width, height, channels);

    juce::Image result(source.getFormat(), width, height, true, juce::NativeImageType());
    const juce::Image::BitmapData data(result, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < height; ++y)
        copyRow(packedResult.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width * channels),
                channels, data.getLinePointer(y), data.pixelStride, width, channels);
    return result;
}

struct CachedResampledImage::Pimpl
{
    juce::Image source;
    std::map<std::string, juce::Image> cache;
};

// std::make_unique cannot call the private constructor; this nested type can, and offers it a
// public one. The virtual destructor lets the result be held as the base type.
struct CachedResampledImage::make_shared_enabler : public CachedResampledImage
{
    explicit make_shared_enabler(juce::Image source) : CachedResampledImage(std::move(source)) {}
};

CachedResampledImage::CachedResampledImage(juce::Image source) : pimpl(std::make_unique<Pimpl>())
{
    pimpl->source = std::move(source);
}

CachedResampledImage::~CachedResampledImage()
{
    pimpl->cache.clear();
}

std::unique_ptr<CachedResampledImage> CachedResampledImage::create(juce::Image source)
{
    return std::make_unique<make_shared_enabler>(std::move(source));
}

bool CachedResampledImage::isValid() const
{
    return pimpl->source.isValid();
}

juce::Image CachedResampledImage::getResampled(int width, int height)
{
    return getResampledArea(pimpl->source.getBounds(), width, height);
}

std::vector<std::string> CachedResampledImage::getCacheKeys() const
{
    std::vector<std::string> keys;
    for (const auto& entry : pimpl->cache)
        keys.push_back(entry.first);
    return keys;
}

juce::Image CachedResampledImage::getResampledArea(juce::Rectangle<int> area, int width, int height)
{
    if (!pimpl->source.isValid() || area.isEmpty() || width < 0 || height < 0)
        return {};

    const double areaW = area.getWidth();
    const double areaH = area.getHeight();
    // A zero side is derived from the other. For a 200 x 100 area, height 30 gives width 200 * (30
    // / 100) = 60. Halves go to even in the default rounding mode: a 5 x 2 area at height 1 gives
    // 2.5, so width 2.
    if (width == 0 && height == 0) {
        width = area.getWidth();
        height = area.getHeight();
    } else if (width == 0) {
        width = static_cast<int>(std::nearbyint(areaW * (height / areaH)));
    } else if (height == 0) {
        height = static_cast<int>(std::nearbyint(areaH * (width / areaW)));
    }

    const juce::Image clipped = pimpl->source.getClippedImage(area);
    if (width == area.getWidth() && height == area.getHeight())
        return clipped;
    // Checked again after the derivation, since a thin area can round away: 1000 x 1 at width 100
    // gives height 0.1, which becomes 0.
    if (width < 1 || height < 1)
        return {};

    // The area is part of the key, so equal sizes cut from different areas stay apart. A whole 400
    // x 200 source at 100 x 50 gives "100_50__0_0_400_200".
    const std::string key = std::to_string(width) + "_" + std::to_string(height) + "__" + std::to_string(area.getX()) +
                            "_" + std::to_string(area.getY()) + "_" + std::to_string(area.getWidth()) + "_" +
                            std::to_string(area.getHeight());
    auto found = pimpl->cache.find(key);
    if (found == pimpl->cache.end())
        found = pimpl->cache.emplace(key, resampleImage(clipped, width, height)).first;
    return found->second;
}

void CachedResampledImage::draw(juce::Graphics& g, juce::Rectangle<int> area)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const juce::Graphics::ScopedSaveState state(g);
    // The picture already has its device size, so smoothing it again would only soften it. The
    // saved state restores the caller's quality setting on return.
    g.setImageResamplingQuality(juce::Graphics::lowResamplingQuality);

    // A 100 x 40 area at scale 1.5 asks for 150 x 60 device pixels.
    const int width = static_cast<int>(std::nearbyint(static_cast<float>(area.getWidth()) * scale));
    const int height = static_cast<int>(std::nearbyint(static_cast<float>(area.getHeight()) * scale));
    const juce::Image picture = getResampledArea(pimpl->source.getBounds(), width, height);
    if (!picture.isValid() || scale <= 0.0f)
        return;
    // Shrinking by 1 / scale cancels the context's own scaling, so 150 pixels at 1.5 span 100
    // logical units. The move comes after the shrink, which keeps the area's position in logical
    // units.
    g.drawImageTransformed(picture,
                           juce::AffineTransform::scale(1.0f / scale)
                               .translated(static_cast<float>(area.getX()), static_cast<float>(area.getY())),
                           false);
}
