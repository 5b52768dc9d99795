#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <string>
#include <vector>

/** A new picture of `width` x `height` resampled from `source` with LanczosResizer, in the source's format (ARGB,
    RGB or single channel, filtered as stored) on the platform's native image type. A null picture for any other
    format, an invalid source or a side below 1. Message thread (or any thread that owns both pictures); allocates
    its buffers and the resizer for this call only. */
juce::Image resampleImage(const juce::Image& source, int width, int height);

/** The bytes per pixel LanczosResizer filters for `format`: 4 (ARGB), 3 (RGB) or 1 (single channel); 0 for a format
    it cannot filter. */
int resampledChannelsOf(juce::Image::PixelFormat format) noexcept;

/** One picture and its copies resampled to other pixel sizes, each size filtered once and then kept for the
    holder's life; drawing paints the picture at the display's physical pixel density, filtered once at exactly the
    device pixels it covers.

    Size rules: a side given as 0 follows the other in the area's aspect ratio (rounded, halves to even); both 0, or
    the area's own size, return the area itself uncached. A request that cannot be answered (an invalid source, an
    empty area, a negative side, or a side that comes out below 1) gives a null picture and caches nothing. Message
    thread only; a new size allocates and filters.
*/
class CachedResampledImage
{
public:
    /** A holder of `source` (its pixels are shared, not copied) with an empty cache. */
    static std::unique_ptr<CachedResampledImage> create(juce::Image source);
    virtual ~CachedResampledImage();

    CachedResampledImage(const CachedResampledImage&) = delete;
    CachedResampledImage& operator=(const CachedResampledImage&) = delete;

    /** Whether the source is a valid picture. */
    bool isValid() const;
    /** The whole source at `width` x `height` under the size rules. */
    juce::Image getResampled(int width, int height);
    /** Draws the whole source stretched over `area`, filtered at the context's physical pixel scale and copied one
        to one by the renderer (low resampling quality). */
    void draw(juce::Graphics& g, juce::Rectangle<int> area);

    /** The keys of the cached copies, "<w>_<h>__<x>_<y>_<areaW>_<areaH>", in key order. */
    std::vector<std::string> getCacheKeys() const;

private:
    struct Pimpl;
    struct make_shared_enabler;

    explicit CachedResampledImage(juce::Image source);
    juce::Image getResampledArea(juce::Rectangle<int> area, int width, int height);

    std::unique_ptr<Pimpl> pimpl;
};
