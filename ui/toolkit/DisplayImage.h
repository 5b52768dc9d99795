#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <utility>
#include <vector>

/** A hold on a picture resampled to the device pixels a window draws it at, so that a window on a display of scale 1
    keeps its 2x art at the shown size instead of at twice it.

    Copies are shared by every holder in the process that asks for the same source at the same size, and a copy
    lives only while some holder holds it: when a window changes size, each holder takes the copy of the new size
    and the old one goes. A copy is made from the source's pixels read once (ZelvikResourceLoader::getPixelsForOneUse),
    so a picture of the resource archives that is only drawn through its copies never keeps its full-size pixels.
    Each frame of a film strip is resampled on its own (Lanczos, a = 3, as LanczosResizer), so no frame takes
    anything from its neighbours.

    Message thread only; a size not held yet allocates and filters.
*/
class DisplayImage
{
public:
    DisplayImage();
    ~DisplayImage();
    DisplayImage(const DisplayImage&) = delete;
    DisplayImage& operator=(const DisplayImage&) = delete;
    DisplayImage(DisplayImage&&) noexcept;
    DisplayImage& operator=(DisplayImage&&) noexcept;

    /** `source` cut into `numFrames` frames stacked top to bottom (each as wide as the source and the source's
        height / numFrames high), every frame resampled to `frameWidth` x `frameHeight`, stacked the same way. The
        copy is held until the next call asks for another source or size, or until release(). A null image for an
        invalid source, a frame count below 1, a side below 1, or a format other than ARGB, RGB and single channel
        (nothing is held then). */
    juce::Image get(const juce::Image& source, int numFrames, int frameWidth, int frameHeight);

    /** Lets go of the copy held (it goes when no other holder holds it). */
    void release() noexcept;

    /** The sizes (width, height) of the copies held in the process now, over every holder. */
    static std::vector<std::pair<int, int>> getSizesHeld();

private:
    struct Copy;
    struct Registry;
    static Registry& registry();

    std::shared_ptr<const Copy> held;
};

/** The number of device pixels `logicalLength` covers in a context of physical pixel scale `scale`, at least 1. */
int devicePixelsOf(float logicalLength, float scale) noexcept;

/** Draws `source` over `area` placed by `placement` (as Graphics::drawImage does) at the device pixels it covers:
    when that is smaller than the source on both sides, through `holder`'s copy of that size, copied one to one by
    the renderer; otherwise the source itself, filtered by the renderer as before. Message thread only. */
void drawAtDisplaySize(juce::Graphics& g, DisplayImage& holder, const juce::Image& source, juce::Rectangle<float> area,
                       juce::RectanglePlacement placement);
